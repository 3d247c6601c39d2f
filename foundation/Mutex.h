#pragma once
// A reentrant lock: the thread that holds it may lock it again and must unlock it as often.

#include <mutex>

namespace kit
{

class Mutex
{
public:
    explicit Mutex(bool initiallyLocked = false);
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;
    virtual ~Mutex() = default;

    void Lock();
    void Unlock();
    // Tries again and again, yielding between tries, until the lock is taken; always true.
    bool LockSpinning();

private:
    std::recursive_mutex mutex_;
};

} // namespace kit
