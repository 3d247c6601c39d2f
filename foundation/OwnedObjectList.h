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

    bool IsLinked() const { return mNext != nullptr; }
    // Leaves the list it is in; the link's pointers are cleared.
    void Unlink()
    {
        if (!mNext)
            return;
        mNext->mPrevious = mPrevious;
        mPrevious->mNext = mNext;
        mNext = mPrevious = nullptr;
    }

private:
    template <class T> friend class OwnedObjectList;

    OwnedListLink* mNext = nullptr;
    OwnedListLink* mPrevious = nullptr;
    void* mObject = nullptr;
};

template <class T> class OwnedObjectList
{
public:
    OwnedObjectList() { mHead.mNext = mHead.mPrevious = &mHead; }
    OwnedObjectList(const OwnedObjectList&) = delete;
    OwnedObjectList& operator=(const OwnedObjectList&) = delete;
    ~OwnedObjectList() { UnlinkAll(); }

    bool IsEmpty() const { return mHead.mNext == &mHead; }

    // Links an object's link at the end of the list, taking it out of any list first.
    void Append(OwnedListLink& link, T* object)
    {
        link.Unlink();
        link.mObject = object;
        link.mPrevious = mHead.mPrevious;
        link.mNext = &mHead;
        mHead.mPrevious->mNext = &link;
        mHead.mPrevious = &link;
    }

    // The first object; null when the list is empty.
    T* FirstObject() const { return IsEmpty() ? nullptr : static_cast<T*>(mHead.mNext->mObject); }

    // Calls fn with each object, first to last; fn must not add or remove objects of this list.
    template <class Fn> void ForEach(Fn&& fn) const
    {
        for (const OwnedListLink* link = mHead.mNext; link != &mHead; link = link->mNext)
            fn(static_cast<T*>(link->mObject));
    }

    // Destroys every object, first to last, then clears the head.
    void DeleteAll()
    {
        while (!IsEmpty())
        {
            OwnedListLink* first = mHead.mNext;
            T* object = static_cast<T*>(first->mObject);
            first->Unlink(); // in case the object's destructor does not hold this link
            KitDelete(object);
        }
        UnlinkAll();
    }

    // Destroys the given object when it is in the list.
    void DeleteOne(T* object)
    {
        for (OwnedListLink* link = mHead.mNext; link != &mHead; link = link->mNext)
            if (link->mObject == object)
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
            mHead.mNext->Unlink();
        mHead.mNext = mHead.mPrevious = &mHead;
    }

private:
    OwnedListLink mHead;
};

} // namespace kit
