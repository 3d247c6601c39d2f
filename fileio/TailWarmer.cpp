#include "fileio/TailWarmer.h"

#include "fileio/PageTouchStep.h"

#include <exception>

namespace kit
{

bool TailWarmer::Start(const uint8_t* reader, const uint8_t* end)
{
    if (thread_.joinable() || !reader || end <= reader)
        return false;
    stopping_.store(false, std::memory_order_relaxed);
    reader_.store(reinterpret_cast<uintptr_t>(reader), std::memory_order_relaxed);
    try
    {
        thread_ = std::thread(&TailWarmer::Run, this, reader, end);
    }
    catch (const std::exception&)
    {
        return false;
    }
    return true;
}

void TailWarmer::Stop()
{
    stopping_.store(true, std::memory_order_relaxed);
    if (thread_.joinable())
        thread_.join();
}

void TailWarmer::Run(const volatile uint8_t* begin, const volatile uint8_t* end)
{
    // From the last byte down, one byte per page, while the reader is still before it.
    const uintptr_t first = reinterpret_cast<uintptr_t>(begin);
    for (uintptr_t at = reinterpret_cast<uintptr_t>(end) - 1;; at -= kPageTouchStep)
    {
        if (stopping_.load(std::memory_order_relaxed) ||
            at < reader_.load(std::memory_order_relaxed))
            return;
        (void)*reinterpret_cast<const volatile uint8_t*>(at);
        if (at - first < kPageTouchStep)
            return;
    }
}

} // namespace kit
