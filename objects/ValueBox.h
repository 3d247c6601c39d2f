#pragma once

#include "objects/PropertyTypeCode.h"

#include <cstddef>
#include <cstdint>

namespace kit
{

// The reference-counted heap cell in which the property store keeps one property value: a
// count (0 after creation), the value's code and its buffer. A box from Create holds its value
// in the same block, right after the 8-byte count and code, so a property value costs one
// allocation of no more than it needs (a double's box takes one 16-byte pool block). Reads and
// writes convert through ConvertValue. A box that was created and never retained is freed only
// by Destroy. Boxes live in the object arena, which goes whole with the last object manager: a
// box held outside a manager must be destroyed before the last manager is disposed.
class ValueBox
{
public:
    // An empty box (code 0, no value), to be set up with InitInPlace.
    ValueBox() = default;

    // A box of the code, its value copied from initial (a value of that same code) when given,
    // except for code 20 whose references are never copied. The value pointer stays null when
    // the code has no value. Null when memory runs out.
    static ValueBox* Create(const void* initial, PropertyTypeCode code);
    static ValueBox* Clone(const ValueBox& other) { return Create(other.Value(), other.code_); }
    // Frees value and box whatever the count; null is accepted.
    static void Destroy(ValueBox* box);

    // For a box held inside another record: the value gets a block of its own, which
    // FreeInPlace releases (never Release or Destroy on such a box). False when memory runs
    // out for it (the box then holds no value).
    bool InitInPlace(const void* initial, PropertyTypeCode code);
    void FreeInPlace();

    void Retain() { ++refCount_; }
    // Frees the box when the count was 1.
    void Release();
    int32_t RefCount() const { return refCount_; }

    PropertyTypeCode Code() const { return code_; }
    void* Value() { return storage_ == Storage::Inline ? InlineValue() : value_; }
    const void* Value() const { return const_cast<ValueBox*>(this)->Value(); }
    int32_t ValueSize() const { return DataTypeSize(code_); }
    int32_t ComponentCount() const { return DataTypeComponentCount(code_); }

    // ConvertValue from the box's value into the destination, and back; false without a value
    // or for a pair of codes that does not convert.
    bool ReadAs(void* destination, PropertyTypeCode destinationCode) const;
    bool WriteFrom(const void* source, PropertyTypeCode sourceCode);

private:
    // Where the value lives. An inline box's block ends with its value, which takes the place
    // of value_: that member is read only for a box whose value lives apart.
    enum class Storage : uint8_t
    {
        Apart, // value_ (null for a code without a value)
        Inline,
    };
    static constexpr size_t kInlineOffset = 8;
    static size_t BlockSize(PropertyTypeCode code);

    void* InlineValue() { return reinterpret_cast<unsigned char*>(this) + kInlineOffset; }

    int32_t refCount_ = 0;
    int16_t code_ = TypeCode::None;
    Storage storage_ = Storage::Apart;
    void* value_ = nullptr;
};

} // namespace kit
