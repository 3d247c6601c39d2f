// A file written into an opened folder under a temporary name of its own and renamed over its
// final name once complete. What stood under the final name is replaced as a whole, never
// written into: another hard link to an old file keeps its content, and a link is replaced as a
// link, not followed. A regular file there that already holds the very bytes written stays as it
// is, so that runs writing the same file side by side never swap it under each other. A file
// that is not committed leaves nothing behind. The folder handle must stay open until the file
// is committed or destroyed.
//
// Temporary files are named ".kestrova-<process id>-<n>.part" and locked by their process while
// it lives: one that nobody holds was left by a process that was killed, and any process may
// remove it (RemoveStale). The processes making, committing or removing temporary files in one
// folder take turns (FolderTurn).
#pragma once

#include "foundation/KitString.h"

#include <cstddef>

namespace kit
{

class FolderHandle;

class ReplacingFile
{
public:
    // name: one path component of the folder.
    ReplacingFile(const FolderHandle& folder, const char* name);
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;
    // Removes the temporary file unless it was committed.
    ~ReplacingFile();

    // Makes a new, empty temporary file, dropping one begun before; false when the folder takes
    // no new file.
    bool Begin();
    // False when nothing was begun or the bytes could not all be written.
    bool Write(const void* bytes, size_t length);
    // Closes the file and renames it over the final name (or drops it where the final name
    // already holds those bytes); false when that fails, and then the temporary file is gone and
    // the final name untouched.
    bool Commit();
    // The system's error number of the last call that failed (ENOSPC, ENAMETOOLONG ...), 0 when
    // none did.
    int Error() const { return error_; }

    // Removes the temporary files in the folder that no living process holds.
    static void RemoveStale(const FolderHandle& folder);
    // For a process about to end on a signal: removes the temporary files of every file begun
    // and not committed, and keeps any from being made or committed from then on.
    static void RemoveAllForStop();

private:
    void Discard();
    // Whether the final name is a regular file with the bytes of the temporary one.
    bool FinalNameHoldsSameBytes() const;

    int folder_;
    KitString name_;
    // The temporary name while a file is begun, "" otherwise.
    char temporary_[64] = {};
    int descriptor_ = -1;
    int error_ = 0;
};

} // namespace kit
