// Folders of this process's own under the kit's temporary folder, each named "<prefix>" and six
// random characters and made with rights for the owner alone, so that no one else can place
// files or links in them. Every folder of a list is removed, with everything in it, when the
// list is destroyed; a list moved or handed over takes its folders with it.
//
// Each folder is locked while its list holds it: a folder of the prefix that nobody holds was
// left by a process that was killed, and the next list to make a folder of that prefix there
// removes it (only the user's own). Processes making folders in one temporary folder take turns
// (FolderTurn), so that none finds another's folder before it is locked.
#pragma once

#include "foundation/KitString.h"

#include <string>
#include <vector>

namespace kit
{

class TempFolderList
{
public:
    TempFolderList() = default;
    TempFolderList(TempFolderList&& other) noexcept;
    // Removes this list's own folders first.
    TempFolderList& operator=(TempFolderList&& other) noexcept;
    TempFolderList(const TempFolderList&) = delete;
    TempFolderList& operator=(const TempFolderList&) = delete;
    ~TempFolderList();

    // Makes a new folder and keeps it; its path ending with "/", or "" when it cannot be made.
    KitString Make(const char* prefix);
    // The folders of other join this list; other is left empty.
    void TakeOver(TempFolderList& other);
    // Removes every folder of the list now.
    void RemoveAll();

    int Count() const { return int(folders_.size()); }
    // The path of folder i (0 <= i < Count()), without a trailing "/".
    const std::string& PathAt(int i) const { return folders_[size_t(i)].path; }

    // For a process about to end on a signal: removes the folders of every list, and keeps any
    // from being made from then on.
    static void RemoveAllForStop();

private:
    struct Folder
    {
        std::string path;
        // Open and locked while the list holds the folder.
        int lock;
    };
    std::vector<Folder> folders_;
};

} // namespace kit
