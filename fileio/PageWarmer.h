// Touches the pages of byte ranges that a reader will soon read, on a thread of its own. On
// virtual machines the first touch of each page of a mapped file costs microseconds; the thread
// spends them while the reader works on what it already has. Touching only reads, so the bytes
// need only stay mapped until the warmer is destroyed (which waits for its thread). A range the
// thread has not finished when the next one is named is left where it stands.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

namespace kit
{

class PageWarmer
{
public:
    // At most this many bytes of a range are touched, so that warming keeps no more of a file
    // resident than a reader is about to read.
    static constexpr size_t kMaxRange = size_t(16) << 20;

    PageWarmer() = default;
    PageWarmer(const PageWarmer&) = delete;
    PageWarmer& operator=(const PageWarmer&) = delete;
    ~PageWarmer();

    // Starts touching the pages of [bytes, bytes + length) (its first kMaxRange bytes) instead
    // of any range before it; the thread starts with the first range. False when no thread can
    // be started: the bytes are then read cold.
    bool Warm(const uint8_t* bytes, size_t length);
    // Waits until the thread has finished or left every range named so far.
    void WaitIdle();

private:
    void Run();

    std::mutex mutex_;
    std::condition_variable changed_;
    const uint8_t* next_ = nullptr;
    size_t nextLength_ = 0;
    // Counts the ranges named; the thread leaves its range as soon as the count moves on.
    uint64_t named_ = 0;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace kit
