#include "foundation/KitStringList.h"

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
    mItems.DeleteAllAndFree();
}

bool KitStringList::SetTextAt(int index, const char* text)
{
    if (index < 0 || index >= mItems.Count())
        return false;
    mItems[index]->text = text;
    return true;
}

int KitStringList::InsertAt(int index, const char* text, int64_t value)
{
    if (index < 0)
        return -1;
    KitStringListItem* item = KitStringListItem::Make(text, value);
    if (!item)
        return -1;
    int position = mItems.InsertAt(index, item);
    if (position < 0)
        KitDelete(item);
    return position;
}

void KitStringList::RemoveAt(int index)
{
    if (index < 0 || index >= mItems.Count())
        return;
    KitDelete(mItems.TakeAt(index));
}

void KitStringList::Clear()
{
    mItems.DeleteAllAndFree();
}

void KitStringList::Join(KitString& text) const
{
    for (int i = 0; i < mItems.Count(); ++i)
    {
        if (i > 0)
            text += '~';
        text += mItems[i]->text;
    }
}

int KitStringList::Split(const char* text)
{
    // The text may be one of this list's own items, which Clear destroys.
    KitString source(text);
    Clear();
    int last = 0;
    const char* piece = source;
    for (const char* p = piece; *p; ++p)
        if (*p == '~')
        {
            KitString item(piece, size_t(p - piece));
            last = InsertAt(Count(), item, 0);
            piece = p + 1;
        }
    if (*piece)
        last = InsertAt(Count(), piece, 0);
    return last;
}

void KitStringList::CopyFrom(const KitStringList& other)
{
    Clear();
    for (int i = 0; i < other.mItems.Count(); ++i)
        InsertAt(Count(), other.mItems[i]->text, other.mItems[i]->value);
}

KitStringList& KitStringList::Assign(const KitStringList& other)
{
    if (this != &other)
        CopyFrom(other);
    return *this;
}

int KitStringList::IndexOf(const char* text) const
{
    if (!text)
        return -1;
    for (int i = 0; i < mItems.Count(); ++i)
        if (std::strcmp(mItems[i]->text, text) == 0)
            return i;
    return -1;
}

int KitStringList::IndexOfValue(int64_t value) const
{
    for (int i = 0; i < mItems.Count(); ++i)
        if (mItems[i]->value == value)
            return i;
    return -1;
}

int64_t KitStringList::ValueOf(const char* text) const
{
    int index = IndexOf(text);
    return index < 0 ? 0 : mItems[index]->value;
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
    if (index < 0 || index >= mItems.Count())
        return nullptr;
    return mItems[index]->text;
}

int KitStringPtrArray::Append(const char* text)
{
    KitString* copy = KitNew<KitString>(text);
    if (!copy)
        return -1;
    int index = mStrings.Append(copy);
    if (index < 0)
        KitDelete(copy);
    return index;
}

void KitStringPtrArray::RemoveAt(int index)
{
    if (index < 0 || index >= mStrings.Count())
        return;
    KitDelete(mStrings.TakeAt(index));
}

void KitStringPtrArray::Clear()
{
    mStrings.DeleteAllAndFree();
}

} // namespace kit
