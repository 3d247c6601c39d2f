#pragma once
// Lists the entries of a folder, "." and ".." included: Begin, read the current entry, then
// Advance until it returns false. A path whose name holds "*" or "?" is a pattern: its
// folder is listed and only matching names are returned ("*.*" matches every name).

#include "foundation/KitString.h"

#include <dirent.h>

namespace kit
{

class FolderIterator
{
public:
    FolderIterator() = default;
    FolderIterator(const FolderIterator&) = delete;
    FolderIterator& operator=(const FolderIterator&) = delete;
    ~FolderIterator();

    // True when the first entry was found; it is then the current entry.
    bool Begin(const char* folderPath);
    bool Advance();
    void End();
    bool IsActive() const { return active_; }

    bool EntryIsFolder() const { return entryIsFolder_; }
    KitString EntryName() const { return entryName_; }
    // The text after the last "." of the entry's name, "" without one; valid until the next
    // call.
    const char* EntryExtension();

private:
    bool NextMatch();

    DIR* listing_ = nullptr;
    KitString folder_;
    KitString pattern_;
    KitString entryName_;
    KitString extension_;
    bool entryIsFolder_ = false;
    bool active_ = false;
};

} // namespace kit
