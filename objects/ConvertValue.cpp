/*
 * Converts one property value, addressed as raw memory with a type code, into a value of another
 * type code, and answers false when the pair is not supported. ConvertValue copies same-code
 * values through CopySameCode and otherwise picks a converter by the source's kind. Integer,
 * floating and half sources share ConvertNumber, which checks the destination against the source's
 * bit mask with Allows and then writes through a small policy struct. Tuples, text, time,
 * distance, blob and date sources each have their own short switch. ValueToText is ConvertValue
 * with a String destination.
 */
#include "objects/ConvertValue.h"

#include "foundation/AffineMatrix.h"
#include "foundation/DateTimeValue.h"
#include "foundation/HalfFloat.h"
#include "foundation/KitBlob.h"
#include "foundation/KitFormat.h"
#include "foundation/TimeValue.h"
#include "objects/DistanceValue.h"
#include "objects/ValueTextParsers.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace kit
{

namespace
{

// Destination sets as bit masks: bit c for code c, bit 24 for -17.
constexpr uint32_t Bit(PropertyTypeCode code)
{
    // Shifting by a negative code would be undefined, so the one negative code in these sets gets
    // a bit of its own; every other code is its own bit position.
    return code == TypeCode::StringList ? (1u << 24) : (1u << code);
}

// Codes outside StringList and the range up to DateTime are refused before any bit is tested, so
// Bit never shifts by an out-of-range amount.
constexpr bool Allows(uint32_t targets, PropertyTypeCode code)
{
    return (code == TypeCode::StringList || (code >= 0 && code <= TypeCode::DateTime)) &&
           (targets & Bit(code)) != 0;
}

// What every integer and floating source converts to.
constexpr uint32_t kNumberTargets =
    Bit(TypeCode::UInteger) | Bit(TypeCode::Integer) | Bit(TypeCode::Enum) |
    Bit(TypeCode::StringList) | Bit(TypeCode::LongLong) | Bit(TypeCode::ULongLong) |
    Bit(TypeCode::Half) | Bit(TypeCode::Bool) | Bit(TypeCode::Double) | Bit(TypeCode::Double2) |
    Bit(TypeCode::Double3) | Bit(TypeCode::String) | Bit(TypeCode::Blob);
// kNumberTargets leaves out Byte, UByte, Short, UShort and Float; these masks add them back only
// for the sources narrow enough to reach them.
constexpr uint32_t kSixteenBitTargets = Bit(TypeCode::Short) | Bit(TypeCode::UShort);
constexpr uint32_t kEightBitTargets = Bit(TypeCode::Byte) | Bit(TypeCode::UByte);
// Taken by every floating source and by the integer codes that fall to the default of
// IntegerTargets: Byte, UByte, Bool, Integer, Enum and StringList.
constexpr uint32_t kNarrowSourceTargets =
    kNumberTargets | kEightBitTargets | kSixteenBitTargets | Bit(TypeCode::Float);

// Text parses into these forms only; Half, Float, Double2 and Double3 cannot be reached from a
// string.
constexpr uint32_t kStringTargets =
    kEightBitTargets | kSixteenBitTargets | Bit(TypeCode::UInteger) | Bit(TypeCode::LongLong) |
    Bit(TypeCode::ULongLong) | Bit(TypeCode::Bool) | Bit(TypeCode::Integer) | Bit(TypeCode::Enum) |
    Bit(TypeCode::StringList) | Bit(TypeCode::Double) | Bit(TypeCode::String) |
    Bit(TypeCode::Blob) | Bit(TypeCode::DateTime);

// memcpy rather than a pointer cast, so the source may be unaligned and reading it as another type
// stays defined.
template <class T> T Load(const void* source)
{
    T value;
    std::memcpy(&value, source, sizeof value);
    return value;
}

template <class T> void Store(void* destination, T value)
{
    std::memcpy(destination, &value, sizeof value);
}

// count is 2 or 3; only that many doubles are copied, so a Double2 destination receives 16 bytes
// and nothing past them.
void StoreRepeated(void* destination, double value, int count)
{
    double values[3] = {value, value, value};
    std::memcpy(destination, values, sizeof(double) * static_cast<size_t>(count));
}

// The result of SetBytes is passed on, so a failed blob write makes the whole conversion answer
// false.
bool StoreBlob(void* destination, const void* bytes, int64_t count)
{
    return static_cast<KitBlob*>(destination)->SetBytes(bytes, count);
}

void StoreText(void* destination, const char* text)
{
    *static_cast<KitString*>(destination) = text;
}

// Truncation toward zero into the three integer widths the table goes through; NaN gives 0
// and values out of range saturate, where a plain cast would be undefined.
int32_t TruncateToInt32(double value)
{
    // Every comparison with NaN is false, so NaN must be caught before the range tests.
    if (std::isnan(value))
    {
        return 0;
    }
    // 2147483648.0 is 2^31, the first value above INT32_MAX; 3e9 gives INT32_MAX.
    if (value >= 2147483648.0)
    {
        return INT32_MAX;
    }
    // The bound lies one below INT32_MIN because values such as -2147483648.5 still truncate into
    // range; only -2147483649.0 and below saturate.
    if (value <= -2147483649.0)
    {
        return INT32_MIN;
    }
    return static_cast<int32_t>(value);
}

int64_t TruncateToInt64(double value)
{
    if (std::isnan(value))
    {
        return 0;
    }
    if (value >= 9223372036854775808.0)
    {
        return INT64_MAX;
    }
    // -2^63 is itself representable and fits, so the test is strict here, unlike the int32 case.
    if (value < -9223372036854775808.0)
    {
        return INT64_MIN;
    }
    return static_cast<int64_t>(value);
}

uint64_t TruncateToUInt64(double value)
{
    // Values between -1 and 0 truncate to 0 and fall through; -1 and below have no unsigned value
    // and give 0.
    if (std::isnan(value) || value <= -1.0)
    {
        return 0;
    }
    if (value >= 18446744073709551616.0)
    {
        return UINT64_MAX;
    }
    // Values from 2^63 up do not fit an int64, so 2^63 is subtracted, the rest converted, and the
    // top bit added back; 2^63 + 2048 gives 2048 plus bit 63.
    if (value >= 9223372036854775808.0)
    {
        return static_cast<uint64_t>(static_cast<int64_t>(value - 9223372036854775808.0)) +
               (uint64_t(1) << 63);
    }
    return static_cast<uint64_t>(static_cast<int64_t>(value));
}

// "%f" of up to sixteen doubles joined by ","; each needs at most 317 characters.
void StoreDoublesText(void* destination, const double* values, int count)
{
    char text[4 * 320];
    // length moves only on positive writes, so a value that fails to format adds nothing and the
    // next one is appended in its place.
    size_t length = 0;
    for (int i = 0; i < count; ++i)
    {
        const int written =
            KitFormatText(text + length, sizeof text - length, i == 0 ? "%f" : ",%f", values[i]);
        if (written > 0)
        {
            length += static_cast<size_t>(written);
        }
    }
    StoreText(destination, text);
}

void StoreIntegerText(void* destination, PropertyTypeCode code, int64_t value)
{
    // 32 characters hold any 64-bit value in decimal with its sign and terminator.
    char text[32];
    switch (code)
    {
    case TypeCode::Bool:
        StoreText(destination, value != 0 ? "true" : "false");
        return;
    // Printed unsigned: a ULongLong of 2^64 - 1 is carried as int64 -1 and comes out as
    // 18446744073709551615; a UInteger was zero-extended, so it prints the same either way.
    case TypeCode::UInteger:
    case TypeCode::ULongLong:
        KitFormatText(text, sizeof text, "%llu", static_cast<unsigned long long>(value));
        break;
    default:
        KitFormatText(text, sizeof text, "%lld", static_cast<long long>(value));
        break;
    }
    StoreText(destination, text);
}

// Integer sources: the value sign- or zero-extended from its own width.
int64_t LoadInteger(const void* source, PropertyTypeCode code)
{
    // Bool is read as one unsigned byte; LongLong and ULongLong share the same 64 bits; Integer,
    // Enum and StringList fall to the int32 default.
    switch (code)
    {
    case TypeCode::Byte:
        return Load<int8_t>(source);
    case TypeCode::UByte:
    case TypeCode::Bool:
        return Load<uint8_t>(source);
    case TypeCode::Short:
        return Load<int16_t>(source);
    case TypeCode::UShort:
        return Load<uint16_t>(source);
    case TypeCode::UInteger:
        return Load<uint32_t>(source);
    case TypeCode::LongLong:
    case TypeCode::ULongLong:
        return Load<int64_t>(source);
    default:
        return Load<int32_t>(source);
    }
}

// Short reaches both 16-bit forms and Float but no 8-bit form; UShort reaches only UShort among
// the narrower forms; UInteger adds Float alone; the 64-bit codes reach neither Float nor any
// narrower integer.
uint32_t IntegerTargets(PropertyTypeCode code)
{
    switch (code)
    {
    case TypeCode::Short:
        return kNumberTargets | kSixteenBitTargets | Bit(TypeCode::Float);
    case TypeCode::UShort:
        return kNumberTargets | Bit(TypeCode::UShort) | Bit(TypeCode::Float);
    case TypeCode::UInteger:
        return kNumberTargets | Bit(TypeCode::Float);
    case TypeCode::LongLong:
    case TypeCode::ULongLong:
        return kNumberTargets;
    default:
        return kNarrowSourceTargets;
    }
}

// The number sources differ only in how their value reaches each destination form; each kind
// says it in a small policy, and one switch over the destination serves them all.

// Integers: every integer width keeps the low bits (a ULongLong is read unsigned for the
// floating forms), the text is the decimal form.
struct IntegerSource
{
    using Value = int64_t;
    static uint32_t Targets(PropertyTypeCode code) { return IntegerTargets(code); }
    static int64_t Read(const void* source, PropertyTypeCode code)
    {
        return LoadInteger(source, code);
    }
    // The value is passed through unchanged; ConvertNumber's casts keep the low bits, so Integer
    // 300 written to UByte gives 44.
    static int64_t Integral(int64_t value, PropertyTypeCode /*destinationCode*/) { return value; }
    static float Single(int64_t value, PropertyTypeCode code)
    {
        // A ULongLong is read back as unsigned, so 2^63 converts to a positive float rather than a
        // negative one.
        return code == TypeCode::ULongLong ? static_cast<float>(static_cast<uint64_t>(value))
                                           : static_cast<float>(value);
    }
    static double Real(int64_t value, PropertyTypeCode code)
    {
        return code == TypeCode::ULongLong ? static_cast<double>(static_cast<uint64_t>(value))
                                           : static_cast<double>(value);
    }
    static bool NonZero(int64_t value) { return value != 0; }
    static void StoreAsText(void* destination, int64_t value, PropertyTypeCode code)
    {
        StoreIntegerText(destination, code, value);
    }
};

// Float and double: truncated toward zero, saturating, through 32 bits for the signed widths
// and 64 for the others; the text is "%f".
struct RealSource
{
    using Value = double;
    static uint32_t Targets(PropertyTypeCode /*code*/) { return kNarrowSourceTargets; }
    static double Read(const void* source, PropertyTypeCode code)
    {
        // A Float source is widened to double, so both floating codes take the same conversion
        // steps.
        return code == TypeCode::Float ? Load<float>(source) : Load<double>(source);
    }
    // Byte, Short and the 32-bit signed forms go through int32; UByte, UShort, UInteger and
    // LongLong through int64. 300.7 to Byte truncates to 300 and stores 44; -1.5 to UInteger gives
    // -1 and stores 4294967295.
    static int64_t Integral(double value, PropertyTypeCode destinationCode)
    {
        switch (destinationCode)
        {
        case TypeCode::Byte:
        case TypeCode::Short:
        case TypeCode::Integer:
        case TypeCode::Enum:
        case TypeCode::StringList:
            return TruncateToInt32(value);
        case TypeCode::ULongLong:
            return static_cast<int64_t>(TruncateToUInt64(value));
        default:
            return TruncateToInt64(value);
        }
    }
    static float Single(double value, PropertyTypeCode /*code*/)
    {
        return static_cast<float>(value);
    }
    static double Real(double value, PropertyTypeCode /*code*/) { return value; }
    // A NaN is not 0, so it reads as true.
    static bool NonZero(double value) { return value != 0.0; }
    static void StoreAsText(void* destination, double value, PropertyTypeCode /*code*/)
    {
        StoreDoublesText(destination, &value, 1);
    }
};

// Half floats read as a real but reach only the floating, text and blob forms.
struct HalfSource : RealSource
{
    // Half sources have no integer, Bool or Half targets; Half to Half never reaches here, because
    // ConvertValue copies same-code values first.
    static uint32_t Targets(PropertyTypeCode /*code*/)
    {
        return Bit(TypeCode::Float) | Bit(TypeCode::Double) | Bit(TypeCode::Double2) |
               Bit(TypeCode::Double3) | Bit(TypeCode::String) | Bit(TypeCode::Blob);
    }
    static double Read(const void* source, PropertyTypeCode /*code*/)
    {
        return Load<HalfFloat>(source).ToFloat();
    }
};

template <class Source>
bool ConvertNumber(void* destination, PropertyTypeCode destinationCode, const void* source,
                   PropertyTypeCode sourceCode)
{
    // The mask is checked before the source is read, so a refused pair leaves the destination
    // untouched.
    if (!Allows(Source::Targets(sourceCode), destinationCode))
    {
        return false;
    }
    const typename Source::Value value = Source::Read(source, sourceCode);
    switch (destinationCode)
    {
    case TypeCode::Byte:
    case TypeCode::UByte:
        // Signed and unsigned widths share a layout, so each integer destination is written as the
        // unsigned bit pattern of the Integral result.
        Store(destination, static_cast<uint8_t>(Source::Integral(value, destinationCode)));
        return true;
    case TypeCode::Short:
    case TypeCode::UShort:
        Store(destination, static_cast<uint16_t>(Source::Integral(value, destinationCode)));
        return true;
    case TypeCode::UInteger:
    case TypeCode::Integer:
    case TypeCode::Enum:
    case TypeCode::StringList:
        Store(destination, static_cast<uint32_t>(Source::Integral(value, destinationCode)));
        return true;
    case TypeCode::LongLong:
    case TypeCode::ULongLong:
        Store(destination, Source::Integral(value, destinationCode));
        return true;
    case TypeCode::Half:
        Store(destination, HalfFloat::FromFloat(Source::Single(value, sourceCode)));
        return true;
    case TypeCode::Bool:
        // Bool is stored as a single byte, 0 or 1.
        Store(destination, static_cast<uint8_t>(Source::NonZero(value)));
        return true;
    case TypeCode::Float:
        Store(destination, Source::Single(value, sourceCode));
        return true;
    case TypeCode::Double:
        Store(destination, Source::Real(value, sourceCode));
        return true;
    case TypeCode::Double2:
        StoreRepeated(destination, Source::Real(value, sourceCode), 2);
        return true;
    case TypeCode::Double3:
        StoreRepeated(destination, Source::Real(value, sourceCode), 3);
        return true;
    case TypeCode::String:
        Source::StoreAsText(destination, value, sourceCode);
        return true;
    // The only code left that Allows lets through; the blob receives the source's raw bytes,
    // DataTypeSize(sourceCode) of them, not the converted value.
    default: // TypeCode::Blob
        return StoreBlob(destination, source, DataTypeSize(sourceCode));
    }
}

// Two, three and four doubles, and the matrix, whose text and double forms use its first row.
bool ConvertTuple(void* destination, PropertyTypeCode destinationCode, const void* source,
                  PropertyTypeCode sourceCode)
{
    // At most four values: a matrix gives the four elements of row 0, and the other tuples copy
    // their component count of doubles.
    double values[4];
    const int count = sourceCode == TypeCode::Matrix ? 4 : DataTypeComponentCount(sourceCode);
    if (sourceCode == TypeCode::Matrix)
    {
        const auto* matrix = static_cast<const AffineMatrix*>(source);
        for (int j = 0; j < 4; ++j)
        {
            values[j] = matrix->Element(0, j);
        }
    }
    else
    {
        std::memcpy(values, source, sizeof(double) * static_cast<size_t>(count));
    }
    switch (destinationCode)
    {
    // The first component alone; a matrix gives its element (0, 0).
    case TypeCode::Double:
        Store(destination, values[0]);
        return true;
    case TypeCode::Double3:
    case TypeCode::Double4:
        // Three doubles fill the first three of four and leave the fourth as it was; four
        // doubles give their first three to a three-double value.
        if (sourceCode != TypeCode::Double3 && sourceCode != TypeCode::Double4)
        {
            return false;
        }
        std::memcpy(destination, values, 3 * sizeof(double));
        return true;
    case TypeCode::String:
        // count values are joined, so a Double2 holding {1, 2} becomes "1.000000,2.000000".
        StoreDoublesText(destination, values, count);
        return true;
    case TypeCode::Blob:
        return StoreBlob(destination, source, DataTypeSize(sourceCode));
    // Integer, Float, Half and Double2 destinations are not reachable from a tuple.
    default:
        return false;
    }
}

bool ConvertText(void* destination, PropertyTypeCode destinationCode, const void* source)
{
    if (!Allows(kStringTargets, destinationCode))
    {
        return false;
    }
    const KitString& text = *static_cast<const KitString*>(source);
    switch (destinationCode)
    {
    case TypeCode::Byte:
        return ParseByteText(*static_cast<int8_t*>(destination), text);
    case TypeCode::UByte:
        return ParseUByteText(*static_cast<uint8_t*>(destination), text);
    case TypeCode::Short:
        return ParseShortText(*static_cast<int16_t*>(destination), text);
    case TypeCode::UShort:
        return ParseUShortText(*static_cast<uint16_t*>(destination), text);
    case TypeCode::UInteger:
        return ParseUIntText(*static_cast<uint32_t*>(destination), text);
    case TypeCode::LongLong:
        return ParseInt64Text(*static_cast<int64_t*>(destination), text);
    case TypeCode::ULongLong:
        return ParseUInt64Text(*static_cast<uint64_t*>(destination), text);
    case TypeCode::Bool:
    {
        bool value;
        ParseBoolText(value, text);
        Store(destination, static_cast<uint8_t>(value));
        return true;
    }
    case TypeCode::Integer:
    case TypeCode::Enum:
    case TypeCode::StringList:
        return ParseIntText(*static_cast<int32_t*>(destination), text);
    case TypeCode::Double:
        return ParseDoubleText(*static_cast<double*>(destination), text);
    case TypeCode::Blob:
        // The blob takes Length() bytes of the text's characters.
        return StoreBlob(destination, text.ConstChars(), static_cast<int64_t>(text.Length()));
    default: // TypeCode::DateTime
        // Only DateTime is left once Allows has passed, so the cast is to that type; success is
        // whatever FromText answers.
        return static_cast<DateTimeValue*>(destination)->FromText(text);
    }
}

bool ConvertTime(void* destination, PropertyTypeCode destinationCode, const void* source)
{
    const TimeValue time = Load<TimeValue>(source);
    switch (destinationCode)
    {
    case TypeCode::Double:
        Store(destination, time.ToSeconds());
        return true;
    case TypeCode::String:
    {
        char text[128];
        time.WriteText(text, sizeof text, 5, TimeModeCurrent, TimeProtocolDefault);
        StoreText(destination, text);
        return true;
    }
    case TypeCode::Blob:
        // The blob receives the raw bytes of the time value.
        return StoreBlob(destination, source, sizeof(TimeValue));
    default:
        return false;
    }
}

bool ConvertDistance(void* destination, PropertyTypeCode destinationCode, const void* source)
{
    const auto& distance = *static_cast<const DistanceValue*>(source);
    switch (destinationCode)
    {
    // The numeric forms are in inches whatever the distance's own unit; only the text keeps the
    // magnitude with its unit.
    case TypeCode::Half:
        Store(destination, HalfFloat::FromFloat(distance.InInches()));
        return true;
    case TypeCode::Float:
        Store(destination, distance.InInches());
        return true;
    case TypeCode::Double:
        Store(destination, static_cast<double>(distance.InInches()));
        return true;
    case TypeCode::String:
    {
        char text[340];
        KitFormatText(text, sizeof text, "%f %s", static_cast<double>(distance.Magnitude()),
                      distance.UnitText().ConstChars());
        StoreText(destination, text);
        return true;
    }
    default:
        return false;
    }
}

// A value copied to a destination of its own code.
bool CopySameCode(void* destination, const void* source, PropertyTypeCode code)
{
    switch (code)
    {
    // The owning types are assigned through their own operators rather than copied bytewise.
    case TypeCode::String:
        *static_cast<KitString*>(destination) = *static_cast<const KitString*>(source);
        return true;
    case TypeCode::Blob:
        static_cast<KitBlob*>(destination)->Assign(*static_cast<const KitBlob*>(source));
        return true;
    case TypeCode::Distance:
        *static_cast<DistanceValue*>(destination) = *static_cast<const DistanceValue*>(source);
        return true;
    case TypeCode::DateTime:
        *static_cast<DateTimeValue*>(destination) = *static_cast<const DateTimeValue*>(source);
        return true;
    case TypeCode::None:
    case TypeCode::Reference:
        return false;
    default:
    {
        const int32_t size = DataTypeSize(code);
        // A code without a fixed size cannot be copied bytewise, so it is refused.
        if (size == 0)
        {
            return false;
        }
        // memcpy on the same region is undefined, so a value copied onto itself skips the copy and
        // still succeeds.
        if (destination != source)
        {
            std::memcpy(destination, source, static_cast<size_t>(size));
        }
        return true;
    }
    }
}

} // namespace

bool ConvertValue(void* destination, PropertyTypeCode destinationCode, const void* source,
                  PropertyTypeCode sourceCode)
{
    // The same-code case comes first, so a Double to Double never reaches the number policies and
    // a String to String is a plain assignment.
    if (sourceCode == destinationCode)
    {
        return CopySameCode(destination, source, sourceCode);
    }
    switch (sourceCode)
    {
    case TypeCode::Byte:
    case TypeCode::UByte:
    case TypeCode::Short:
    case TypeCode::UShort:
    case TypeCode::UInteger:
    case TypeCode::LongLong:
    case TypeCode::ULongLong:
    case TypeCode::Bool:
    case TypeCode::Integer:
    case TypeCode::Enum:
    case TypeCode::StringList:
        return ConvertNumber<IntegerSource>(destination, destinationCode, source, sourceCode);
    case TypeCode::Float:
    case TypeCode::Double:
        return ConvertNumber<RealSource>(destination, destinationCode, source, sourceCode);
    case TypeCode::Half:
        return ConvertNumber<HalfSource>(destination, destinationCode, source, sourceCode);
    case TypeCode::Double2:
    case TypeCode::Double3:
    case TypeCode::Double4:
    case TypeCode::Matrix:
        return ConvertTuple(destination, destinationCode, source, sourceCode);
    case TypeCode::String:
        return ConvertText(destination, destinationCode, source);
    case TypeCode::Time:
        return ConvertTime(destination, destinationCode, source);
    case TypeCode::Blob:
        if (destinationCode != TypeCode::String)
        {
            return false;
        }
        // A blob's text is always the fixed placeholder, never its bytes.
        StoreText(destination, "<blob>");
        return true;
    case TypeCode::Distance:
        return ConvertDistance(destination, destinationCode, source);
    case TypeCode::DateTime:
        if (destinationCode != TypeCode::String)
        {
            return false;
        }
        *static_cast<KitString*>(destination) = static_cast<const DateTimeValue*>(source)->ToText();
        return true;
    // None, Reference and any unknown source code answer false.
    default:
        return false;
    }
}

bool ValueToText(KitString& text, const void* value, PropertyTypeCode code)
{
    // A String value given here is copied as it stands, through the same-code path.
    return ConvertValue(&text, TypeCode::String, value, code);
}

} // namespace kit
