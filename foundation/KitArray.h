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

    int Count() const { return mCount; }
    int Capacity() const { return mCapacity; }
    bool IsEmpty() const { return mCount == 0; }
    T* Items() { return mItems; }
    const T* Items() const { return mItems; }
    T& operator[](int index) { return mItems[index]; }
    const T& operator[](int index) const { return mItems[index]; }
    T& First() { return mItems[0]; }
    const T& First() const { return mItems[0]; }
    T& Last() { return mItems[mCount - 1]; }
    const T& Last() const { return mItems[mCount - 1]; }
    T* begin() { return mItems; }
    T* end() { return mItems + mCount; }
    const T* begin() const { return mItems; }
    const T* end() const { return mItems + mCount; }

    // Inserts at min(index, count); returns the position used, or -1 for a negative index or
    // when the buffer cannot grow. The element may lie in this array.
    int InsertAt(int index, const T& element, bool exactGrowth = false)
    {
        if (index < 0)
            return -1;
        T value = element;
        if (mCount == mCapacity && !GrowFor(mCount + int64_t(1), exactGrowth))
            return -1;
        int position = index < mCount ? index : mCount;
        if (position < mCount)
            std::memmove(mItems + position + 1, mItems + position,
                         size_t(mCount - position) * sizeof(T));
        mItems[position] = value;
        ++mCount;
        return position;
    }
    int Append(const T& element, bool exactGrowth = false)
    {
        return InsertAt(mCount, element, exactGrowth);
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
        if (n == mCount && mCount == mCapacity)
            return true;
        if (n == 0)
        {
            Clear();
            return true;
        }
        if (n < 0)
            return false;
        if (n != mCapacity && !Reallocate(n))
            return false;
        mCount = n;
        return true;
    }
    // Other names of SetSize: like it, they set the count too (ReserveCapacity only makes room).
    bool Reserve(int n) { return SetSize(n); }
    bool ResizeExact(int n) { return SetSize(n); }

    // Releases the buffer: count and capacity 0.
    void Clear()
    {
        if (!mItems)
            return;
        KitFree(mItems);
        mItems = nullptr;
        mCount = mCapacity = 0;
    }
    void Release() { Clear(); }
    void FreeBuffer() { Clear(); }

    // For arrays of owned objects made by KitNew: destroys each non-null one, then Clear.
    void DeleteAllAndFree() requires std::is_pointer_v<T>
    {
        for (int i = 0; i < mCount; ++i)
            KitDelete(mItems[i]);
        Clear();
    }

    // First position at or after from holding the value; -1 when none or from is outside.
    int Find(const T& value, int from = 0) const
    {
        if (from < 0)
            return -1;
        for (int i = from; i < mCount; ++i)
            if (mItems[i] == value)
                return i;
        return -1;
    }
    // Last position at or before from (clamped to the last element) holding the value.
    int FindBackward(const T& value, int from) const
    {
        for (int i = from < mCount ? from : mCount - 1; i >= 0; --i)
            if (mItems[i] == value)
                return i;
        return -1;
    }

    // Removes and returns an element; the later ones move down.
    T TakeAt(int index)
    {
        T value = mItems[index];
        RemoveRange(index, 1);
        return value;
    }
    T TakeFirst() { return TakeAt(0); }
    T TakeLast() { return TakeAt(mCount - 1); }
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
        for (int i = 0; i < other.mCount; ++i)
            Remove(other.mItems[i]);
    }
    // Removes up to length elements from start; the rest moves down.
    void RemoveRange(int start, int length)
    {
        if (start < 0 || length <= 0 || start >= mCount)
            return;
        if (length > mCount - start)
            length = mCount - start;
        std::memmove(mItems + start, mItems + start + length,
                     size_t(mCount - start - length) * sizeof(T));
        mCount -= length;
    }

    bool AppendArray(const KitArray& other)
    {
        int64_t needed = int64_t(mCount) + other.mCount;
        if (needed > mCapacity && !GrowFor(needed, false))
            return false;
        if (other.mCount > 0)
            std::memmove(mItems + mCount, other.mItems, size_t(other.mCount) * sizeof(T));
        mCount = int(needed);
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
        return n <= mCapacity || Reallocate(n);
    }
    bool Grow(int n) { return n >= 0 && n <= INT32_MAX - mCount && SetSize(mCount + n); }
    bool Shrink(int n) { return n >= 0 && n <= mCount && SetSize(mCount - n); }
    bool Fit() { return SetSize(mCount); }

    // Stores at an index within the capacity and raises the count to index + 1 when needed.
    void SetAt(int index, const T& value)
    {
        mItems[index] = value;
        if (index >= mCount)
            mCount = index + 1;
    }
    void SetFirst(const T& value) { SetAt(0, value); }
    void SetLast(const T& value) { mItems[mCount - 1] = value; }

    bool operator==(const KitArray& other) const
    {
        if (mCount != other.mCount)
            return false;
        for (int i = 0; i < mCount; ++i)
            if (!(mItems[i] == other.mItems[i]))
                return false;
        return true;
    }

private:
    // Grows the capacity to hold at least needed elements: by one, or by doubling (at least 1).
    bool GrowFor(int64_t needed, bool exactGrowth)
    {
        int64_t capacity = exactGrowth ? int64_t(mCapacity) + 1 : int64_t(mCapacity) * 2;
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
        T* items = static_cast<T*>(KitRealloc(mItems, bytes));
        if (!items)
            return false;
        if (capacity > mCapacity && capacity > mCount)
            std::memset(static_cast<void*>(items + mCount), 0,
                        size_t(capacity - mCount) * sizeof(T));
        mItems = items;
        mCapacity = capacity;
        if (mCount > capacity)
            mCount = capacity;
        return true;
    }

    void CopyFrom(const KitArray& other)
    {
        if (!SetSize(other.mCount))
            return;
        if (other.mCount > 0)
            std::memcpy(static_cast<void*>(mItems), other.mItems, size_t(other.mCount) * sizeof(T));
    }

    void Steal(KitArray& other)
    {
        mCount = other.mCount;
        mCapacity = other.mCapacity;
        mItems = other.mItems;
        other.mCount = other.mCapacity = 0;
        other.mItems = nullptr;
    }

    int mCount = 0;
    int mCapacity = 0;
    T* mItems = nullptr;
};

// The kit's arrays of pointers.
template <class T> using PointerArray = KitArray<T*>;

} // namespace kit
