#pragma once

#include "objects/PropertyTypeCode.h"

namespace kit
{

// A value of any property code kept on the stack: scratch space for comparing or converting
// without a heap block per value. Starts as the code's zero value; a code without a value
// (0, or one outside the table) leaves Data() unusable and IsValid() false.
class LocalValue
{
public:
    explicit LocalValue(PropertyTypeCode code) : code_(code), valid_(ConstructValueAt(code, bytes_))
    {
    }
    ~LocalValue()
    {
        if (valid_)
        {
            DestroyValueAt(code_, bytes_);
        }
    }
    LocalValue(const LocalValue&) = delete;
    LocalValue& operator=(const LocalValue&) = delete;

    bool IsValid() const { return valid_; }
    PropertyTypeCode Code() const { return code_; }
    void* Data() { return bytes_; }
    const void* Data() const { return bytes_; }
    // The value as its C++ type (int32_t for Integer, KitString for String ...).
    template <class T> T& As() { return *static_cast<T*>(static_cast<void*>(bytes_)); }
    template <class T> const T& As() const
    {
        return *static_cast<const T*>(static_cast<const void*>(bytes_));
    }

private:
    alignas(8) unsigned char bytes_[kLargestValueSize];
    PropertyTypeCode code_;
    bool valid_;
};

} // namespace kit
