// A file written into an opened folder under a temporary name of its own and renamed over its
// final name once complete. What stood under the final name is replaced as a whole, never
// written into: another hard link to an old file keeps its content, and a link is replaced as a
// link, not followed. A file that is not committed leaves nothing behind. The folder handle must
// stay open until the file is committed or destroyed.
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
    // Closes the file and renames it over the final name; false when either fails, and then
    // the temporary file is gone and the final name untouched.
    bool Commit();
    // The system's error number of the last call that failed (ENOSPC, ENAMETOOLONG ...), 0 when
    // none did.
    int Error() const { return error_; }

private:
    void Discard();

    int folder_;
    KitString name_;
    // The temporary name while a file is begun, "" otherwise.
    char temporary_[64] = {};
    int descriptor_ = -1;
    int error_ = 0;
};

} // namespace kit
