#pragma once
// Atomic operations on one signed 64-bit word, every one sequentially consistent.
// "Plain" forms return nothing or true, "Fetch*" forms the value before the change,
// "*Fetch" forms the value after it. Nand makes the word ~(word & value).

#include <atomic>
#include <cstdint>

namespace kit
{

using AtomicWord = std::atomic<int64_t>;

namespace AtomicOps
{

inline int64_t FetchIncrement(AtomicWord& word)
{
    return word.fetch_add(1);
}
inline int64_t FetchDecrement(AtomicWord& word)
{
    return word.fetch_sub(1);
}
inline int64_t FetchAdd(AtomicWord& word, int64_t value)
{
    return word.fetch_add(value);
}
inline int64_t FetchSubtract(AtomicWord& word, int64_t value)
{
    return word.fetch_sub(value);
}
inline int64_t FetchAnd(AtomicWord& word, int64_t value)
{
    return word.fetch_and(value);
}
inline int64_t FetchOr(AtomicWord& word, int64_t value)
{
    return word.fetch_or(value);
}
inline int64_t FetchXor(AtomicWord& word, int64_t value)
{
    return word.fetch_xor(value);
}

// No hardware nand: read, then compare-exchange until no other thread came between.
inline int64_t FetchNand(AtomicWord& word, int64_t value)
{
    int64_t old = word.load();
    while (!word.compare_exchange_weak(old, ~(old & value)))
    {
    }
    return old;
}

inline int64_t IncrementFetch(AtomicWord& word)
{
    return FetchIncrement(word) + 1;
}
inline int64_t DecrementFetch(AtomicWord& word)
{
    return FetchDecrement(word) - 1;
}
inline int64_t AddFetch(AtomicWord& word, int64_t value)
{
    return static_cast<int64_t>(static_cast<uint64_t>(FetchAdd(word, value)) +
                                static_cast<uint64_t>(value));
}
inline int64_t SubtractFetch(AtomicWord& word, int64_t value)
{
    return static_cast<int64_t>(static_cast<uint64_t>(FetchSubtract(word, value)) -
                                static_cast<uint64_t>(value));
}
inline int64_t AndFetch(AtomicWord& word, int64_t value)
{
    return FetchAnd(word, value) & value;
}
inline int64_t OrFetch(AtomicWord& word, int64_t value)
{
    return FetchOr(word, value) | value;
}
inline int64_t XorFetch(AtomicWord& word, int64_t value)
{
    return FetchXor(word, value) ^ value;
}
inline int64_t NandFetch(AtomicWord& word, int64_t value)
{
    return ~(FetchNand(word, value) & value);
}

inline void Increment(AtomicWord& word)
{
    word.fetch_add(1);
}
inline void Decrement(AtomicWord& word)
{
    word.fetch_sub(1);
}
inline bool Add(AtomicWord& word, int64_t value)
{
    return FetchAdd(word, value), true;
}
inline bool Subtract(AtomicWord& word, int64_t value)
{
    return FetchSubtract(word, value), true;
}
inline bool And(AtomicWord& word, int64_t value)
{
    return FetchAnd(word, value), true;
}
inline bool Or(AtomicWord& word, int64_t value)
{
    return FetchOr(word, value), true;
}
inline bool Xor(AtomicWord& word, int64_t value)
{
    return FetchXor(word, value), true;
}
inline bool Nand(AtomicWord& word, int64_t value)
{
    return FetchNand(word, value), true;
}

// Stores 1 and returns the old value: 0 means the caller took the word.
inline int64_t TestAndSet(AtomicWord& word)
{
    return word.exchange(1);
}
inline int64_t Exchange(AtomicWord& word, int64_t value)
{
    return word.exchange(value);
}

// Stores desired only when the word equals expected; true when it stored.
inline bool CompareExchange(AtomicWord& word, int64_t expected, int64_t desired)
{
    return word.compare_exchange_strong(expected, desired);
}

} // namespace AtomicOps
} // namespace kit
