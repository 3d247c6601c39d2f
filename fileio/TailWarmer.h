// Touches the pages of a byte range from its end backwards on a thread of its own, while a
// reader goes through the range from its front: on virtual machines the first touch of each page
// of a mapped file costs microseconds, and two threads get through a range faster than one. The
// thread stops where it meets the reader, or when stopped. It touches every page above the
// reader, also those a reader that jumps over bytes (record bodies, bytes past an end mark)
// would not have: the caller starts it only where it expects nearly every page to be read.
// Start, ReaderAt and Stop are called from the reader's thread; the bytes must stay mapped until
// Stop (or the destructor) returns.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

namespace kit
{

class TailWarmer
{
public:
    TailWarmer() = default;
    TailWarmer(const TailWarmer&) = delete;
    TailWarmer& operator=(const TailWarmer&) = delete;
    ~TailWarmer() { Stop(); }

    // Starts the thread on the bytes from the reader's position to end; false when no thread
    // can be started (the reader then touches every page itself) or one runs already.
    bool Start(const uint8_t* reader, const uint8_t* end);
    // The reader has read up to this address: the thread stops once it gets there.
    void ReaderAt(const uint8_t* position)
    {
        reader_.store(reinterpret_cast<uintptr_t>(position), std::memory_order_relaxed);
    }
    // Waits for the thread to end.
    void Stop();

private:
    void Run(const volatile uint8_t* begin, const volatile uint8_t* end);

    std::atomic<uintptr_t> reader_{0};
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

} // namespace kit
