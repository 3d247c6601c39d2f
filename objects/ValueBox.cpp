/*
 * Creates, frees and reads or writes the reference-counted boxes that hold property values. Create
 * takes one block from the object arena of the small-block pool, sized by BlockSize, and keeps the
 * value inline after the count and code. InitInPlace instead gives the value a separate
 * allocation, and FreeInPlace is its only counterpart. Release calls Destroy when the count falls
 * from 1. ReadAs and WriteFrom copy with a sized memmove when both codes match, and otherwise go
 * through ConvertValue.
 */
#include "objects/ValueBox.h"

#include "foundation/KitMemory.h"
#include "foundation/SmallBlockPool.h"
#include "objects/ConvertValue.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>

namespace kit
{

namespace
{

// A copy between two values of one fixed-size code (numbers, tuples, matrices, time), as the
// conversion makes it; false for the other codes. Most reads and writes ask for the box's own
// code, and a copy of known size spares the general conversion.
bool CopyFixedSize(void* destination, const void* source, PropertyTypeCode code)
{
    switch (code)
    {
    case TypeCode::Byte:
    case TypeCode::UByte:
    case TypeCode::Bool:
        std::memmove(destination, source, 1);
        return true;
    case TypeCode::Short:
    case TypeCode::UShort:
    case TypeCode::Half:
        std::memmove(destination, source, 2);
        return true;
    case TypeCode::UInteger:
    case TypeCode::Integer:
    case TypeCode::Float:
    case TypeCode::Enum:
    case TypeCode::StringList:
        std::memmove(destination, source, 4);
        return true;
    case TypeCode::LongLong:
    case TypeCode::ULongLong:
    case TypeCode::Double:
    case TypeCode::Time:
        std::memmove(destination, source, 8);
        return true;
    case TypeCode::Double2:
        std::memmove(destination, source, 16);
        return true;
    case TypeCode::Double3:
        std::memmove(destination, source, 24);
        return true;
    case TypeCode::Double4:
        std::memmove(destination, source, 32);
        return true;
    case TypeCode::Matrix:
        std::memmove(destination, source, 128);
        return true;
    default:
        return false;
    }
}

// Fills a value that was just constructed. A null initial keeps the constructed default, and
// Reference values are never copied. Any other code that is not fixed-size is converted from its
// own code to itself.
void CopyInitial(void* value, const void* initial, PropertyTypeCode code)
{
    if (initial != nullptr && code != TypeCode::Reference && !CopyFixedSize(value, initial, code))
    {
        ConvertValue(value, code, initial, code);
    }
}

} // namespace

// The block of a box from Create: the count and code, then the value at an 8-byte boundary,
// and never less than the box itself.
size_t ValueBox::BlockSize(PropertyTypeCode code)
{
    // The inline value starts where value_ sits, so an inline box reuses that member's bytes. A
    // value of 128 bytes needs a block of 8 + 128 = 136 bytes.
    static_assert(offsetof(ValueBox, value_) == kInlineOffset);
    return std::max(sizeof(ValueBox), kInlineOffset + static_cast<size_t>(DataTypeSize(code)));
}

ValueBox* ValueBox::Create(const void* initial, PropertyTypeCode code)
{
    const size_t valueSize = static_cast<size_t>(DataTypeSize(code));
    auto* block = static_cast<unsigned char*>(
        SmallBlockPool::Take(BlockSize(code), SmallBlockPool::Arena::Objects));
    if (block == nullptr)
    {
        return nullptr;
    }
    // Placement new leaves the count at 0, the storage Apart and value_ null, so only the code has
    // to be set here.
    auto* box = ::new (block) ValueBox();
    box->code_ = static_cast<int16_t>(code);
    // A code of size 0 keeps the storage Apart with value_ null. Value() then returns null, and
    // ReadAs and WriteFrom report false.
    if (valueSize != 0)
    {
        box->storage_ = Storage::Inline;
        // The value is constructed before CopyInitial, so a conversion writes into a live object
        // of its code.
        ConstructValueAt(code, box->InlineValue());
        CopyInitial(box->InlineValue(), initial, code);
    }
    return box;
}

void ValueBox::Destroy(ValueBox* box)
{
    if (box == nullptr)
    {
        return;
    }
    if (box->Value() != nullptr)
    {
        DestroyValueAt(box->code_, box->Value());
    }
    // The block size is computed again from code_, so it matches the size that Create took.
    SmallBlockPool::Give(box, BlockSize(box->code_), SmallBlockPool::Arena::Objects);
}

bool ValueBox::InitInPlace(const void* initial, PropertyTypeCode code)
{
    refCount_ = 0;
    code_ = static_cast<int16_t>(code);
    storage_ = Storage::Apart;
    value_ = nullptr;
    if (DataTypeSize(code) == 0)
    {
        return true;
    }
    value_ = NewValueOfType(code);
    if (value_ == nullptr)
    {
        return false;
    }
    CopyInitial(value_, initial, code);
    return true;
}

void ValueBox::FreeInPlace()
{
    if (value_ != nullptr)
    {
        FreeValueOfType(code_, value_);
        value_ = nullptr;
    }
}

void ValueBox::Release()
{
    // The old count is compared, so only a count of 1 going to 0 frees the box. A box that was
    // never retained goes to -1 and stays allocated.
    if (refCount_-- == 1)
    {
        Destroy(this);
    }
}

bool ValueBox::ReadAs(void* destination, PropertyTypeCode destinationCode) const
{
    const void* value = Value();
    if (value == nullptr)
    {
        return false;
    }
    // The memmove path is taken only for a matching fixed-size code. A matching code of variable
    // size, such as a string, still goes through ConvertValue.
    return (destinationCode == code_ && CopyFixedSize(destination, value, code_)) ||
           ConvertValue(destination, destinationCode, value, code_);
}

bool ValueBox::WriteFrom(const void* source, PropertyTypeCode sourceCode)
{
    void* value = Value();
    if (value == nullptr)
    {
        return false;
    }
    return (sourceCode == code_ && CopyFixedSize(value, source, code_)) ||
           ConvertValue(value, code_, source, sourceCode);
}

} // namespace kit
