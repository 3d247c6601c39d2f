/*
 * Walks a folder with opendir and readdir. Begin splits a pattern path into its folder and a name
 * pattern, opens the listing and steps to the first match. Advance steps on through NextMatch,
 * which filters names with fnmatch and fills in the current entry's name and folder flag.
 */
#include "foundation/FolderIterator.h"

#include "foundation/KitPath.h"

#include <cstring>
#include <fnmatch.h>
#include <string>
#include <sys/stat.h>

namespace kit
{

FolderIterator::~FolderIterator()
{
    End();
}

bool FolderIterator::Begin(const char* folderPath)
{
    End();
    if (!folderPath)
        return false;
    KitString name = KitPath::NamePart(folderPath, true);
    if (std::strpbrk(name, "*?"))
    {
        folder_ = KitPath::FolderPart(folderPath);
        // A bare pattern such as "*.txt" has an empty folder part, so the current folder is
        // listed.
        if (folder_.IsEmptyText())
            folder_ = ".";
        // fnmatch's "*.*" needs a dot in the name, so it is widened to "*" to match names without
        // one as well.
        pattern_ = name == "*.*" ? KitString("*") : name;
    }
    else
    {
        folder_ = folderPath;
        pattern_ = KitString();
    }
    std::string system;
    if (!KitPath::SystemPath(folder_, system))
        return false;
    listing_ = ::opendir(system.c_str());
    // active_ is true only when a first entry matched; otherwise End closes the listing, so a
    // failed Begin leaves nothing open.
    active_ = listing_ && NextMatch();
    if (!active_)
        End();
    return active_;
}

bool FolderIterator::Advance()
{
    // After End or a failed Begin, listing_ is null, so Advance returns false rather than reading
    // a closed listing.
    return listing_ && NextMatch();
}

bool FolderIterator::NextMatch()
{
    while (dirent* entry = ::readdir(listing_))
    {
        // An empty pattern lists every entry unfiltered.
        if (!pattern_.IsEmptyText() && ::fnmatch(pattern_, entry->d_name, 0) != 0)
            continue;
        entryName_ = entry->d_name;
        if (entry->d_type == DT_DIR)
        {
            entryIsFolder_ = true;
        }
        else if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK)
        {
            // Unknown types and links need fstatat, which follows links, so a link to a folder
            // counts as a folder and a broken link as none.
            struct stat status;
            entryIsFolder_ = ::fstatat(::dirfd(listing_), entry->d_name, &status, 0) == 0 &&
                             S_ISDIR(status.st_mode);
        }
        else
        {
            entryIsFolder_ = false;
        }
        return true;
    }
    return false;
}

const char* FolderIterator::EntryExtension()
{
    const char* dot = std::strrchr(entryName_, '.');
    // "a.tar.gz" gives "gz"; a name ending in "." gives "".
    extension_ = dot ? dot + 1 : "";
    return extension_;
}

void FolderIterator::End()
{
    if (listing_)
        ::closedir(listing_);
    listing_ = nullptr;
    active_ = false;
}

} // namespace kit
