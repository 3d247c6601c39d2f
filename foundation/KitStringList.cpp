/*
 * Keeps an ordered list of owned (text, value) items, plus an array of owned string copies.
 * InsertAt is the one place that creates list items, and RemoveAt and Clear are the places that
 * free them. Split and CopyFrom rebuild the list by clearing it and then appending one item at a
 * time. FindSortedNoCase needs the order that SortNoCase leaves. FindSorted needs items already
 * ordered by unsigned bytes, which no method here produces.
 */
#include "foundation/KitStringList.h"

#include "foundation/SortedStringMap.h"

#include <algorithm>
#include <cstring>

namespace kit
{

KitStringListItem* KitStringListItem::Make(const char* text, int64_t value)
{
    KitStringListItem* item = KitNew<KitStringListItem>();
    if (!item)
        return nullptr;
    item->text = text;
    item->value = value;
    return item;
}

KitStringList::~KitStringList()
{
    items_.DeleteAllAndFree();
}

bool KitStringList::SetTextAt(int index, const char* text)
{
    if (index < 0 || index >= items_.Count())
        return false;
    items_[index]->text = text;
    return true;
}

int KitStringList::InsertAt(int index, const char* text, int64_t value)
{
    if (index < 0)
        return -1;
    KitStringListItem* item = KitStringListItem::Make(text, value);
    if (!item)
        return -1;
    // A negative result means the array did not take the item, so nothing else owns it and it is
    // freed here.
    int position = items_.InsertAt(index, item);
    if (position < 0)
        KitDelete(item);
    return position;
}

void KitStringList::RemoveAt(int index)
{
    if (index < 0 || index >= items_.Count())
        return;
    KitDelete(items_.TakeAt(index));
}

void KitStringList::Clear()
{
    items_.DeleteAllAndFree();
}

void KitStringList::Join(KitString& text) const
{
    for (int i = 0; i < items_.Count(); ++i)
    {
        // The separator goes only between items, and the texts are appended to whatever text
        // already holds: ["a", "b"] adds "a~b", and an empty list adds nothing.
        if (i > 0)
            text += '~';
        text += items_[i]->text;
    }
}

int KitStringList::Split(const char* text)
{
    // The text may be one of this list's own items, which Clear destroys.
    KitString source(text);
    Clear();
    // Stays 0 when no segment is inserted, and holds -1 if the last insertion failed.
    int last = 0;
    const char* segment = source;
    // Trace for "a~~b~": "a" goes in at 0 and "" at 1 from the first two separators, "b" goes in
    // at 2 from the third, and the empty tail adds nothing, so the result is 2.
    for (const char* p = segment; *p; ++p)
        if (*p == '~')
        {
            KitString item(segment, size_t(p - segment));
            last = InsertAt(Count(), item, 0);
            segment = p + 1;
        }
    if (*segment)
        last = InsertAt(Count(), segment, 0);
    return last;
}

void KitStringList::CopyFrom(const KitStringList& other)
{
    Clear();
    for (int i = 0; i < other.items_.Count(); ++i)
        InsertAt(Count(), other.items_[i]->text, other.items_[i]->value);
}

KitStringList& KitStringList::Assign(const KitStringList& other)
{
    // CopyFrom with this list as other would clear the source first and leave the list empty.
    if (this != &other)
        CopyFrom(other);
    return *this;
}

int KitStringList::IndexOf(const char* text) const
{
    if (!text)
        return -1;
    for (int i = 0; i < items_.Count(); ++i)
        if (std::strcmp(items_[i]->text, text) == 0)
            return i;
    return -1;
}

int KitStringList::IndexOfValue(int64_t value) const
{
    for (int i = 0; i < items_.Count(); ++i)
        if (items_[i]->value == value)
            return i;
    return -1;
}

int64_t KitStringList::ValueOf(const char* text) const
{
    int index = IndexOf(text);
    // A missing text and an item whose value is 0 both give 0; IndexOf tells them apart.
    return index < 0 ? 0 : items_[index]->value;
}

bool KitStringList::RemoveText(const char* text)
{
    int index = IndexOf(text);
    if (index < 0)
        return false;
    RemoveAt(index);
    return true;
}

const char* KitStringList::TextAt(int index) const
{
    if (index < 0 || index >= items_.Count())
        return nullptr;
    return items_[index]->text;
}

int KitStringList::IndexOfItem(const KitStringListItem* item) const
{
    for (int i = 0; i < items_.Count(); ++i)
        if (items_[i] == item)
            return i;
    return -1;
}

bool KitStringList::RemoveItem(const KitStringListItem* item)
{
    int index = IndexOfItem(item);
    if (index < 0)
        return false;
    RemoveAt(index);
    return true;
}

void KitStringList::SortNoCase()
{
    // A stable sort keeps items with texts equal except for case in their inserted order.
    std::stable_sort(items_.begin(), items_.end(),
                     [](const KitStringListItem* a, const KitStringListItem* b)
                     { return SortedKeyCompare(a->text, b->text, false) < 0; });
}

namespace
{
KitStringListItem* const* FindInSorted(const PointerArray<KitStringListItem>& items,
                                       const char* text, bool caseSensitive)
{
    if (!text)
        return nullptr;
    // lower_bound gives the first slot not less than the key, which is only where the key would
    // go, so equality is checked next.
    auto place = std::lower_bound(items.begin(), items.end(), text,
                                  [caseSensitive](const KitStringListItem* item, const char* key)
                                  { return SortedKeyCompare(item->text, key, caseSensitive) < 0; });
    // Example: for items "a" and "c" and the key "b", place is "c", the compare is nonzero, and
    // the result is null.
    if (place == items.end() || SortedKeyCompare((*place)->text, text, caseSensitive) != 0)
        return nullptr;
    return place;
}
} // namespace

KitStringListItem* const* KitStringList::FindSorted(const char* text) const
{
    return FindInSorted(items_, text, true);
}

KitStringListItem* const* KitStringList::FindSortedNoCase(const char* text) const
{
    return FindInSorted(items_, text, false);
}

int KitStringPtrArray::Append(const char* text)
{
    KitString* copy = KitNew<KitString>(text);
    if (!copy)
        return -1;
    int index = strings_.Append(copy);
    // A failed append leaves the copy unowned, so it is deleted here.
    if (index < 0)
        KitDelete(copy);
    return index;
}

void KitStringPtrArray::RemoveAt(int index)
{
    if (index < 0 || index >= strings_.Count())
        return;
    KitDelete(strings_.TakeAt(index));
}

void KitStringPtrArray::Clear()
{
    strings_.DeleteAllAndFree();
}

} // namespace kit
