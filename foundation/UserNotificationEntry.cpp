/*
 * Implements the notification entry and maps level bits to a level label. Each entry keeps its
 * details in order, with a text-to-index map that rejects repeated texts.
 */
#include "foundation/UserNotificationEntry.h"

#include "foundation/KitMemory.h"

namespace kit
{

UserNotificationEntry::UserNotificationEntry(int level, const char* title, const char* description)
    : level_(level), title_(title), description_(description)
{
}

UserNotificationEntry::UserNotificationEntry(const UserNotificationEntry& other,
                                             bool withoutDetails)
    : silent_(other.silent_), level_(other.level_), title_(other.title_),
      description_(other.description_)
{
    if (withoutDetails)
        return;
    // Copying through AddDetail rebuilds the text-to-index map for the copy.
    for (const KitString* detail : other.details_)
        AddDetail(*detail);
}

UserNotificationEntry::~UserNotificationEntry()
{
    details_.DeleteAllAndFree();
}

const KitString* UserNotificationEntry::DetailAt(int index) const
{
    return index >= 0 && index < details_.Count() ? details_[index] : nullptr;
}

int UserNotificationEntry::AddDetail(const char* text)
{
    if (!text || !*text || detailIndex_.Find(text))
        return -1;
    KitString* detail = KitNew<KitString>(text);
    if (!detail)
        return -1;
    int index = details_.Append(detail);
    if (index < 0)
    {
        KitDelete(detail);
        return -1;
    }
    // The map is updated only after a successful append, so it never names a missing index.
    detailIndex_.Put(text, index);
    return index;
}

int UserNotificationLevelIndex(int level)
{
    // The bits are tested from error to info, so the lowest set bit wins; level 6, for example,
    // gives 1, WARNING.
    if (level & UserNotificationEntry::kLevelError)
        return 0;
    if (level & UserNotificationEntry::kLevelWarning)
        return 1;
    if (level & UserNotificationEntry::kLevelInfo)
        return 2;
    // Level 0, or only bits above 4, falls back to error.
    return 0;
}

const char* UserNotificationLevelText(int level)
{
    static const char* const kTexts[] = {"ERROR  ", "WARNING", "INFO   "};
    return kTexts[UserNotificationLevelIndex(level)];
}

} // namespace kit
