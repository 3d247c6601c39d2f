// Whether the files that texture and video records name exist, remembering the folders found
// missing: a file may name thousands of images in one folder that is not there, and each look
// is a system call. Whatever writes files during the read (media extraction) must Forget, since
// it may make a folder remembered as missing.
#pragma once

#include "foundation/ProcessHashKey.h"

#include <string>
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
    // System paths of folders that could not be found: nothing inside them exists either.
    std::unordered_set<std::string, KeyedTextHash> missingFolders_;
    // Folders already found, so that a missing file in them costs one look, not two.
    std::unordered_set<std::string, KeyedTextHash> foundFolders_;
};

} // namespace kit
