#include "objects/TrackedObjectList.h"

#include "objects/FbxObject.h"

#include <algorithm>
#include <functional>

namespace kit
{

namespace
{
// Holes and free slots are left alone below this many; above it, and once they outnumber the
// objects, a compaction pays for itself.
constexpr int kSlack = 32;
} // namespace

FbxObject* TrackedObjectList::At(int index)
{
    if (index < 0 || index >= Count())
        return nullptr;
    if (holes_ > 0)
        Compact();
    return items_[head_ + index];
}

bool TrackedObjectList::Append(FbxObject* object)
{
    const bool tracked = SlotOf(object) >= 0;
    const int slot = items_.Append(object);
    if (slot < 0)
        return false;
    // The slot names the first occurrence, the one a removal takes.
    if (tracked)
        duplicates_ = true;
    else
        object->trackedSlot_ = slot;
    return true;
}

bool TrackedObjectList::Remove(FbxObject* object)
{
    const int slot = SlotOf(object);
    if (slot < 0)
        return false;
    items_[slot] = nullptr;
    ++holes_;
    object->trackedSlot_ = -1;
    if (duplicates_)
        object->trackedSlot_ = SlotOf(object);
    DropHolesAtEnds();
    if ((holes_ > kSlack && holes_ > Count()) || (head_ > kSlack && head_ > Count()))
        Compact();
    return true;
}

void TrackedObjectList::RemoveQueued(KitArray<FbxObject*>& queue)
{
    // The queued objects are destroyed already: until they are out, no entry is dereferenced.
    CloseHoles();
    std::less<FbxObject*> before;
    std::sort(items_.begin(), items_.end(), before);
    std::sort(queue.begin(), queue.end(), before);
    if (!queue.IsEmpty())
    {
        // Each queued pointer clears one equal entry, searched forward from the entry after the
        // last one cleared; a pointer not found sends the search back to that entry.
        int position = 0;
        int lastCleared = 0;
        for (FbxObject* queued : queue)
        {
            int found = -1;
            for (int i = position; i < items_.Count() && !before(queued, items_[i]); ++i)
            {
                if (items_[i] == queued)
                {
                    found = i;
                    break;
                }
            }
            if (found < 0)
            {
                position = lastCleared;
                continue;
            }
            items_[found] = nullptr;
            ++holes_;
            lastCleared = found;
            position = found + 1;
        }
    }
    queue.Clear();
    Compact();
}

void TrackedObjectList::Compact()
{
    CloseHoles();
    // From the back, so that an object tracked twice ends with the slot of its first occurrence.
    for (int i = items_.Count() - 1; i >= 0; --i)
        items_[i]->trackedSlot_ = i;
}

void TrackedObjectList::CloseHoles()
{
    int kept = 0;
    for (int i = head_; i < items_.Count(); ++i)
        if (items_[i])
            items_[kept++] = items_[i];
    items_.RemoveRange(kept, items_.Count() - kept);
    head_ = 0;
    holes_ = 0;
}

void TrackedObjectList::DropHolesAtEnds()
{
    while (head_ < items_.Count() && !items_[head_])
    {
        ++head_;
        --holes_;
    }
    while (items_.Count() > head_ && !items_.Last())
    {
        items_.RemoveRange(items_.Count() - 1, 1);
        --holes_;
    }
    if (head_ == items_.Count())
    {
        items_.RemoveRange(0, items_.Count());
        head_ = 0;
    }
}

int TrackedObjectList::SlotOf(const FbxObject* object) const
{
    const int slot = object->trackedSlot_;
    if (slot >= head_ && slot < items_.Count() && items_[slot] == object)
        return slot;
    if (duplicates_)
        for (int i = head_; i < items_.Count(); ++i)
            if (items_[i] == object)
                return i;
    return -1;
}

} // namespace kit
