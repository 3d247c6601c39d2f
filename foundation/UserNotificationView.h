// A filtered copy of a user-notification log with a cursor: the raised entries (kind 0) or the
// raise records (kind 1, each as an entry with at most its one detail) whose level shares a bit
// with the mask. The view owns its copies; the cursor is -1 before the first step.
#pragma once

#include "foundation/KitArray.h"
#include "foundation/UserNotificationEntry.h"

namespace kit
{

class UserNotification;

class UserNotificationView
{
public:
    static constexpr int kEntries = 0;
    static constexpr int kReferences = 1;

    // withoutDetails drops the details of copied entries (kind 0).
    UserNotificationView(const UserNotification& log, int levelMask, int kind, bool withoutDetails);
    UserNotificationView(const UserNotificationView&) = delete;
    UserNotificationView& operator=(const UserNotificationView&) = delete;
    ~UserNotificationView();

    int Count() const { return entries_.Count(); }
    void Rewind() { cursor_ = -1; }
    // Null for an empty view.
    const UserNotificationEntry* First();
    // Null before First, for an empty view and when the cursor leaves the view.
    const UserNotificationEntry* Next();
    const UserNotificationEntry* Previous();

private:
    void Fill(const UserNotification& log);

    int cursor_ = -1;
    int levelMask_;
    bool withoutDetails_;
    int kind_;
    PointerArray<UserNotificationEntry> entries_;
};

} // namespace kit
