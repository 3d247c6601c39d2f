/*
 * The object holds one weak count on its block until it is destroyed and marks the block expired
 * then; it deletes itself when its strong count reaches zero.
 */
#include "engine/RefCounted.h"

#include <cassert>

namespace Urho3D
{

RefCounted::RefCounted() : refCount_(new RefCount)
{
    refCount_->weakRefs = 1;
}

RefCounted::~RefCounted()
{
    refCount_->expired = true;
    if (--refCount_->weakRefs == 0)
        delete refCount_;
}

void RefCounted::AddRef()
{
    ++refCount_->refs;
}

void RefCounted::ReleaseRef()
{
    assert(refCount_->refs > 0);
    if (--refCount_->refs == 0)
        delete this;
}

} // namespace Urho3D
