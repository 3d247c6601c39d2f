// One of the manager's lists of live objects, in the order they were tracked. Each object keeps
// its slot in the list, so taking any object out costs O(1): its slot becomes a hole, holes at
// either end are dropped at once, and the holes inside are closed by an occasional compaction
// (amortised O(1) per removal). Reading by index closes the holes first. An object is in at most
// one list; tracking one twice keeps both occurrences, and removals take the first, as a plain
// array would.
#pragma once

#include "foundation/KitArray.h"

#include <cstdint>

namespace kit
{

class FbxObject;

class TrackedObjectList
{
public:
    TrackedObjectList() = default;
    TrackedObjectList(const TrackedObjectList&) = delete;
    TrackedObjectList& operator=(const TrackedObjectList&) = delete;

    int Count() const { return items_.Count() - head_ - holes_; }
    bool IsEmpty() const { return Count() == 0; }
    // The first object; the list must not be empty.
    FbxObject* First() const { return items_[head_]; }
    // Null outside 0 to count - 1.
    FbxObject* At(int index);
    // Passes each object in order to take, which answers false to stop; false when it stopped.
    // Unlike reading by index, it leaves the holes, so it touches no object but those it passes.
    template <typename TakeFn> bool ForEach(TakeFn take) const
    {
        for (int i = head_; i < items_.Count(); ++i)
            if (items_[i] && !take(items_[i]))
                return false;
        return true;
    }

    // False when the list cannot grow.
    bool Append(FbxObject* object);
    // Takes out the first occurrence; false when the object is not in the list.
    bool Remove(FbxObject* object);
    // Removes the queued pointers (which may name destroyed objects) as the manager's deferred
    // removals do: the list is sorted by address first, and each queued pointer takes out at
    // most one entry. The queue is emptied.
    void RemoveQueued(KitArray<FbxObject*>& queue);

private:
    // Closes every hole, so that the objects lie at 0 to count - 1, and gives them their slots.
    void Compact();
    // The same without touching the objects.
    void CloseHoles();
    void DropHolesAtEnds();
    int SlotOf(const FbxObject* object) const;

    KitArray<FbxObject*> items_; // null: a hole
    int head_ = 0;               // the slots before it are free
    int holes_ = 0;              // the holes at or after head_
    bool duplicates_ = false;    // some object was tracked twice
};

} // namespace kit
