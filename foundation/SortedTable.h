// Storage of the sorted tables: an array of key/value pairs kept in key order, grown by fixed
// blocks of pairs through the kit's heap. Look-ups are binary searches; an insertion moves the
// later pairs up by one.
#pragma once

#include "foundation/KitMemory.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace kit
{

template <class K, class V> class SortedTable
{
    static_assert(std::is_trivially_copyable_v<K> && std::is_trivially_copyable_v<V>);

public:
    struct Pair
    {
        K key;
        V value;
    };

    // A block size below 1 is stored as 1.
    explicit SortedTable(int blockSize) : mBlockSize(blockSize < 1 ? 1 : blockSize) {}
    SortedTable(const SortedTable&) = delete;
    SortedTable& operator=(const SortedTable&) = delete;
    ~SortedTable() { FreeEntries(); }

    int Count() const { return mCount; }
    int BlockCount() const { return mBlockCount; }
    int BlockSize() const { return mBlockSize; }
    // Every insertion keeps the pairs in key order, so a table never waits to be sorted and
    // this has nothing to do; callers that sort before an indexed access may still call it.
    void SortIfNeeded() {}

protected:
    // The first position whose key is not less than the given one.
    template <class Less> int LowerBound(const Less& less) const
    {
        int low = 0, high = mCount;
        while (low < high)
        {
            int middle = low + (high - low) / 2;
            if (less(mEntries[middle].key))
                low = middle + 1;
            else
                high = middle;
        }
        return low;
    }

    // Makes room for one more pair, one block at a time; false when the array cannot grow.
    bool RoomForOne()
    {
        if (mCount < mBlockCount * int64_t(mBlockSize))
            return true;
        int64_t pairs = (int64_t(mBlockCount) + 1) * mBlockSize;
        size_t bytes;
        if (pairs > INT32_MAX || !KitSizeMul(size_t(pairs), sizeof(Pair), &bytes))
            return false;
        Pair* entries = static_cast<Pair*>(KitRealloc(mEntries, bytes));
        if (!entries)
            return false;
        mEntries = entries;
        ++mBlockCount;
        return true;
    }

    // Stores a pair at a position, moving the later pairs up; RoomForOne must have succeeded.
    void StoreAt(int position, const K& key, const V& value)
    {
        std::memmove(static_cast<void*>(mEntries + position + 1), mEntries + position,
                     size_t(mCount - position) * sizeof(Pair));
        mEntries[position] = Pair{key, value};
        ++mCount;
    }

    void RemovePairAt(int index)
    {
        std::memmove(static_cast<void*>(mEntries + index), mEntries + index + 1,
                     size_t(mCount - index - 1) * sizeof(Pair));
        --mCount;
    }

    void FreeEntries()
    {
        KitFree(mEntries);
        mEntries = nullptr;
        mCount = mBlockCount = 0;
    }

    // Copies another table's pairs, block count and block size; false when memory runs out.
    bool CopyPairs(const SortedTable& other)
    {
        FreeEntries();
        mBlockSize = other.mBlockSize;
        if (other.mBlockCount == 0)
            return true;
        size_t bytes = size_t(other.mBlockCount) * size_t(mBlockSize) * sizeof(Pair);
        mEntries = static_cast<Pair*>(KitMalloc(bytes));
        if (!mEntries)
            return false;
        std::memcpy(static_cast<void*>(mEntries), other.mEntries,
                    size_t(other.mCount) * sizeof(Pair));
        mCount = other.mCount;
        mBlockCount = other.mBlockCount;
        return true;
    }

    Pair* mEntries = nullptr;
    int mCount = 0;
    int mBlockCount = 0;
    int mBlockSize;
};

} // namespace kit
