// An ordered list of (text, 64-bit value) items that owns its items, used for enum labels and
// kind names. Its one-text form puts "~" between the items (Join, Split).
// KitStringPtrArray is an array of owned strings.
#pragma once

#include "foundation/KitArray.h"
#include "foundation/KitString.h"

#include <cstdint>

namespace kit
{

struct KitStringListItem
{
    KitString text;
    int64_t value = 0;

    // An item in a KitMalloc block (released with KitDelete); null when memory runs out.
    static KitStringListItem* Make(const char* text, int64_t value);
};

class KitStringList
{
public:
    KitStringList() = default;
    KitStringList(const KitStringList& other) { CopyFrom(other); }
    KitStringList& operator=(const KitStringList& other) { return Assign(other); }
    virtual ~KitStringList();

    // False for an index outside [0, count).
    virtual bool SetTextAt(int index, const char* text);
    // Inserts a copy of the text with the value at min(index, count); the index used, or -1
    // for a negative index or when memory runs out.
    virtual int InsertAt(int index, const char* text, int64_t value);
    // Removes and frees the item at an index in [0, count); other indexes remove nothing.
    virtual void RemoveAt(int index);
    virtual void Clear();
    // Appends the item texts to text, "~" between two items.
    virtual void Join(KitString& text) const;
    // Replaces the items by the "~"-separated segments of text (values 0): every separator ends a
    // segment, empty or not; the segment after the last separator counts only when not empty.
    // Returns the index of the last insertion, 0 when nothing was inserted.
    virtual int Split(const char* text);

    // Clear, then a copy of each of the other's items at the end.
    void CopyFrom(const KitStringList& other);
    // CopyFrom unless other is this list.
    KitStringList& Assign(const KitStringList& other);

    int Count() const { return items_.Count(); }
    int Append(const char* text, int64_t value = 0) { return InsertAt(Count(), text, value); }
    // The first item whose text equals text byte for byte; -1 when none.
    int IndexOf(const char* text) const;
    int IndexOfValue(int64_t value) const;
    // The value of the item of a text; 0 when none.
    int64_t ValueOf(const char* text) const;
    bool RemoveText(const char* text);
    // Null past the end.
    const char* TextAt(int index) const;
    // The index must be valid.
    int64_t ValueAt(int index) const { return items_[index]->value; }
    void SetValueAt(int index, int64_t value) { items_[index]->value = value; }
    // The index of the item, -1 when it is not in this list.
    int IndexOfItem(const KitStringListItem* item) const;
    // Removes the item through RemoveAt; false when it is not in this list.
    bool RemoveItem(const KitStringListItem* item);

    // Sorts the items by text ignoring ASCII case; equal texts keep their order.
    void SortNoCase();
    // Binary searches over items already sorted, by unsigned bytes or ignoring ASCII case: the
    // slot of a found item, or null.
    KitStringListItem* const* FindSorted(const char* text) const;
    KitStringListItem* const* FindSortedNoCase(const char* text) const;

private:
    PointerArray<KitStringListItem> items_;
};

class KitStringPtrArray
{
public:
    KitStringPtrArray() = default;
    KitStringPtrArray(const KitStringPtrArray&) = delete;
    KitStringPtrArray& operator=(const KitStringPtrArray&) = delete;
    ~KitStringPtrArray() { Clear(); }

    int Count() const { return strings_.Count(); }
    // May be null when a null was stored; the index must be valid.
    KitString* At(int index) const { return strings_[index]; }
    // Appends a copy of text; its index, or -1 when memory runs out.
    int Append(const char* text);
    // Deletes the string at an index (a null one is skipped); the later ones move down.
    void RemoveAt(int index);
    // Deletes every string and releases the array.
    void Clear();
    void ClearCopy() { Clear(); }

private:
    PointerArray<KitString> strings_;
};

} // namespace kit
