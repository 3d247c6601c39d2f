/*
 * Implements the report's counters behind a Guard that takes the spin lock only while no listener
 * is set. Update adds clamped progress and, under the guard, decides whether the threshold was
 * passed; it asks the listener only after the guard is released, and a false answer marks the
 * report cancelled. Finish forces the total and always notifies. Percent reads under the guard,
 * while PercentUnlocked and Notify read the fields directly.
 */
#include "foundation/ProgressReport.h"

#include <algorithm>
#include <cmath>

namespace kit
{

// Takes the report's lock only while no listener is installed.
class ProgressReport::Guard
{
public:
    // The choice is made once and kept in lock_, so the destructor unlocks exactly what the
    // constructor locked, even if a listener is installed meanwhile.
    explicit Guard(ProgressReport& report) : lock_(report.callback_ ? nullptr : &report.lock_)
    {
        if (lock_)
            lock_->Lock();
    }
    ~Guard()
    {
        if (lock_)
            lock_->Unlock();
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

private:
    SpinLock* lock_;
};

void ProgressReport::SetListener(ProgressCallback callback, void* userData)
{
    callback_ = callback;
    userData_ = userData;
}

void ProgressReport::SetRange(float total)
{
    Guard guard(*this);
    total_ = total > 0.0f ? total : 0.0f;
}

void ProgressReport::SetThreshold(float percent)
{
    Guard guard(*this);
    threshold_ = std::clamp(percent, 0.0f, 100.0f) / 100.0f;
}

void ProgressReport::Update(float step, const char* text)
{
    bool notify = false;
    {
        Guard guard(*this);
        if (cancelled_)
            return;
        current_ = std::clamp(current_ + step, 0.0f, total_);
        status_ = text;
        // With total 100 and threshold 0.01 the gap must exceed 1.0: steps of 0.5 notify at 1.5,
        // not at 1.0.
        if (callback_ && current_ - lastReported_ > threshold_ * total_)
        {
            lastReported_ = current_;
            notify = true;
        }
    }
    if (notify && !Notify())
        cancelled_ = true;
}

void ProgressReport::Restart()
{
    Guard guard(*this);
    current_ = 0.0f;
    lastReported_ = 0.0f;
    status_ = KitString();
    cancelled_ = false;
}

bool ProgressReport::Finish(const char* text)
{
    {
        Guard guard(*this);
        current_ = total_;
        lastReported_ = total_;
        status_ = text;
    }
    return Notify();
}

float ProgressReport::PercentUnlocked() const
{
    // A total of 0 keeps current at 0, and 0/0 is NaN, which is reported as 100.
    float percent = current_ / total_ * 100.0f;
    return std::isnan(percent) ? 100.0f : std::clamp(percent, 0.0f, 100.0f);
}

float ProgressReport::Percent(KitString* status)
{
    Guard guard(*this);
    if (status)
        *status = status_;
    return PercentUnlocked();
}

bool ProgressReport::Notify()
{
    if (!callback_)
        return true;
    return callback_(userData_, PercentUnlocked(), status_.ConstChars());
}

} // namespace kit
