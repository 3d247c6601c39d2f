/*
 * Builds a view by copying from a log at construction, so later changes to the log do not reach
 * it. Entries are kept when their level shares a bit with the mask and they are not silent. In
 * record mode each record becomes a fresh entry holding at most its one detail. First, Next and
 * Previous move a single cursor over the copies.
 */
#include "foundation/UserNotificationView.h"

#include "foundation/KitMemory.h"
#include "foundation/UserNotification.h"

namespace kit
{

UserNotificationView::UserNotificationView(const UserNotification& log, int levelMask, int kind,
                                           bool withoutDetails)
    : levelMask_(levelMask), withoutDetails_(withoutDetails), kind_(kind)
{
    Fill(log);
}

UserNotificationView::~UserNotificationView()
{
    entries_.DeleteAllAndFree();
}

void UserNotificationView::Fill(const UserNotification& log)
{
    auto keep = [this](UserNotificationEntry* copy)
    {
        // A null copy is skipped, and a copy that cannot be appended is deleted, so the view owns
        // only what it holds.
        if (copy && entries_.Append(copy) < 0)
            KitDelete(copy);
    };
    if (kind_ == kEntries)
    {
        // A closed log reports -1 entries, which leaves the view empty.
        for (int i = 0; i < log.EntryCount(); ++i)
        {
            const UserNotificationEntry* entry = log.EntryAt(i);
            if ((entry->Level() & levelMask_) && !entry->IsSilent())
                keep(KitNew<UserNotificationEntry>(*entry, withoutDetails_));
        }
    }
    else if (kind_ == kReferences)
    {
        for (int i = 0; i < log.ReferenceCount(); ++i)
        {
            UserNotificationEntry* entry;
            // A closed log gives a null entry here, which is skipped.
            int detailIndex = log.ReferenceAt(i, entry);
            if (!entry || !(entry->Level() & levelMask_) || entry->IsSilent())
                continue;
            auto* copy =
                KitNew<UserNotificationEntry>(entry->Level(), entry->Title(), entry->Description());
            if (!copy)
                continue;
            copy->SetSilent(false);
            // A record without a detail has index -1, DetailAt returns null, and the copy keeps no
            // details.
            if (const KitString* detail = entry->DetailAt(detailIndex))
                copy->AddDetail(*detail);
            keep(copy);
        }
    }
}

const UserNotificationEntry* UserNotificationView::First()
{
    if (entries_.IsEmpty())
        return nullptr;
    cursor_ = 0;
    return entries_[0];
}

const UserNotificationEntry* UserNotificationView::Next()
{
    if (cursor_ == -1 || entries_.IsEmpty() || cursor_ >= entries_.Count())
        return nullptr;
    // From the last entry the cursor moves to Count and null is returned; a later Previous from
    // there returns the last entry again.
    ++cursor_;
    return cursor_ < entries_.Count() ? entries_[cursor_] : nullptr;
}

const UserNotificationEntry* UserNotificationView::Previous()
{
    if (cursor_ == -1 || entries_.IsEmpty())
        return nullptr;
    // Stepping back from index 0 sets the cursor to -1, which makes Next and Previous return null
    // until First.
    --cursor_;
    return cursor_ >= 0 ? entries_[cursor_] : nullptr;
}

} // namespace kit
