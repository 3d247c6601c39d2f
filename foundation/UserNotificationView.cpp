#include "foundation/UserNotificationView.h"

#include "foundation/KitMemory.h"
#include "foundation/UserNotification.h"

namespace kit
{

UserNotificationView::UserNotificationView(const UserNotification& log, int levelMask, int kind,
                                           bool withoutDetails)
    : mLevelMask(levelMask), mWithoutDetails(withoutDetails), mKind(kind)
{
    Fill(log);
}

UserNotificationView::~UserNotificationView()
{
    mEntries.DeleteAllAndFree();
}

void UserNotificationView::Fill(const UserNotification& log)
{
    auto keep = [this](UserNotificationEntry* copy)
    {
        if (copy && mEntries.Append(copy) < 0)
            KitDelete(copy);
    };
    if (mKind == kEntries)
    {
        for (int i = 0; i < log.EntryCount(); ++i)
        {
            const UserNotificationEntry* entry = log.EntryAt(i);
            if ((entry->Level() & mLevelMask) && !entry->IsSilent())
                keep(KitNew<UserNotificationEntry>(*entry, mWithoutDetails));
        }
    }
    else if (mKind == kReferences)
    {
        for (int i = 0; i < log.ReferenceCount(); ++i)
        {
            UserNotificationEntry* entry;
            int detailIndex = log.ReferenceAt(i, entry);
            if (!entry || !(entry->Level() & mLevelMask) || entry->IsSilent())
                continue;
            auto* copy =
                KitNew<UserNotificationEntry>(entry->Level(), entry->Title(), entry->Description());
            if (!copy)
                continue;
            copy->SetSilent(false);
            if (const KitString* detail = entry->DetailAt(detailIndex))
                copy->AddDetail(*detail);
            keep(copy);
        }
    }
}

const UserNotificationEntry* UserNotificationView::First()
{
    if (mEntries.IsEmpty())
        return nullptr;
    mCursor = 0;
    return mEntries[0];
}

const UserNotificationEntry* UserNotificationView::Next()
{
    if (mCursor == -1 || mEntries.IsEmpty() || mCursor >= mEntries.Count())
        return nullptr;
    ++mCursor;
    return mCursor < mEntries.Count() ? mEntries[mCursor] : nullptr;
}

const UserNotificationEntry* UserNotificationView::Previous()
{
    if (mCursor == -1 || mEntries.IsEmpty())
        return nullptr;
    --mCursor;
    return mCursor >= 0 ? mEntries[mCursor] : nullptr;
}

} // namespace kit
