// The kit's log of problems met while reading or checking a scene, written for a person.
// Notification kinds are registered under small ids; reporting code raises a kind with detail
// texts, and each raised kind is written as one line "[LEVEL] title - description details",
// appended to the log text and sent as a log message to the owner's listener list, which
// includes the log's own file listener when a log file name was given. The log is closed
// until Init and after Close; closed, every query gives its neutral value. Derived logs receive
// the selected entries through Output.
#pragma once

#include "foundation/KitArray.h"
#include "foundation/KitMap.h"
#include "foundation/KitString.h"
#include "foundation/UserNotificationEntry.h"

namespace kit
{

class LogFileListener;
class LogListenerList;
class LogListenerSource;
class UserNotificationView;

class UserNotification
{
public:
    // The owner gives the listener list on request; it may be null. The log file name is taken
    // relative to DefaultFolder and must stay inside it.
    UserNotification(LogListenerSource* owner, const char* logFileName, const char* description);
    UserNotification(const UserNotification&) = delete;
    UserNotification& operator=(const UserNotification&) = delete;
    virtual ~UserNotification();

    // Opens the log: the log file and its first line (the description), then the fixed entries.
    void Init();
    void Close();
    bool IsOpen() const { return open_; }

    // Registers a silent entry under an id that is not registered yet; returns the id.
    int RegisterEntry(int id, const char* title, const char* description, int level);
    // Raises the entry of the id with a detail text; the index of the new raise record, or -1
    // for an unknown or negative id.
    int AppendDetail(int id, const char* text);
    int RaiseEntry(int id) { return AppendDetail(id, ""); }

    // -1 when the log is not open.
    int EntryCount() const;
    int ReferenceCount() const;
    UserNotificationEntry* EntryById(int id) const;
    UserNotificationEntry* EntryAt(int index) const;
    // The detail index of a raise record, with its entry; -2 out of range, 0 when not open.
    int ReferenceAt(int index, UserNotificationEntry*& entry) const;

    // Kind 0 selects entries, kind 1 raise records; index -1 selects all. The selection goes
    // to Output and, unless quiet, is written. False when not open or for a bad selection.
    bool Emit(int kind, int index, bool quiet);
    // Writes a selection without Output.
    void EmitEntries(int kind, int index);
    bool EmitById(int id, int kind, bool quiet);
    bool EmitAdHoc(const char* title, const char* description, int level, bool quiet);
    // The view's entries, results combined with OR; the view's cursor ends rewound.
    bool EmitView(UserNotificationView& view, bool quiet);
    // Writes the line of a raised entry with every detail (index -1) or one.
    void EmitEntry(const UserNotificationEntry* entry, int detailIndex);

    // The owner replaced its list (after moving the listeners over).
    void SetListenerList(LogListenerList* listeners) { listeners_ = listeners; }
    LogListenerList* ListenerList() const { return listeners_; }
    LogFileListener* FileListener() const { return fileListener_; }
    // Every line written while open, with nothing between lines; null when closed.
    const KitString* LogText() const { return logText_; }
    const KitString& LogFileName() const { return logFileName_; }
    const KitString& DescriptionText() const { return description_; }
    bool StoredCloseResult() const { return closeResult_; }

protected:
    // The folder of the log file; the kit's temporary folder.
    virtual void DefaultFolder(KitString& folder);
    virtual bool CloseResult() { return true; }
    virtual void OnOpened() {}
    virtual void OnClosing() {}
    virtual void OnReady() {}
    virtual bool Output(bool enabled, const UserNotificationEntry* entry, int detailIndex);
    virtual bool OutputReferences(bool enabled,
                                  const PointerArray<UserNotificationDetailRef>& references);
    virtual bool OutputEntries(bool enabled, const PointerArray<UserNotificationEntry>& entries);
    virtual void OnClose() {}

private:
    void RegisterFixedEntries();
    void OpenLogFile();
    void FreeEntries();
    // The raise record at an index when its detail can be written; null otherwise.
    const UserNotificationDetailRef* WritableReference(int index) const;

    LogListenerSource* owner_;
    KitString logFileName_;
    KitString* logText_ = nullptr;
    LogFileListener* fileListener_ = nullptr;
    LogListenerList* listeners_ = nullptr;
    bool open_ = false;
    KitString description_;
    bool closeResult_ = false;
    KitIntMap<UserNotificationEntry*> entryById_;
    PointerArray<UserNotificationEntry> entries_;
    PointerArray<UserNotificationDetailRef> references_;
};

} // namespace kit
