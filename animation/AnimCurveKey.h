// Stand-alone keys as the curve interface takes and gives them. AnimCurveHooks are the three
// process-wide functions through which animation code makes and drops such keys (AnimKeyRecord);
// they hold the key record's own functions until replaced (a null function is not taken).
// AnimCurveKey is a handle that owns one key with its time and drops it through the destroy hook.
#pragma once

#include "animation/AnimKeyData.h"
#include "foundation/TimeValue.h"
#include "objects/AnimKeyRecord.h"

namespace kit
{

namespace AnimCurveHooks
{
using CreateFunction = AnimKeyRecord* (*)();
using CloneFunction = AnimKeyRecord* (*)(const AnimKeyRecord* key);
using DestroyFunction = void (*)(AnimKeyRecord* key);

void SetCreate(CreateFunction create);
// The clone hook: kept, though nothing in the kit copies keys through it.
void SetAuxiliary(CloneFunction clone);
void SetDestroy(DestroyFunction destroy);

// A new default key; null when memory runs out.
AnimKeyRecord* CreateKey();
AnimKeyRecord* CloneKey(const AnimKeyRecord* key);
// Null does nothing.
void DestroyKey(AnimKeyRecord* key);
} // namespace AnimCurveHooks

class AnimCurveKey
{
public:
    AnimCurveKey() = default;
    // Takes the key over.
    AnimCurveKey(TimeValue time, AnimKeyRecord* key) : time_(time), key_(key) {}
    // A default key at time 0, made through the create hook.
    static AnimCurveKey MakeDefault()
    {
        return AnimCurveKey(TimeValue(), AnimCurveHooks::CreateKey());
    }

    AnimCurveKey(AnimCurveKey&& other) noexcept : time_(other.time_), key_(other.key_)
    {
        other.key_ = nullptr;
    }
    AnimCurveKey& operator=(AnimCurveKey&& other) noexcept;
    AnimCurveKey(const AnimCurveKey&) = delete;
    AnimCurveKey& operator=(const AnimCurveKey&) = delete;
    ~AnimCurveKey() { AnimCurveHooks::DestroyKey(key_); }

    TimeValue Time() const { return time_; }
    void SetTime(TimeValue time) { time_ = time; }
    // Null for an empty handle.
    AnimKeyRecord* Key() const { return key_; }

private:
    TimeValue time_;
    AnimKeyRecord* key_ = nullptr;
};

// The key as the storage takes it: the given time with the record's value, flags and words.
AnimKeyData KeyDataOfRecord(TimeValue time, const AnimKeyRecord& key);
// The record takes a stored key whole (time included).
void AssignKeyData(AnimKeyRecord& key, const AnimKeyData& data);

} // namespace kit
