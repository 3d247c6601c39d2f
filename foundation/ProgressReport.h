#pragma once
// The progress of an import, told to an optional listener each time it has grown by more
// than the threshold (a fraction of the total, 1% at first); a listener that answers false
// cancels the report until Restart. Without a listener the report takes its spin lock, so
// that several threads may add progress; with one it belongs to the thread that drives it.

#include "foundation/KitString.h"
#include "foundation/SpinLock.h"

namespace kit
{

// Given the listener's user data, the percentage (0 to 100) and the status text; false stops.
using ProgressCallback = bool (*)(void* userData, float percent, const char* status);

class ProgressReport
{
public:
    ProgressReport() = default;
    ProgressReport(const ProgressReport&) = delete;
    ProgressReport& operator=(const ProgressReport&) = delete;

    void SetListener(ProgressCallback callback, void* userData);
    // A total that is not positive becomes 0, which reports 100%.
    void SetRange(float total);
    // Percentage of the total, clamped to 0..100, that must pass between notifications.
    void SetThreshold(float percent);
    // Adds step (current kept within 0..total) and stores the text; ignored when cancelled.
    void Update(float step, const char* text);
    void Restart();
    // Completes the report and notifies even when cancelled or below the threshold.
    bool Finish(const char* text);
    // current / total x 100 within 0..100; copies the status text when given a place.
    float Percent(KitString* status = nullptr);
    float PercentUnlocked() const;
    // True without a listener; else the listener's answer.
    bool Notify();
    void Cancel() { cancelled_ = true; }
    bool IsCancelled() const { return cancelled_; }

private:
    class Guard;

    SpinLock lock_;
    float current_ = 0.0f;
    float lastReported_ = 0.0f;
    float total_ = 100.0f;
    float threshold_ = 0.01f;
    KitString status_;
    ProgressCallback callback_ = nullptr;
    void* userData_ = nullptr;
    bool cancelled_ = false;
};

} // namespace kit
