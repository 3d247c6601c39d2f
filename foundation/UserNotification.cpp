/*
 * Keeps a log of registered notification kinds, the raises of those kinds, and the text written
 * for them. Init clears any earlier state. When a file name was given, it also attaches a file
 * listener to the owner's listener list. It then registers the fixed kinds, all silent.
 * AppendDetail raises a kind by id and records the raise. The Emit family selects entries or raise
 * records and passes them to the virtual Output. Unless quiet, it writes each one through
 * EmitEntry, which appends a line to the log text and sends it to the listeners. Close runs the
 * hooks, frees all entries, detaches the file listener and stores CloseResult.
 */
#include "foundation/UserNotification.h"

#include "foundation/FbxLogMsg.h"
#include "foundation/KitMemory.h"
#include "foundation/KitPath.h"
#include "foundation/LogListener.h"
#include "foundation/LogListenerList.h"
#include "foundation/UserNotificationView.h"

#include <cstring>

namespace kit
{

namespace
{

// One row of the built-in kinds; level uses the entry's bit values, 1 for error and 2 for warning.
struct FixedEntry
{
    int id;
    const char* title;
    const char* description;
    int level;
};

// Registered in this order whenever a log opens; id 7 comes before id 6.
constexpr FixedEntry kFixedEntries[] = {
    {0, "BindPose - Invalid BindPose", "This object is not a BindPose.", 1},
    {1, "BindPose - Invalid Argument", "The pRoot pointer is NULL.", 1},
    {2, "BindPose - Incomplete BindPose [nodes parents]",
     "The following parent and/or ancestor node(s) is/are not part of the BindPose definition.", 2},
    {3, "BindPose - Incomplete BindPose [link nodes]",
     "The following Link node(s) is/are not part of the BindPose definition.", 2},
    {4, "BindPose - Incomplete BindPose [link nodes parents]",
     "The following parent and/or ancestor node of the Link(s) is/are not part of the BindPose "
     "definition.",
     2},
    {5, "BindPose - Mismatched Matrices",
     "The relative matrix of the following link(s) do not match the one stored in the BindPose "
     "definition.",
     2},
    {7, "Reading or writing file.",
     "While reading or writing a file the following notifications have been raised.", 2},
    {6, "Embed Media:",
     "The following texture(s) will not be embedded in your scene, as the plug-in cannot locate "
     "them:",
     2},
};

// "[LEVEL] title - description" and " detail" for every detail (index -1) or for one, built in
// one block so that long detail lists cost one pass.
KitString EntryLine(const UserNotificationEntry& entry, int detailIndex)
{
    // The fixed prefix of every line: level text, title and description, with their separators.
    const char* parts[] = {"[",   UserNotificationLevelText(entry.Level()),
                           "] ",  entry.Title(),
                           " - ", entry.Description()};
    // first 0 and last -1 make the detail loops run zero times. An out-of-range detailIndex, for
    // example 5 on an entry with 3 details, therefore gives a line without details instead of
    // failing.
    int first = 0, last = -1;
    if (entry.DetailCount() > 0)
    {
        if (detailIndex == -1)
            last = entry.DetailCount() - 1;
        else if (detailIndex >= 0 && detailIndex < entry.DetailCount())
            first = last = detailIndex;
    }
    // Example: title "T", description "D", level 2 and one detail "ab" give 1+7+2+1+3+1 = 15 for
    // the parts, plus 1+2 for the space and the detail, so 18, which is "[WARNING] T - D ab".
    size_t length = 0;
    for (const char* part : parts)
        length += std::strlen(part);
    for (int i = first; i <= last; ++i)
        length += 1 + entry.DetailAt(i)->Length();

    KitString line;
    char* out = line.AllocBuffer(length);
    // Without a buffer the line is returned unfilled.
    if (!out)
        return line;
    for (const char* part : parts)
    {
        size_t count = std::strlen(part);
        std::memcpy(out, part, count);
        out += count;
    }
    for (int i = first; i <= last; ++i)
    {
        const KitString& detail = *entry.DetailAt(i);
        *out++ = ' ';
        std::memcpy(out, detail.ConstChars(), detail.Length());
        out += detail.Length();
    }
    return line;
}

// The log message kind follows the level value exactly: only 2 is a warning, only 4 an info.
FbxLogMsg* LevelMessage(int level, const char* text)
{
    // Any other value, including combined bits such as 3, becomes an error message.
    if (level == UserNotificationEntry::kLevelWarning)
        return CreateLogMsgWarning(text, nullptr);
    if (level == UserNotificationEntry::kLevelInfo)
        return CreateLogMsgInfo(text, nullptr);
    return CreateLogMsgError(text, nullptr);
}

} // namespace

UserNotification::UserNotification(LogListenerSource* owner, const char* logFileName,
                                   const char* description)
    : owner_(owner), logFileName_(logFileName), description_(description)
{
}

// Close acts only on an open log. FreeEntries still runs afterwards, because RegisterEntry does
// not check open_ and a closed log can hold entries.
UserNotification::~UserNotification()
{
    Close();
    FreeEntries();
}

void UserNotification::Init()
{
    // Closing first lets a second Init on an open log run the close hooks and drop the old file
    // listener before a new one is made.
    Close();
    logText_ = KitNew<KitString>();
    if (!logFileName_.IsEmptyText())
        OpenLogFile();
    // Anything registered before Init is discarded here. Custom kinds must therefore be registered
    // after Init, or in OnOpened or OnReady, which run after the fixed kinds.
    FreeEntries();
    RegisterFixedEntries();
    OnOpened();
    OnReady();
    // open_ is set last, so queries and EmitEntry called from OnOpened or OnReady still see a
    // closed log and return their neutral values.
    open_ = true;
}

void UserNotification::OpenLogFile()
{
    fileListener_ = KitNew<LogFileListener>();
    if (!fileListener_)
        return;
    KitString folder;
    DefaultFolder(folder);
    // The file name is joined under the folder only when it stays inside it; otherwise the
    // listener stays without a file, as when the open fails.
    KitString path;
    if (KitPath::JoinInsideFolder(folder, logFileName_, path))
    {
        KitPath::MakeFolders(KitPath::FolderPart(path));
        fileListener_->SetFile(path, false);
    }
    // The listener list is fetched only here. Without a file name, listeners_ stays null unless
    // SetListenerList is called, and lines then go only to the log text.
    listeners_ = owner_ ? owner_->LogListeners() : nullptr;
    if (!listeners_)
        return;
    listeners_->Add(fileListener_);
    if (FbxLogMsg* message = CreateLogMsgInfo(description_, nullptr))
        listeners_->SendAndDispose(message);
}

void UserNotification::Close()
{
    if (!open_)
        return;
    // Both hooks run while open_ is still true and before anything is freed, so they can still
    // emit.
    OnClose();
    OnClosing();
    FreeEntries();
    KitDelete(logText_);
    logText_ = nullptr;
    if (fileListener_)
    {
        if (listeners_)
            listeners_->Remove(fileListener_);
        KitDelete(fileListener_);
        fileListener_ = nullptr;
    }
    listeners_ = nullptr;
    // CloseResult is queried after the teardown, and its value stays readable through
    // StoredCloseResult once the log is closed.
    closeResult_ = CloseResult();
    open_ = false;
}

void UserNotification::FreeEntries()
{
    // Raise records point at entries, so the records, the entries and the id map are cleared
    // together.
    references_.DeleteAllAndFree();
    entries_.DeleteAllAndFree();
    entryById_.Clear();
}

void UserNotification::RegisterFixedEntries()
{
    for (const FixedEntry& fixed : kFixedEntries)
        RegisterEntry(fixed.id, fixed.title, fixed.description, fixed.level);
}

void UserNotification::DefaultFolder(KitString& folder)
{
    folder = KitPath::TempFolder();
}

// A duplicate id keeps the first entry's texts and level. The id is returned in every case, even
// when allocation or the append fails; a later AppendDetail on that id then gives -1.
int UserNotification::RegisterEntry(int id, const char* title, const char* description, int level)
{
    if (entryById_.Lookup(id))
        return id;
    UserNotificationEntry* entry = KitNew<UserNotificationEntry>(level, title, description);
    if (!entry)
        return id;
    if (entries_.Append(entry) < 0)
    {
        KitDelete(entry);
        return id;
    }
    entryById_.Insert(id, entry);
    return id;
}

int UserNotification::AppendDetail(int id, const char* text)
{
    if (id < 0)
        return -1;
    auto* found = entryById_.Lookup(id);
    if (!found || !found->second)
        return -1;
    UserNotificationEntry* entry = found->second;
    // The entry is unsilenced before the detail is added. An empty or repeated text, such as the
    // "" passed by RaiseEntry, still marks the entry raised; the record's detailIndex is then -1.
    entry->SetSilent(false);
    int detailIndex = entry->AddDetail(text);
    auto* reference =
        KitNew<UserNotificationDetailRef>(UserNotificationDetailRef{entry, detailIndex});
    if (!reference)
        return -1;
    // The record's index in references_, or -1 when the append fails.
    int index = references_.Append(reference);
    if (index < 0)
        KitDelete(reference);
    return index;
}

int UserNotification::EntryCount() const
{
    // -1 separates a closed log from an open log with no entries.
    return open_ ? entries_.Count() : -1;
}

int UserNotification::ReferenceCount() const
{
    return open_ ? references_.Count() : -1;
}

UserNotificationEntry* UserNotification::EntryById(int id) const
{
    if (!open_)
        return nullptr;
    const auto* found = entryById_.Lookup(id);
    return found ? found->second : nullptr;
}

UserNotificationEntry* UserNotification::EntryAt(int index) const
{
    return open_ && index >= 0 && index < entries_.Count() ? entries_[index] : nullptr;
}

int UserNotification::ReferenceAt(int index, UserNotificationEntry*& entry) const
{
    entry = nullptr;
    // 0 is also a valid detail index, so callers must test entry, which stays null here.
    if (!open_)
        return 0;
    if (index < 0 || index >= references_.Count())
        return -2;
    entry = references_[index]->entry;
    return references_[index]->detailIndex;
}

const UserNotificationDetailRef* UserNotification::WritableReference(int index) const
{
    if (index < 0 || index >= references_.Count())
        return nullptr;
    const UserNotificationDetailRef* reference = references_[index];
    // A record with detailIndex -1 passes this test, and -1 then means every detail to Output and
    // EmitEntry.
    return reference->detailIndex < reference->entry->DetailCount() ? reference : nullptr;
}

bool UserNotification::Emit(int kind, int index, bool quiet)
{
    if (!open_ || index < -1)
        return false;
    bool result = false;
    // For kind 0 with an out-of-range index, EntryAt gives null and that null is still passed to
    // Output. For kind 1, an unmatched index leaves result false.
    if (kind == 0)
        result = index == -1 ? OutputEntries(true, entries_) : Output(true, EntryAt(index), -1);
    else if (kind == 1)
    {
        if (index == -1)
            result = OutputReferences(true, references_);
        else if (const UserNotificationDetailRef* reference = WritableReference(index))
            result = Output(true, reference->entry, reference->detailIndex);
    }
    else
        return false;
    // Writing follows Output; any kind other than 0 or 1 has already returned false without
    // writing.
    if (!quiet)
        EmitEntries(kind, index);
    return result;
}

void UserNotification::EmitEntries(int kind, int index)
{
    if (!open_ || index < -1)
        return;
    if (kind == 0)
    {
        if (index != -1)
            EmitEntry(EntryAt(index), -1);
        else
            for (int i = 0; i < entries_.Count(); ++i)
                EmitEntry(entries_[i], -1);
    }
    else if (kind == 1)
    {
        int first = index == -1 ? 0 : index;
        // An index at or past the record count yields no writable record, so nothing is written.
        int last = index == -1 ? references_.Count() - 1 : index;
        for (int i = first; i <= last; ++i)
            if (const UserNotificationDetailRef* reference = WritableReference(i))
                EmitEntry(reference->entry, reference->detailIndex);
    }
}

bool UserNotification::EmitById(int id, int kind, bool quiet)
{
    if (!open_ || kind < 0 || kind > 1)
        return false;
    UserNotificationEntry* entry = EntryById(id);
    // True when the id is unknown or has no writable records. For kind 1 only the last record's
    // Output result is kept.
    bool result = true;
    if (kind == 0)
        result = Output(true, entry, -1);
    else if (entry)
        for (const UserNotificationDetailRef* reference : references_)
            if (reference->entry == entry && reference->detailIndex < entry->DetailCount())
                result = Output(true, entry, reference->detailIndex);
    // Whatever the kind, the entry is written once with all its details.
    if (!quiet)
        EmitEntry(entry, -1);
    return result;
}

bool UserNotification::EmitAdHoc(const char* title, const char* description, int level, bool quiet)
{
    if (!open_)
        return false;
    // A stack entry that is never registered; it is unsilenced so EmitEntry writes it, and its
    // line has no details.
    UserNotificationEntry entry(level, title, description);
    entry.SetSilent(false);
    bool result = Output(true, &entry, -1);
    if (!quiet)
        EmitEntry(&entry, -1);
    return result;
}

bool UserNotification::EmitView(UserNotificationView& view, bool quiet)
{
    if (!open_)
        return false;
    bool result = false;
    for (const UserNotificationEntry* entry = view.First(); entry; entry = view.Next())
    {
        // Output is called before the OR, so it runs for every entry even after a true result.
        result = Output(true, entry, -1) || result;
        if (!quiet)
            EmitEntry(entry, -1);
    }
    view.Rewind();
    return result;
}

void UserNotification::EmitEntry(const UserNotificationEntry* entry, int detailIndex)
{
    // A registered kind that was never raised is silent and writes nothing.
    if (!open_ || !logText_ || !entry || entry->IsSilent())
        return;
    KitString line = EntryLine(*entry, detailIndex);
    *logText_ += line;
    if (!listeners_)
        return;
    if (FbxLogMsg* message = LevelMessage(entry->Level(), line))
        listeners_->SendAndDispose(message);
}

// The base accepts every selection, including a null entry, and reports success.
bool UserNotification::Output(bool, const UserNotificationEntry*, int)
{
    return true;
}

bool UserNotification::OutputReferences(bool enabled,
                                        const PointerArray<UserNotificationDetailRef>& references)
{
    if (!enabled)
        return true;
    bool result = true;
    for (const UserNotificationDetailRef* reference : references)
        result = Output(true, reference->entry, reference->detailIndex) && result;
    return result;
}

bool UserNotification::OutputEntries(bool enabled,
                                     const PointerArray<UserNotificationEntry>& entries)
{
    if (!enabled)
        return true;
    bool result = true;
    for (const UserNotificationEntry* entry : entries)
        result = Output(true, entry, -1) && result;
    return result;
}

} // namespace kit
