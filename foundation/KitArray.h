// The kit's growable array of plain values (integers, pointers, handles, small records), copied
// bytewise. Insertion doubles the capacity unless exact growth (+1) is asked; SetSize makes count
// and capacity both n. Failures leave the array as it was: -1 from insertions, false from
// resizes. Element access takes no range check: the index must be valid.
#pragma once

#include "foundation/KitMemory.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace kit
{

template <class T> class KitArray
{
    static_assert(std::is_trivially_copyable_v<T>, "KitArray holds values copied bytewise");

public:
    KitArray() noexcept = default;
    // Empty, with room reserved for a positive capacity.
    explicit KitArray(int capacity) { ReserveCapacity(capacity); }
    KitArray(const KitArray& other) { CopyFrom(other); }
    KitArray(KitArray&& other) noexcept { Steal(other); }
    ~KitArray() { Clear(); }

    KitArray& operator=(const KitArray& other)
    {
        if (this != &other)
            CopyFrom(other);
        return *this;
    }
    KitArray& operator=(KitArray&& other) noexcept
    {
        if (this != &other)
        {
            Clear();
            Steal(other);
        }
        return *this;
    }

    int Count() const { return count_; }
    int Capacity() const { return capacity_; }
    bool IsEmpty() const { return count_ == 0; }
    T* Items() { return items_; }
    const T* Items() const { return items_; }
    T& operator[](int index) { return items_[index]; }
    const T& operator[](int index) const { return items_[index]; }
    T& First() { return items_[0]; }
    const T& First() const { return items_[0]; }
    T& Last() { return items_[count_ - 1]; }
    const T& Last() const { return items_[count_ - 1]; }
    T* begin() { return items_; }
    T* end() { return items_ + count_; }
    const T* begin() const { return items_; }
    const T* end() const { return items_ + count_; }

    // Inserts at min(index, count); returns the position used, or -1 for a negative index or
    // when the buffer cannot grow. The element may lie in this array.
    int InsertAt(int index, const T& element, bool exactGrowth = false)
    {
        if (index < 0)
            return -1;
        T value = element;
        if (count_ == capacity_ && !GrowFor(count_ + int64_t(1), exactGrowth))
            return -1;
        int position = index < count_ ? index : count_;
        if (position < count_)
            std::memmove(items_ + position + 1, items_ + position,
                         size_t(count_ - position) * sizeof(T));
        items_[position] = value;
        ++count_;
        return position;
    }
    int Append(const T& element, bool exactGrowth = false)
    {
        return InsertAt(count_, element, exactGrowth);
    }
    // Other names of InsertAt, one per kind of element the kit stores.
    int InsertPointerAt(int index, const T& element, bool exactGrowth = false)
    {
        return InsertAt(index, element, exactGrowth);
    }
    int InsertIntAt(int index, const T& element, bool exactGrowth = false)
    {
        return InsertAt(index, element, exactGrowth);
    }
    int InsertInt64At(int index, const T& element, bool exactGrowth = false)
    {
        return InsertAt(index, element, exactGrowth);
    }
    int PutAt(int index, const T& element, bool exactGrowth = false)
    {
        return InsertAt(index, element, exactGrowth);
    }
    int PutPointerAt(int index, const T& element, bool exactGrowth = false)
    {
        return InsertAt(index, element, exactGrowth);
    }
    int PutHandleAt(int index, const T& element, bool exactGrowth = false)
    {
        return InsertAt(index, element, exactGrowth);
    }
    int PutTypeAt(int index, const T& element, bool exactGrowth = false)
    {
        return InsertAt(index, element, exactGrowth);
    }

    // Count and capacity both become n; slots beyond the old capacity are zero. n = 0 releases
    // the buffer; a negative n or a failed reallocation gives false.
    bool SetSize(int n)
    {
        if (n == count_ && count_ == capacity_)
            return true;
        if (n == 0)
        {
            Clear();
            return true;
        }
        if (n < 0)
            return false;
        if (n != capacity_ && !Reallocate(n))
            return false;
        count_ = n;
        return true;
    }
    // Other names of SetSize: like it, they set the count too (ReserveCapacity only makes room).
    bool Reserve(int n) { return SetSize(n); }
    bool ResizeExact(int n) { return SetSize(n); }

    // Releases the buffer: count and capacity 0.
    void Clear()
    {
        if (!items_)
            return;
        KitFree(items_);
        items_ = nullptr;
        count_ = capacity_ = 0;
    }
    void Release() { Clear(); }
    void FreeBuffer() { Clear(); }

    // For arrays of owned objects made by KitNew: destroys each non-null one, then Clear.
    void DeleteAllAndFree() requires std::is_pointer_v<T>
    {
        for (int i = 0; i < count_; ++i)
            KitDelete(items_[i]);
        Clear();
    }

    // First position at or after from holding the value; -1 when none or from is outside.
    int Find(const T& value, int from = 0) const
    {
        if (from < 0)
            return -1;
        for (int i = from; i < count_; ++i)
            if (items_[i] == value)
                return i;
        return -1;
    }
    // Last position at or before from (clamped to the last element) holding the value.
    int FindBackward(const T& value, int from) const
    {
        for (int i = from < count_ ? from : count_ - 1; i >= 0; --i)
            if (items_[i] == value)
                return i;
        return -1;
    }

    // Removes and returns an element; the later ones move down.
    T TakeAt(int index)
    {
        T value = items_[index];
        RemoveRange(index, 1);
        return value;
    }
    T TakeFirst() { return TakeAt(0); }
    T TakeLast() { return TakeAt(count_ - 1); }
    // Removes the first occurrence; false when absent.
    bool Remove(const T& value)
    {
        int index = Find(value);
        if (index < 0)
            return false;
        RemoveRange(index, 1);
        return true;
    }
    // Removes the first occurrence of each element of other, in other's order.
    void RemoveEach(const KitArray& other)
    {
        for (int i = 0; i < other.count_; ++i)
            Remove(other.items_[i]);
    }
    // Removes up to length elements from start; the rest moves down.
    void RemoveRange(int start, int length)
    {
        if (start < 0 || length <= 0 || start >= count_)
            return;
        if (length > count_ - start)
            length = count_ - start;
        std::memmove(items_ + start, items_ + start + length,
                     size_t(count_ - start - length) * sizeof(T));
        count_ -= length;
    }

    bool AppendArray(const KitArray& other)
    {
        int64_t needed = int64_t(count_) + other.count_;
        if (needed > capacity_ && !GrowFor(needed, false))
            return false;
        if (other.count_ > 0)
            std::memmove(items_ + count_, other.items_, size_t(other.count_) * sizeof(T));
        count_ = int(needed);
        return true;
    }
    // Appends the value unless present; its index, or -1 when the array cannot grow.
    int AppendUnique(const T& value)
    {
        int index = Find(value);
        return index >= 0 ? index : Append(value);
    }

    // Capacity at least n, new room zero-filled; false for n below 1 or a failed reallocation.
    bool ReserveCapacity(int n)
    {
        if (n < 1)
            return false;
        return n <= capacity_ || Reallocate(n);
    }
    bool Grow(int n) { return n >= 0 && n <= INT32_MAX - count_ && SetSize(count_ + n); }
    bool Shrink(int n) { return n >= 0 && n <= count_ && SetSize(count_ - n); }
    bool Fit() { return SetSize(count_); }

    // Stores at an index within the capacity and raises the count to index + 1 when needed.
    void SetAt(int index, const T& value)
    {
        items_[index] = value;
        if (index >= count_)
            count_ = index + 1;
    }
    void SetFirst(const T& value) { SetAt(0, value); }
    void SetLast(const T& value) { items_[count_ - 1] = value; }

    bool operator==(const KitArray& other) const
    {
        if (count_ != other.count_)
            return false;
        for (int i = 0; i < count_; ++i)
            if (!(items_[i] == other.items_[i]))
                return false;
        return true;
    }

private:
    // Grows the capacity to hold at least needed elements: by one, or by doubling (at least 1).
    bool GrowFor(int64_t needed, bool exactGrowth)
    {
        int64_t capacity = exactGrowth ? int64_t(capacity_) + 1 : int64_t(capacity_) * 2;
        if (capacity < needed)
            capacity = needed;
        if (capacity > INT32_MAX)
            return false;
        return Reallocate(int(capacity));
    }

    // Resizes the buffer to capacity elements, zero-filling slots from the count on when it
    // grows; the count is clipped when it shrinks.
    bool Reallocate(int capacity)
    {
        size_t bytes;
        if (!KitSizeMul(size_t(capacity), sizeof(T), &bytes))
            return false;
        T* items = static_cast<T*>(KitRealloc(items_, bytes));
        if (!items)
            return false;
        if (capacity > capacity_ && capacity > count_)
            std::memset(static_cast<void*>(items + count_), 0,
                        size_t(capacity - count_) * sizeof(T));
        items_ = items;
        capacity_ = capacity;
        if (count_ > capacity)
            count_ = capacity;
        return true;
    }

    void CopyFrom(const KitArray& other)
    {
        if (!SetSize(other.count_))
            return;
        if (other.count_ > 0)
            std::memcpy(static_cast<void*>(items_), other.items_, size_t(other.count_) * sizeof(T));
    }

    void Steal(KitArray& other)
    {
        count_ = other.count_;
        capacity_ = other.capacity_;
        items_ = other.items_;
        other.count_ = other.capacity_ = 0;
        other.items_ = nullptr;
    }

    int count_ = 0;
    int capacity_ = 0;
    T* items_ = nullptr;
};

// The kit's arrays of pointers.
template <class T> using PointerArray = KitArray<T*>;

} // namespace kit
