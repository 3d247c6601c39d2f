// Value texts: any text converts to each type a text converts to, and writing the result and
// reading that text again gives the same text; integers written as text read back unchanged.
// The input is a 64-bit number, then the text.

#include "FuzzInput.h"

#include "objects/ConvertValue.h"
#include "objects/PropertyTypeCode.h"
#include "objects/ValueTextParsers.h"

#include <algorithm>
#include <cstring>
#include <string>

using namespace kit;

namespace
{

// A value of one type code, built and destroyed by the code's own services.
class Value
{
public:
    explicit Value(PropertyTypeCode code) : code_(code)
    {
        FUZZ_CHECK(ConstructValueAt(code, bytes_));
    }
    Value(const Value&) = delete;
    Value& operator=(const Value&) = delete;
    ~Value() { DestroyValueAt(code_, bytes_); }

    void* Bytes() { return bytes_; }
    bool FromText(const KitString& text)
    {
        return ConvertValue(bytes_, code_, &text, TypeCode::String);
    }
    bool ToText(KitString& text) const { return ValueToText(text, bytes_, code_); }

private:
    PropertyTypeCode code_;
    alignas(8) unsigned char bytes_[kLargestValueSize];
};

const PropertyTypeCode kFromText[] = {
    TypeCode::Byte,     TypeCode::UByte,    TypeCode::Short,      TypeCode::UShort,
    TypeCode::UInteger, TypeCode::LongLong, TypeCode::ULongLong,  TypeCode::Bool,
    TypeCode::Integer,  TypeCode::Enum,     TypeCode::StringList, TypeCode::Double,
    TypeCode::String,   TypeCode::Blob,     TypeCode::DateTime};

const PropertyTypeCode kIntegers[] = {TypeCode::Byte,      TypeCode::UByte,    TypeCode::Short,
                                      TypeCode::UShort,    TypeCode::UInteger, TypeCode::LongLong,
                                      TypeCode::ULongLong, TypeCode::Integer,  TypeCode::Enum};

void CheckTextSettles(PropertyTypeCode code, const KitString& text)
{
    Value value(code);
    KitString written;
    if (!value.FromText(text) || !value.ToText(written))
        return;
    Value again(code);
    KitString rewritten;
    FUZZ_CHECK(again.FromText(written));
    FUZZ_CHECK(again.ToText(rewritten));
    FUZZ_CHECK(std::strcmp(rewritten, written) == 0);
}

void CheckIntegerRoundTrip(PropertyTypeCode code, uint64_t bits)
{
    Value value(code);
    // The integer types take at most the eight bytes drawn.
    std::memcpy(value.Bytes(), &bits,
                std::min(sizeof bits, static_cast<size_t>(DataTypeSize(code))));
    KitString written;
    FUZZ_CHECK(value.ToText(written));
    Value again(code);
    FUZZ_CHECK(again.FromText(written));
    FUZZ_CHECK(ValuesEqual(value.Bytes(), again.Bytes(), code));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    const uint64_t bits = input.Take<uint64_t>();
    const KitString text(input.Rest().c_str());
    for (PropertyTypeCode code : kFromText)
        CheckTextSettles(code, text);
    for (PropertyTypeCode code : kIntegers)
        CheckIntegerRoundTrip(code, bits);
    HalfFloat half;
    ParseHalfText(half, text);
    return 0;
}
