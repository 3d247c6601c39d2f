/*
 * SharedPtr holds one strong reference on its object for as long as it points at it. Its copies
 * and assignments build a temporary and then Swap, so the new target gains its reference before
 * the old one is released. WeakPtr keeps the object's RefCount block alive through the weak count
 * and checks the expired flag on every access. The block is deleted by whichever lets go last: the
 * object or the last WeakPtr. Lock turns a weak pointer back into a strong one, or into null.
 */
#pragma once
// Strong and weak smart pointers to RefCounted objects. A SharedPtr adds a reference and
// releases it when it lets go; a WeakPtr reads back null once the object is deleted.

#include "engine/RefCounted.h"

#include <cstddef>
#include <functional>
#include <utility>

namespace Urho3D
{

template <class T> class SharedPtr
{
public:
    SharedPtr() = default;
    SharedPtr(std::nullptr_t) {}
    // Adds a reference, so the first SharedPtr to a new object takes its count from 0 to 1, and
    // the object is deleted when the last one lets go.
    SharedPtr(T* ptr) : ptr_(ptr) { AddRef(); }
    SharedPtr(const SharedPtr& rhs) : ptr_(rhs.ptr_) { AddRef(); }
    SharedPtr(SharedPtr&& rhs) noexcept : ptr_(std::exchange(rhs.ptr_, nullptr)) {}
    template <class U> SharedPtr(const SharedPtr<U>& rhs) : ptr_(rhs.Get()) { AddRef(); }
    ~SharedPtr() { ReleaseRef(); }

    // The copy adds a reference to the new target before the temporary's destructor releases the
    // old one, so assigning a pointer to the same object cannot drop its count to zero on the way.
    SharedPtr& operator=(const SharedPtr& rhs)
    {
        SharedPtr copy(rhs);
        Swap(copy);
        return *this;
    }
    SharedPtr& operator=(SharedPtr&& rhs) noexcept
    {
        // Self-move is harmless: rhs is emptied into the temporary, swapped back in, and the
        // temporary then holds null.
        SharedPtr moved(std::move(rhs));
        Swap(moved);
        return *this;
    }
    SharedPtr& operator=(T* ptr)
    {
        SharedPtr copy(ptr);
        Swap(copy);
        return *this;
    }

    void Reset()
    {
        ReleaseRef();
        ptr_ = nullptr;
    }
    void Swap(SharedPtr& rhs) noexcept { std::swap(ptr_, rhs.ptr_); }

    T* Get() const { return ptr_; }
    T* operator->() const { return ptr_; }
    T& operator*() const { return *ptr_; }
    operator T*() const { return ptr_; }
    bool Null() const { return ptr_ == nullptr; }
    bool NotNull() const { return ptr_ != nullptr; }
    int Refs() const { return ptr_ ? ptr_->Refs() : 0; }

private:
    void AddRef()
    {
        if (ptr_)
            ptr_->AddRef();
    }
    void ReleaseRef()
    {
        if (ptr_)
            ptr_->ReleaseRef();
    }

    T* ptr_ = nullptr;
};

template <class T> class WeakPtr
{
public:
    WeakPtr() = default;
    WeakPtr(T* ptr) { Assign(ptr); }
    WeakPtr(const SharedPtr<T>& ptr) { Assign(ptr.Get()); }
    WeakPtr(const WeakPtr& rhs) { Assign(rhs.Get()); }
    ~WeakPtr() { Release(); }

    WeakPtr& operator=(const WeakPtr& rhs)
    {
        if (this != &rhs)
        {
            // Reading rhs first copies an expired pointer as empty; releasing before assigning
            // keeps the weak count balanced.
            T* target = rhs.Get();
            Release();
            Assign(target);
        }
        return *this;
    }
    WeakPtr& operator=(T* ptr)
    {
        Release();
        Assign(ptr);
        return *this;
    }

    // Null once the object is gone.
    T* Get() const { return refCount_ && !refCount_->expired ? ptr_ : nullptr; }
    SharedPtr<T> Lock() const { return SharedPtr<T>(Get()); }
    T* operator->() const { return Get(); }
    operator T*() const { return Get(); }
    bool Expired() const { return !refCount_ || refCount_->expired; }

private:
    // The object must still be alive here, because its count block is read through it; copies pass
    // Get(), which is null once the object has expired.
    void Assign(T* ptr)
    {
        ptr_ = ptr;
        refCount_ = ptr ? ptr->RefCountPtr() : nullptr;
        if (refCount_)
            ++refCount_->weakRefs;
    }
    void Release()
    {
        // The block goes only when no weak reference is left, which includes the one the object
        // holds until its destructor runs.
        if (refCount_ && --refCount_->weakRefs == 0)
            delete refCount_;
        ptr_ = nullptr;
        refCount_ = nullptr;
    }

    T* ptr_ = nullptr;
    RefCount* refCount_ = nullptr;
};

template <class T, class... Args> SharedPtr<T> MakeShared(Args&&... args)
{
    return SharedPtr<T>(new T(std::forward<Args>(args)...));
}

} // namespace Urho3D
