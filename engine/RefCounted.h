#pragma once
// Base of every reference-counted engine object. Strong references (SharedPtr) own the
// object; weak references (WeakPtr) share a small count block that outlives the object, so
// they can tell when it is gone. Objects start with no references and are deleted when the
// last strong reference goes.

namespace Urho3D
{

struct RefCount
{
    int refs = 0;
    int weakRefs = 0; // weak references, plus one held by the object while it lives
    bool expired = false;
};

class RefCounted
{
public:
    RefCounted();
    virtual ~RefCounted();
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;

    void AddRef();
    void ReleaseRef();
    int Refs() const { return refCount_->refs; }
    int WeakRefs() const { return refCount_->weakRefs - 1; }
    RefCount* RefCountPtr() { return refCount_; }

private:
    RefCount* refCount_;
};

} // namespace Urho3D
