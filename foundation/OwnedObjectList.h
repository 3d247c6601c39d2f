// An intrusive circular list of owned objects: each object holds an OwnedListLink, which
// unlinks itself when the object is destroyed. The list's delete operations destroy objects
// made by KitNew through their virtual destructor and release them with KitFree.
#pragma once

#include "foundation/KitMemory.h"

namespace kit
{

class OwnedListLink
{
public:
    OwnedListLink() = default;
    OwnedListLink(const OwnedListLink&) = delete;
    OwnedListLink& operator=(const OwnedListLink&) = delete;
    ~OwnedListLink() { Unlink(); }

    bool IsLinked() const { return next_ != nullptr; }
    // Leaves the list it is in; the link's pointers are cleared.
    void Unlink()
    {
        if (!next_)
            return;
        next_->previous_ = previous_;
        previous_->next_ = next_;
        next_ = previous_ = nullptr;
    }

private:
    template <class T> friend class OwnedObjectList;

    OwnedListLink* next_ = nullptr;
    OwnedListLink* previous_ = nullptr;
    void* object_ = nullptr;
};

template <class T> class OwnedObjectList
{
public:
    OwnedObjectList() { head_.next_ = head_.previous_ = &head_; }
    OwnedObjectList(const OwnedObjectList&) = delete;
    OwnedObjectList& operator=(const OwnedObjectList&) = delete;
    ~OwnedObjectList() { UnlinkAll(); }

    bool IsEmpty() const { return head_.next_ == &head_; }

    // Links an object's link at the end of the list, taking it out of any list first.
    void Append(OwnedListLink& link, T* object)
    {
        link.Unlink();
        link.object_ = object;
        link.previous_ = head_.previous_;
        link.next_ = &head_;
        head_.previous_->next_ = &link;
        head_.previous_ = &link;
    }

    // The first object; null when the list is empty.
    T* FirstObject() const { return IsEmpty() ? nullptr : static_cast<T*>(head_.next_->object_); }

    // Calls fn with each object, first to last; fn must not add or remove objects of this list.
    template <class Fn> void ForEach(Fn&& fn) const
    {
        for (const OwnedListLink* link = head_.next_; link != &head_; link = link->next_)
            fn(static_cast<T*>(link->object_));
    }

    // Destroys every object, first to last, then clears the head.
    void DeleteAll()
    {
        while (!IsEmpty())
        {
            OwnedListLink* first = head_.next_;
            T* object = static_cast<T*>(first->object_);
            first->Unlink(); // in case the object's destructor does not hold this link
            KitDelete(object);
        }
        UnlinkAll();
    }

    // Destroys the given object when it is in the list.
    void DeleteOne(T* object)
    {
        for (OwnedListLink* link = head_.next_; link != &head_; link = link->next_)
            if (link->object_ == object)
            {
                link->Unlink();
                KitDelete(object);
                return;
            }
    }

    // Unlinks every object without destroying it.
    void UnlinkAll()
    {
        while (!IsEmpty())
            head_.next_->Unlink();
        head_.next_ = head_.previous_ = &head_;
    }

private:
    OwnedListLink head_;
};

} // namespace kit
