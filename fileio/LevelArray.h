// The arrays of a parsed level (see FieldScope): its records and its values, plain records that
// the parse writes whole as it adds them. Unlike KitArray, new room is not zero-filled: a large
// level's arrays are reserved at its exact count, and filling them first would write every
// page of them twice. Element access takes no range check: the index must be valid.
#pragma once

#include "foundation/KitMemory.h"

#include <cstdint>
#include <type_traits>

namespace kit
{

template <class T> class LevelArray
{
    static_assert(std::is_trivially_copyable_v<T>, "a level's arrays hold plain records");

public:
    LevelArray() = default;
    LevelArray(const LevelArray&) = delete;
    LevelArray& operator=(const LevelArray&) = delete;
    ~LevelArray() { KitFree(items_); }

    int Count() const { return count_; }
    int Capacity() const { return capacity_; }
    bool IsEmpty() const { return count_ == 0; }
    T* Items() { return items_; }
    const T* Items() const { return items_; }
    T& operator[](int index) { return items_[index]; }
    const T& operator[](int index) const { return items_[index]; }
    T& Last() { return items_[count_ - 1]; }
    T* begin() { return items_; }
    T* end() { return items_ + count_; }

    // Stores at an index within the capacity and raises the count to index + 1 when needed.
    void SetAt(int index, const T& value)
    {
        items_[index] = value;
        if (index >= count_)
            count_ = index + 1;
    }
    // Raises the count to count (within the capacity): the caller writes the elements gained.
    void GrowCount(int count) { count_ = count; }
    // Capacity at least n; false for n below 1 or when the memory cannot be had (the array
    // then stays as it was).
    bool ReserveCapacity(int n)
    {
        if (n < 1)
            return false;
        if (n <= capacity_)
            return true;
        size_t bytes;
        if (!KitSizeMul(size_t(n), sizeof(T), &bytes))
            return false;
        T* items = static_cast<T*>(KitRealloc(items_, bytes));
        if (!items)
            return false;
        items_ = items;
        capacity_ = n;
        return true;
    }
    // Forgets the elements and keeps the room.
    void RemoveAll() { count_ = 0; }

private:
    int count_ = 0;
    int capacity_ = 0;
    T* items_ = nullptr;
};

} // namespace kit
