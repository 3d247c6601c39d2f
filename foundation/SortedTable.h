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
    explicit SortedTable(int blockSize) : blockSize_(blockSize < 1 ? 1 : blockSize) {}
    SortedTable(const SortedTable&) = delete;
    SortedTable& operator=(const SortedTable&) = delete;
    ~SortedTable() { FreeEntries(); }

    int Count() const { return count_; }
    int BlockCount() const { return blockCount_; }
    int BlockSize() const { return blockSize_; }
    // Every insertion keeps the pairs in key order, so a table never waits to be sorted and
    // this has nothing to do; callers that sort before an indexed access may still call it.
    void SortIfNeeded() {}

protected:
    // The first position whose key is not less than the given one.
    template <class Less> int LowerBound(const Less& less) const
    {
        int low = 0, high = count_;
        while (low < high)
        {
            int middle = low + (high - low) / 2;
            if (less(entries_[middle].key))
                low = middle + 1;
            else
                high = middle;
        }
        return low;
    }

    // Makes room for one more pair, one block at a time; false when the array cannot grow.
    bool RoomForOne()
    {
        if (count_ < blockCount_ * int64_t(blockSize_))
            return true;
        int64_t pairs = (int64_t(blockCount_) + 1) * blockSize_;
        size_t bytes;
        if (pairs > INT32_MAX || !KitSizeMul(size_t(pairs), sizeof(Pair), &bytes))
            return false;
        Pair* entries = static_cast<Pair*>(KitRealloc(entries_, bytes));
        if (!entries)
            return false;
        entries_ = entries;
        ++blockCount_;
        return true;
    }

    // Stores a pair at a position, moving the later pairs up; RoomForOne must have succeeded.
    void StoreAt(int position, const K& key, const V& value)
    {
        std::memmove(static_cast<void*>(entries_ + position + 1), entries_ + position,
                     size_t(count_ - position) * sizeof(Pair));
        entries_[position] = Pair{key, value};
        ++count_;
    }

    void RemovePairAt(int index)
    {
        std::memmove(static_cast<void*>(entries_ + index), entries_ + index + 1,
                     size_t(count_ - index - 1) * sizeof(Pair));
        --count_;
    }

    void FreeEntries()
    {
        KitFree(entries_);
        entries_ = nullptr;
        count_ = blockCount_ = 0;
    }

    // Copies another table's pairs, block count and block size; false when memory runs out.
    bool CopyPairs(const SortedTable& other)
    {
        FreeEntries();
        blockSize_ = other.blockSize_;
        if (other.blockCount_ == 0)
            return true;
        size_t bytes = size_t(other.blockCount_) * size_t(blockSize_) * sizeof(Pair);
        entries_ = static_cast<Pair*>(KitMalloc(bytes));
        if (!entries_)
            return false;
        std::memcpy(static_cast<void*>(entries_), other.entries_,
                    size_t(other.count_) * sizeof(Pair));
        count_ = other.count_;
        blockCount_ = other.blockCount_;
        return true;
    }

    Pair* entries_ = nullptr;
    int count_ = 0;
    int blockCount_ = 0;
    int blockSize_;
};

} // namespace kit
