/*
 * Reads a record's values by index, whichever format the level was parsed from. ASCII tokens are
 * parsed as text in place through TextNumbers, and binary payloads are loaded with the scope's
 * byte order. Texts either stay in the file's bytes or are rebuilt in the scope's arena, with
 * escapes undone or a class joined to the name. Bytes and arrays come from length-prefixed binary
 * payloads, from base64 tokens, or from a rescan of an ASCII block with ArrayFiller. Buffers taken
 * with KitMalloc are handed to the scope through KeepConversion. An index outside the record
 * yields zero, empty or a not-array status.
 */
#include "fileio/FieldValues.h"

#include "fileio/AsciiScanner.h"
#include "fileio/ByteOrder.h"
#include "fileio/FieldBytes.h"
#include "fileio/FieldScope.h"
#include "fileio/TextNumbers.h"
#include "foundation/FbxBase64.h"
#include "foundation/KitMemory.h"

#include <cmath>
#include <cstring>

namespace kit
{

namespace
{
// "class::name" in the arena, with a NUL after it, of a binary text's class (its bytes up to
// classLength or its first NUL) and name; empty when memory runs out. Out of line: most texts
// hold no class, and their reads then save no registers for this.
[[gnu::noinline]] std::string_view JoinClassAndName(BlockArena& arena, const char* className,
                                                    size_t classLength, std::string_view name)
{
    // The class ends at its first NUL, searched only within classLength, so a class without one
    // keeps its full length.
    if (const void* classEnd = std::memchr(className, 0, classLength))
        classLength = size_t(static_cast<const char*>(classEnd) - className);
    // Room for the class, "::", the name and a closing NUL: class "Model" and name "Cube" take 5 +
    // 2 + 4 + 1 = 12 bytes, and the view returned has length 11.
    char* joined = arena.Take(classLength + 2 + name.size() + 1);
    if (!joined)
        return {};
    std::memcpy(joined, className, classLength);
    std::memcpy(joined + classLength, "::", 2);
    std::memcpy(joined + classLength + 2, name.data(), name.size());
    joined[classLength + 2 + name.size()] = '\0';
    return {joined, classLength + 2 + name.size()};
}

// What a failed array read points at.
alignas(8) const uint8_t kNoElements[8] = {};

// Nonzero magnitudes below 2^-125 become +0.0. Zeros, including -0.0, and NaN (whose comparison is
// false) pass unchanged.
float FlushTiny(float value)
{
    return std::fabs(value) < 0x1p-125f && value != 0.0f ? 0.0f : value;
}

// The double counterpart, with the threshold at 2^-1021.
double FlushTiny(double value)
{
    return std::fabs(value) < 0x1p-1021 && value != 0.0 ? 0.0 : value;
}

// Writes through memcpy, so the slot need not be aligned for T.
template <class T> void Store(void* slot, T value)
{
    std::memcpy(slot, &value, sizeof value);
}

// One ASCII array element, converted as the scalar getters convert a token.
void ConvertElement(FieldArrayKind kind, const char* text, size_t length, void* slot)
{
    using namespace TextNumbers;
    // Each kind narrows the parsed 64-bit number by plain truncation, as the scalar getters do:
    // Int goes through uint32 like Int32At over UInt32At, Bool stores 1 for any nonzero value, and
    // Float is narrowed from the double before flushing.
    switch (kind)
    {
    case FieldArrayKind::Bool:
        Store<uint8_t>(slot, ParseUnsigned(text, length) != 0 ? 1 : 0);
        break;
    case FieldArrayKind::Char:
        Store<int8_t>(slot, int8_t(ParseSigned(text, length)));
        break;
    case FieldArrayKind::UChar:
        Store<uint8_t>(slot, uint8_t(ParseSigned(text, length)));
        break;
    case FieldArrayKind::Short:
        Store<int16_t>(slot, int16_t(ParseSigned(text, length)));
        break;
    case FieldArrayKind::UShort:
        Store<uint16_t>(slot, uint16_t(ParseUnsigned(text, length)));
        break;
    case FieldArrayKind::Int:
        Store<int32_t>(slot, int32_t(uint32_t(ParseUnsigned(text, length))));
        break;
    case FieldArrayKind::UInt:
        Store<uint32_t>(slot, uint32_t(ParseUnsigned(text, length)));
        break;
    case FieldArrayKind::Int64:
        Store<int64_t>(slot, ParseSigned(text, length));
        break;
    case FieldArrayKind::UInt64:
        Store<uint64_t>(slot, ParseUnsigned(text, length));
        break;
    case FieldArrayKind::Float:
        Store<float>(slot, FlushTiny(float(ParseDouble(text, length))));
        break;
    case FieldArrayKind::Double:
        Store<double>(slot, FlushTiny(ParseDouble(text, length)));
        break;
    }
}

// The count of an array token "*N", as "*%d" scans it; false when no number follows.
bool ParseArrayCount(const char* text, size_t length, int64_t* count)
{
    // Whitespace after '*' is skipped (space and '\t' to '\r'), then an optional sign must be
    // followed by a digit: "*  12" passes, while "*" and "*x" fail. "*3" reaches digit 1, sees '3'
    // and parses the text after '*' as 3.
    size_t at = 1;
    while (at < length && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r')))
        ++at;
    size_t digit = at < length && (text[at] == '+' || text[at] == '-') ? at + 1 : at;
    if (digit >= length || text[digit] < '0' || text[digit] > '9')
        return false;
    *count = TextNumbers::ParseSigned(text + 1, length - 1);
    return true;
}

// Fills an ASCII array from its block: exactly one record whose values are the elements.
class ArrayFiller
{
public:
    // Elements are written one after another at filled * size bytes into destination, which must
    // hold count elements.
    ArrayFiller(const char* text, FieldArrayKind kind, uint8_t* destination, int32_t count)
        : text_(text), kind_(kind), size_(ArrayElementSize(kind)), destination_(destination),
          count_(count)
    {
    }

    // A second name returns false to stop the scan and leaves records_ at 2, so Complete fails.
    bool OnName(size_t, size_t) { return ++records_ <= 1; }
    bool OnValue(size_t begin, size_t length, uint8_t)
    {
        // Values or blocks before any name still count as the one record.
        if (records_ == 0)
            records_ = 1;
        // An element beyond count stops the scan, which DecodeAsciiArray then reports as corrupt.
        if (filled_ >= count_)
            return false;
        ConvertElement(kind_, text_ + begin, length, destination_ + size_t(filled_) * size_);
        ++filled_;
        return true;
    }
    // Nested blocks inside the array's block add no elements and are passed over.
    bool OnBlock(size_t, size_t)
    {
        if (records_ == 0)
            records_ = 1;
        return true;
    }
    // Complete needs exactly one record and exactly count elements: "*3" whose block holds two
    // values is incomplete.
    bool Complete() const { return records_ == 1 && filled_ == count_; }

private:
    const char* text_;
    FieldArrayKind kind_;
    unsigned size_;
    uint8_t* destination_;
    int32_t count_;
    int records_ = 0;
    int32_t filled_ = 0;
};
} // namespace

// Replaces "&quot;", "&lf;" and "&cr;" with their characters and copies any other byte, a lone '&'
// included. The output is never longer than the input, so out needs length bytes. For example,
// "a&quot;b" (8 bytes) becomes a, quote, b (3 bytes).
size_t FieldValues::Unescape(const char* text, size_t length, char* out)
{
    struct Escape
    {
        const char* text;
        size_t length;
        char character;
    };
    static const Escape kEscapes[] = {{"&quot;", 6, '"'}, {"&lf;", 4, '\n'}, {"&cr;", 4, '\r'}};
    size_t written = 0;
    for (size_t i = 0; i < length;)
    {
        const Escape* found = nullptr;
        if (text[i] == '&')
            for (const Escape& escape : kEscapes)
                if (length - i >= escape.length && std::memcmp(text + i, escape.text, escape.length) == 0)
                    found = &escape;
        if (found)
        {
            out[written++] = found->character;
            i += found->length;
        }
        else
        {
            out[written++] = text[i++];
        }
    }
    return written;
}

// The record's values lie in one run of the scope's value array, starting at firstValue.
const FieldValue* FieldValues::ValueAt(int index) const
{
    if (index < 0 || uint32_t(index) >= record_.valueCount)
        return nullptr;
    return scope_.Values() + record_.firstValue + uint32_t(index);
}

// A value's offset is an absolute position in the scope's bytes, so the token is read where it
// lies in the file.
const char* FieldValues::TokenText(const FieldValue& value) const
{
    return reinterpret_cast<const char*>(scope_.Bytes().At(value.offset));
}

const uint8_t* FieldValues::Payload(const FieldValue& value) const
{
    return scope_.Bytes().At(value.offset);
}

// Loads width bytes when the payload holds them. Shorter payloads are widened: two or more bytes
// are sign-extended from int16, one byte is zero-extended, and none gives 0. A 'Y' payload of
// 0xFFFF read at width 4 gives -1 through int16, which truncates to 0xFFFFFFFF.
uint64_t FieldValues::BinaryBits(const FieldValue& value, unsigned width) const
{
    const uint8_t* payload = Payload(value);
    bool swap = scope_.Swaps();
    if (value.length >= width)
    {
        switch (width)
        {
        case 2:
            return ByteOrder::Load16(payload, swap);
        case 4:
            return ByteOrder::Load32(payload, swap);
        default:
            return ByteOrder::Load64(payload, swap);
        }
    }
    if (value.length >= 2)
        return uint64_t(int64_t(int16_t(ByteOrder::Load16(payload, swap))));
    return value.length == 1 ? payload[0] : 0;
}

char FieldValues::TypeAt(int index) const
{
    const FieldValue* value = ValueAt(index);
    // A missing value reports 'S'.
    return value ? value->letter : 'S';
}

char FieldValues::CharAt(int index) const
{
    const FieldValue* value = ValueAt(index);
    if (!value)
        return 0;
    // ASCII gives the token's first character. Binary gives a character only for 'C' values.
    if (!scope_.IsBinary())
        return value->length ? TokenText(*value)[0] : 0;
    return value->letter == 'C' ? char(Payload(*value)[0]) : 0;
}

uint8_t FieldValues::ByteAt(int index) const
{
    const FieldValue* value = ValueAt(index);
    if (!value)
        return 0;
    // Parsed signed and truncated to 8 bits, so "300" yields 44.
    if (!scope_.IsBinary())
        return uint8_t(int32_t(TextNumbers::ParseSigned(TokenText(*value), value->length)));
    return value->length ? Payload(*value)[0] : 0;
}

int16_t FieldValues::Int16At(int index) const
{
    const FieldValue* value = ValueAt(index);
    if (!value)
        return 0;
    if (!scope_.IsBinary())
        return int16_t(TextNumbers::ParseSigned(TokenText(*value), value->length));
    return int16_t(BinaryBits(*value, 2));
}

uint16_t FieldValues::UInt16At(int index) const
{
    const FieldValue* value = ValueAt(index);
    if (!value)
        return 0;
    if (!scope_.IsBinary())
        return uint16_t(TextNumbers::ParseUnsigned(TokenText(*value), value->length));
    return uint16_t(BinaryBits(*value, 2));
}

int32_t FieldValues::Int32At(int index) const
{
    // Reinterprets UInt32At's bits, so a binary 'I' payload keeps its sign.
    return int32_t(UInt32At(index));
}

uint32_t FieldValues::UInt32At(int index) const
{
    const FieldValue* value = ValueAt(index);
    if (!value)
        return 0;
    if (!scope_.IsBinary())
        return uint32_t(TextNumbers::ParseUnsigned(TokenText(*value), value->length));
    return uint32_t(BinaryBits(*value, 4));
}

int64_t FieldValues::Int64At(int index) const
{
    const FieldValue* value = ValueAt(index);
    if (!value)
        return 0;
    if (!scope_.IsBinary())
        return TextNumbers::ParseSigned(TokenText(*value), value->length);
    return int64_t(BinaryBits(*value, 8));
}

uint64_t FieldValues::UInt64At(int index) const
{
    const FieldValue* value = ValueAt(index);
    if (!value)
        return 0;
    if (!scope_.IsBinary())
        return TextNumbers::ParseUnsigned(TokenText(*value), value->length);
    return BinaryBits(*value, 8);
}

float FieldValues::FloatAt(int index) const
{
    const FieldValue* value = ValueAt(index);
    if (!value)
        return 0.0f;
    if (!scope_.IsBinary())
        return FlushTiny(float(TextNumbers::ParseDouble(TokenText(*value), value->length)));
    // Binary 'F' is read from its bits and 'D' is narrowed through DoubleAt. Any other letter,
    // integers included, yields 0.
    if (value->letter == 'F')
    {
        uint32_t bits = ByteOrder::Load32(Payload(*value), scope_.Swaps());
        float result;
        std::memcpy(&result, &bits, sizeof result);
        return FlushTiny(result);
    }
    return value->letter == 'D' ? FlushTiny(float(DoubleAt(index))) : 0.0f;
}

double FieldValues::DoubleAt(int index) const
{
    const FieldValue* value = ValueAt(index);
    if (!value)
        return 0.0;
    if (!scope_.IsBinary())
        return FlushTiny(TextNumbers::ParseDouble(TokenText(*value), value->length));
    // Only 'D' and 'F' payloads convert. Integer letters yield 0.0.
    if (value->letter == 'D')
    {
        uint64_t bits = ByteOrder::Load64(Payload(*value), scope_.Swaps());
        double result;
        std::memcpy(&result, &bits, sizeof result);
        return FlushTiny(result);
    }
    if (value->letter == 'F')
    {
        uint32_t bits = ByteOrder::Load32(Payload(*value), scope_.Swaps());
        float result;
        std::memcpy(&result, &bits, sizeof result);
        return FlushTiny(double(result));
    }
    return 0.0;
}

std::string_view FieldValues::TextAt(int index, bool* converted)
{
    *converted = false;
    const FieldValue* value = ValueAt(index);
    if (!value)
        return {};
    if (!scope_.IsBinary())
    {
        const char* token = TokenText(*value);
        // Tokens without the escape flag are returned in place; they are not NUL-terminated.
        if (!(value->flags & FieldValue::kMayHoldEscapes))
            return {token, value->length};
        // One byte more than the token for the NUL, since unescaping never lengthens the text.
        char* copy = scope_.Arena().Take(size_t(value->length) + 1);
        if (!copy)
            return {};
        size_t length = Unescape(token, value->length, copy);
        copy[length] = '\0';
        *converted = true;
        return {copy, length};
    }
    if (value->letter != 'S')
        return {};
    // Skips the 4-byte length word that IndexValues included in the value's length.
    const char* text = reinterpret_cast<const char*>(Payload(*value)) + 4;
    const size_t length = value->length - 4;
    const char* nul = static_cast<const char*>(std::memchr(text, 0, length));
    if (!nul)
        return {text, length};
    const size_t nameLength = size_t(nul - text);
    // The NUL must be followed by at least one byte equal to 1 for a class to follow. "Cube", NUL,
    // 1, "Model" (11 bytes) gives nameLength 4, and the class length is 11 - 4 - 2 = 5, so the
    // result is "Model::Cube".
    if (nameLength + 1 >= length || nul[1] != 1)
        return {text, nameLength};
    // "name", NUL, 1, "class": presented as "class::name".
    std::string_view joined = JoinClassAndName(scope_.Arena(), nul + 2, length - nameLength - 2,
                                               std::string_view(text, nameLength));
    *converted = !joined.empty();
    return joined;
}

std::string_view FieldValues::StringViewAt(int index)
{
    bool converted;
    return TextAt(index, &converted);
}

const char* FieldValues::StringAt(int index)
{
    bool converted;
    std::string_view text = TextAt(index, &converted);
    // Empty and failed texts alike return a literal empty string, never null.
    if (text.empty())
        return "";
    // A converted text already ends with a NUL in the level's arena.
    if (converted)
        return text.data();
    // Texts in place are not NUL-terminated, so they are copied into the arena. Only if that copy
    // fails does an empty string come back.
    char* copy = scope_.Arena().Copy(text.data(), text.size());
    return copy ? copy : "";
}

const uint8_t* FieldValues::BytesAt(int index, uint32_t* length)
{
    *length = 0;
    const FieldValue* value = ValueAt(index);
    if (!value)
        return nullptr;
    if (scope_.IsBinary())
    {
        // Binary raw bytes start with a 4-byte size word. That size must be nonzero and fit in the
        // rest of the payload.
        if (value->length < 4)
            return nullptr;
        uint32_t size = ByteOrder::Load32(Payload(*value), scope_.Swaps());
        if (size == 0 || size > value->length - 4)
            return nullptr;
        *length = size;
        return Payload(*value) + 4;
    }
    // A base64 token's length must be a nonzero multiple of 4. The buffer is sized to the token's
    // length, which is more than its decoded bytes need.
    if (value->length == 0 || value->length % 4 != 0)
        return nullptr;
    uint8_t* decoded = static_cast<uint8_t*>(KitMalloc(value->length));
    if (!decoded)
        return nullptr;
    int size = FbxBase64::Decode(TokenText(*value), int(value->length), decoded, int(value->length));
    if (size <= 0)
    {
        KitFree(decoded);
        return nullptr;
    }
    // On success, the scope holds the decoded buffer for the record through KeepConversion.
    if (!scope_.KeepConversion(record_, decoded))
        return nullptr;
    *length = uint32_t(size);
    return decoded;
}

ArrayStatus FieldValues::CheckedBinaryArray(int index, FieldArrayKind kind,
                                            BinaryArray* array) const
{
    const FieldValue* value = ValueAt(index);
    // Only binary values whose letter is an array letter are checked, against the element size of
    // the requested kind.
    if (!value || !scope_.IsBinary() || !IsArrayLetter(value->letter))
        return ArrayStatus::NotArray;
    return array->Check(Payload(*value), value->length, ArrayElementSize(kind), scope_.Swaps());
}

ArrayStatus FieldValues::BinaryArrayAt(int index, FieldArrayKind kind, BinaryArray* array) const
{
    const ArrayStatus status = CheckedBinaryArray(index, kind, array);
    // A checked array must further prove its size before it counts as decoded.
    return status == ArrayStatus::Decoded ? array->ProveSize() : status;
}

ArrayStatus FieldValues::ArrayCountAt(int index, FieldArrayKind kind, int32_t* count) const
{
    *count = 0;
    const FieldValue* value = ValueAt(index);
    if (!value)
        return ArrayStatus::NotArray;
    if (scope_.IsBinary())
    {
        BinaryArray array;
        ArrayStatus status = BinaryArrayAt(index, kind, &array);
        if (status == ArrayStatus::Decoded)
            *count = int32_t(array.count);
        return status;
    }
    // ASCII arrays are 'a' values, tokens of the form "*N" whose elements lie in the record's
    // nested block.
    if (value->letter != 'a')
        return ArrayStatus::NotArray;
    int64_t elements;
    if (!ParseArrayCount(TokenText(*value), value->length, &elements) || elements < 0)
        return ArrayStatus::Corrupt;
    if (elements == 0)
        return ArrayStatus::Empty;
    // Every element takes at least one character of the block, and the decoded size is bounded
    // like a binary array's.
    uint64_t blockLength = record_.nestedEnd - record_.nestedOffset;
    // A nestedOffset of 0 means the record has no block. Every element takes at least one
    // character, so "*4" over a 3-byte block is corrupt.
    if (record_.nestedOffset == 0 || uint64_t(elements) > blockLength ||
        uint64_t(elements) * ArrayElementSize(kind) > BinaryArray::kMaxBytes)
        return ArrayStatus::Corrupt;
    *count = int32_t(elements);
    return ArrayStatus::Decoded;
}

ArrayStatus FieldValues::DecodeArrayAt(int index, FieldArrayKind kind, void* destination,
                                       int32_t count) const
{
    if (!scope_.IsBinary())
    {
        int32_t expected;
        const ArrayStatus status = ArrayCountAt(index, kind, &expected);
        if (status != ArrayStatus::Decoded)
            return status;
        // The caller's count must equal the stored one exactly; a mismatch or a null destination
        // gives NotArray.
        if (count != expected || !destination)
            return ArrayStatus::NotArray;
        return DecodeAsciiArray(kind, destination, count);
    }
    // The caller's buffer exists already: decoding itself shows whether the stored bytes fill it.
    BinaryArray array;
    const ArrayStatus status = CheckedBinaryArray(index, kind, &array);
    if (status != ArrayStatus::Decoded)
        return status;
    // Only the checked status is needed here; DecodeInto itself fails when the stored bytes fall
    // short of the count.
    if (count != int32_t(array.count) || !destination)
        return ArrayStatus::NotArray;
    return array.DecodeInto(destination);
}

ArrayStatus FieldValues::DecodeAsciiArray(FieldArrayKind kind, void* destination,
                                          int32_t count) const
{
    const FieldBytes& bytes = scope_.Bytes();
    // The block must be closed by its brace: a cut-off block is a corrupt array.
    if (record_.nestedEnd >= bytes.End())
        return ArrayStatus::Corrupt;
    // The block is scanned again without the closes cache, since it lies within one record.
    const char* text = reinterpret_cast<const char*>(bytes.At(bytes.Begin()));
    uint64_t base = bytes.Begin();
    ArrayFiller filler(text, kind, static_cast<uint8_t*>(destination), count);
    AsciiScanner::LevelEnd end =
        AsciiScanner::ScanLevel(text, size_t(record_.nestedOffset - base),
                                size_t(record_.nestedEnd - base), filler, nullptr);
    // The scan must end normally and fill every element. An extra name, an extra element or a
    // missing element all give Corrupt.
    return end != AsciiScanner::LevelEnd::Stopped && filler.Complete() ? ArrayStatus::Decoded
                                                                        : ArrayStatus::Corrupt;
}

ArrayStatus FieldValues::ArrayAt(int index, FieldArrayKind kind, int32_t* count,
                                 const void** elements)
{
    *elements = kNoElements;
    int32_t expected;
    ArrayStatus status = ArrayCountAt(index, kind, &expected);
    *count = 0;
    if (status != ArrayStatus::Decoded)
        return status;
    // expected is already bounded so that its bytes stay within BinaryArray::kMaxBytes.
    void* buffer = KitMalloc(size_t(expected) * ArrayElementSize(kind));
    if (!buffer)
        return ArrayStatus::NoMemory;
    status = DecodeArrayAt(index, kind, buffer, expected);
    if (status != ArrayStatus::Decoded)
    {
        KitFree(buffer);
        return status;
    }
    // On success, the scope holds the buffer for the record, and the caller receives the elements
    // through it.
    if (!scope_.KeepConversion(record_, buffer))
        return ArrayStatus::NoMemory;
    *count = expected;
    *elements = buffer;
    return status;
}

} // namespace kit
