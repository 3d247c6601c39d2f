#include "foundation/UserNotificationEntry.h"

#include "foundation/KitMemory.h"

namespace kit
{

UserNotificationEntry::UserNotificationEntry(int level, const char* title, const char* description)
    : mLevel(level), mTitle(title), mDescription(description)
{
}

UserNotificationEntry::UserNotificationEntry(const UserNotificationEntry& other,
                                             bool withoutDetails)
    : mSilent(other.mSilent), mLevel(other.mLevel), mTitle(other.mTitle),
      mDescription(other.mDescription)
{
    if (withoutDetails)
        return;
    for (const KitString* detail : other.mDetails)
        AddDetail(*detail);
}

UserNotificationEntry::~UserNotificationEntry()
{
    mDetails.DeleteAllAndFree();
}

const KitString* UserNotificationEntry::DetailAt(int index) const
{
    return index >= 0 && index < mDetails.Count() ? mDetails[index] : nullptr;
}

int UserNotificationEntry::AddDetail(const char* text)
{
    if (!text || !*text || mDetailIndex.Find(text))
        return -1;
    KitString* detail = KitNew<KitString>(text);
    if (!detail)
        return -1;
    int index = mDetails.Append(detail);
    if (index < 0)
    {
        KitDelete(detail);
        return -1;
    }
    mDetailIndex.Put(text, index);
    return index;
}

int UserNotificationLevelIndex(int level)
{
    if (level & UserNotificationEntry::kLevelError)
        return 0;
    if (level & UserNotificationEntry::kLevelWarning)
        return 1;
    if (level & UserNotificationEntry::kLevelInfo)
        return 2;
    return 0;
}

const char* UserNotificationLevelText(int level)
{
    static const char* const kTexts[] = {"ERROR  ", "WARNING", "INFO   "};
    return kTexts[UserNotificationLevelIndex(level)];
}

} // namespace kit
