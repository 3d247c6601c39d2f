#include "objects/ValueBox.h"

#include "foundation/KitMemory.h"
#include "foundation/SmallBlockPool.h"
#include "objects/ConvertValue.h"

#include <new>

namespace kit
{

namespace
{

// The value follows the box in the same block, at an 8-byte boundary.
constexpr size_t kInlineOffset = (sizeof(ValueBox) + 7) & ~size_t(7);

void CopyInitial(void* value, const void* initial, PropertyTypeCode code)
{
    if (initial != nullptr && code != TypeCode::Reference)
    {
        ConvertValue(value, code, initial, code);
    }
}

} // namespace

ValueBox* ValueBox::Create(const void* initial, PropertyTypeCode code)
{
    const size_t valueSize = static_cast<size_t>(DataTypeSize(code));
    auto* block = static_cast<unsigned char*>(
        SmallBlockPool::Take(kInlineOffset + valueSize, SmallBlockPool::Arena::Objects));
    if (block == nullptr)
    {
        return nullptr;
    }
    auto* box = ::new (block) ValueBox();
    box->code_ = code;
    if (valueSize != 0)
    {
        box->value_ = block + kInlineOffset;
        ConstructValueAt(code, box->value_);
        CopyInitial(box->value_, initial, code);
    }
    return box;
}

void ValueBox::Destroy(ValueBox* box)
{
    if (box == nullptr)
    {
        return;
    }
    if (box->value_ != nullptr)
    {
        DestroyValueAt(box->code_, box->value_);
    }
    SmallBlockPool::Give(box, kInlineOffset + static_cast<size_t>(DataTypeSize(box->code_)),
                         SmallBlockPool::Arena::Objects);
}

bool ValueBox::InitInPlace(const void* initial, PropertyTypeCode code)
{
    refCount_ = 0;
    code_ = code;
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
    if (refCount_-- == 1)
    {
        Destroy(this);
    }
}

bool ValueBox::ReadAs(void* destination, PropertyTypeCode destinationCode) const
{
    return value_ != nullptr && ConvertValue(destination, destinationCode, value_, code_);
}

bool ValueBox::WriteFrom(const void* source, PropertyTypeCode sourceCode)
{
    return value_ != nullptr && ConvertValue(value_, code_, source, sourceCode);
}

} // namespace kit
