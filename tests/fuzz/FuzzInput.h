#pragma once
// Takes a fuzz input apart: numbers from the front, texts up to a separator byte, the rest.
// Every piece is a copy, so a target may keep or terminate it.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// A property every input must keep; failing it aborts, which both drivers report as a crash.
#define FUZZ_CHECK(condition)                                                                      \
    do                                                                                             \
    {                                                                                              \
        if (!(condition))                                                                          \
        {                                                                                          \
            std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n", __FILE__, __LINE__,             \
                         #condition);                                                              \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

class FuzzInput
{
public:
    FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    // The next sizeof(T) bytes as a T; zero bytes past the end.
    template <class T> T Take()
    {
        T value{};
        const size_t count = sizeof(T) < size_ ? sizeof(T) : size_;
        std::memcpy(&value, data_, count);
        Skip(count);
        return value;
    }

    // The bytes before the next separator (which is consumed), or all that is left.
    std::string TakeText(char separator)
    {
        const void* found = size_ ? std::memchr(data_, separator, size_) : nullptr;
        const size_t length = found ? static_cast<const uint8_t*>(found) - data_ : size_;
        std::string text(reinterpret_cast<const char*>(data_), length);
        Skip(found ? length + 1 : length);
        return text;
    }

    // Everything left, NUL bytes included.
    std::string Rest()
    {
        std::string text(reinterpret_cast<const char*>(data_), size_);
        Skip(size_);
        return text;
    }

    size_t Remaining() const { return size_; }

private:
    void Skip(size_t count)
    {
        data_ += count;
        size_ -= count;
    }

    const uint8_t* data_;
    size_t size_;
};
