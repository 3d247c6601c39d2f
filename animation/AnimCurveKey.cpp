/*
 * Carries out the key hooks and the handle's move assignment. The setters leave a hook as it was
 * when given null, so creating, cloning and destroying call straight through the stored pointer.
 * Only DestroyKey screens its argument.
 */
#include "animation/AnimCurveKey.h"

namespace kit
{

namespace
{
// The key record's own functions from the start, so that no key is ever made without a way to
// drop it.
AnimCurveHooks::CreateFunction gCreate = &AnimKeyRecord::MakeDefault;
AnimCurveHooks::CloneFunction gClone = &AnimKeyRecord::MakeCopy;
AnimCurveHooks::DestroyFunction gDestroy = &AnimKeyRecord::DestroyRecord;
} // namespace

namespace AnimCurveHooks
{

void SetCreate(CreateFunction create)
{
    if (create)
        gCreate = create;
}

void SetAuxiliary(CloneFunction clone)
{
    if (clone)
        gClone = clone;
}

void SetDestroy(DestroyFunction destroy)
{
    if (destroy)
        gDestroy = destroy;
}

AnimKeyRecord* CreateKey()
{
    return gCreate();
}

AnimKeyRecord* CloneKey(const AnimKeyRecord* key)
{
    return gClone(key);
}

void DestroyKey(AnimKeyRecord* key)
{
    if (key)
        gDestroy(key);
}

} // namespace AnimCurveHooks

AnimCurveKey& AnimCurveKey::operator=(AnimCurveKey&& other) noexcept
{
    // Without this check, moving a handle onto itself would destroy the key it then goes on to
    // keep.
    if (this != &other)
    {
        AnimCurveHooks::DestroyKey(key_);
        time_ = other.time_;
        key_ = other.key_;
        // The source is left empty, so its destructor passes null to DestroyKey and drops nothing.
        other.key_ = nullptr;
    }
    return *this;
}

AnimKeyData KeyDataOfRecord(TimeValue time, const AnimKeyRecord& key)
{
    return AnimKeyData{time, key.Value(), key.Flags(), key.Data()};
}

void AssignKeyData(AnimKeyRecord& key, const AnimKeyData& data)
{
    key.AssignContents(data.time, data.value, data.flags, data.data);
}

} // namespace kit
