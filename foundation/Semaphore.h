#pragma once
// A counting semaphore that starts at 0 and holds at most 2147483647 units.
// Acquire blocks until every unit it asks for was taken.

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace kit
{

class Semaphore
{
public:
    Semaphore() = default;
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;
    virtual ~Semaphore() = default;

    // Takes count units one by one; true once all were taken.
    bool Acquire(int32_t count = 1);
    // False for a count below 1 or one that would raise the units past the maximum.
    bool Release(int32_t count = 1);

private:
    std::mutex mutex_;
    std::condition_variable available_;
    int64_t units_ = 0;
};

} // namespace kit
