// One kind of user notification: a level (bit flags 1 error, 2 warning, 4 info), a title, a
// description and the distinct detail texts raised with it, in the order they came. An entry is
// silent until first raised; a silent entry is never written. Entries own their details.
#pragma once

#include "foundation/KitArray.h"
#include "foundation/KitString.h"
#include "foundation/KitStringMap.h"

namespace kit
{

class UserNotificationEntry
{
public:
    static constexpr int kLevelError = 1;
    static constexpr int kLevelWarning = 2;
    static constexpr int kLevelInfo = 4;

    // A silent entry without details.
    UserNotificationEntry(int level, const char* title, const char* description);
    // A copy of silence, level and texts, and of the details unless withoutDetails is set.
    UserNotificationEntry(const UserNotificationEntry& other, bool withoutDetails);
    UserNotificationEntry(const UserNotificationEntry&) = delete;
    UserNotificationEntry& operator=(const UserNotificationEntry&) = delete;
    ~UserNotificationEntry();

    int Level() const { return level_; }
    const KitString& Title() const { return title_; }
    const KitString& Description() const { return description_; }
    int DetailCount() const { return details_.Count(); }
    // Null outside [0, count).
    const KitString* DetailAt(int index) const;
    const PointerArray<KitString>& Details() const { return details_; }
    bool IsSilent() const { return silent_; }
    void SetSilent(bool silent) { silent_ = silent; }

    // Appends a copy of a non-empty text the entry does not hold yet and returns its index;
    // -1 for an empty or known text, or when memory runs out.
    int AddDetail(const char* text);

private:
    bool silent_ = true;
    int level_;
    KitString title_;
    KitString description_;
    PointerArray<KitString> details_;
    // Detail text to index, so that a raise costs no pass over the details.
    KitStringMap<int> detailIndex_;
};

// One raise of an entry: the entry and the index of the detail it added, -1 for none.
struct UserNotificationDetailRef
{
    UserNotificationEntry* entry;
    int detailIndex;
};

// 0 (error) when bit 1 is set or no bit is; else 1 (warning) for bit 2; else 2 (info).
int UserNotificationLevelIndex(int level);
// "ERROR  ", "WARNING" or "INFO   ", by UserNotificationLevelIndex.
const char* UserNotificationLevelText(int level);

} // namespace kit
