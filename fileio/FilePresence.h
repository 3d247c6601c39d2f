// Whether the files that texture and video records name exist, remembering the folders found
// missing: a file may name thousands of images in one folder that is not there, and each look
// is a system call. Whatever writes files during the read (media extraction) must Forget, since
// it may make a folder remembered as missing.
#pragma once

#include "foundation/ProcessHashKey.h"

#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace kit
{

class FilePresence
{
public:
    // Whether something exists at the path, as KitFileUtil::PathExists tells.
    bool Exists(const char* path);
    void Forget()
    {
        missingFolders_.clear();
        foundFolders_.clear();
    }

private:
    // Folders are looked up by a view of the path, without copying them.
    struct FolderHash : KeyedTextHash
    {
        using is_transparent = void;
    };
    using FolderSet = std::unordered_set<std::string, FolderHash, std::equal_to<>>;

    // System paths of folders that could not be found: nothing inside them exists either.
    FolderSet missingFolders_;
    // Folders already found, so that a missing file in them costs one look, not two.
    FolderSet foundFolders_;
    // The system form of the path being looked at, kept so that its memory serves every look.
    std::string systemPath_;
};

} // namespace kit
