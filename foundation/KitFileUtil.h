#pragma once
// Free functions on files named by UTF-8 paths ("\" is taken as "/"). Every result is
// false or 0 on failure.

#include "foundation/KitString.h"

#include <cstdint>
#include <cstdio>
#include <sys/stat.h>

namespace kit
{

using FileStatus = struct stat;

// Access and modification times in seconds since 1970.
struct FileTimes
{
    int64_t access = 0;
    int64_t modification = 0;
};

namespace KitFileUtil
{

// Files and folders alike.
bool PathExists(const char* path);
// Removes a file (not a folder).
bool DeleteFile(const char* path);
bool RenameFile(const char* oldPath, const char* newPath);
// Copies source to destination; true only when every byte was read and written. A missing
// source creates no destination.
bool DuplicateFile(const char* destination, const char* source);
int64_t FileByteSize(const char* path);
// True when the owner may not write the path.
bool IsReadOnly(const char* path);
// The modification time in seconds since 1970, cut to its low 32 bits.
uint32_t ModificationSeconds(const char* path);
// Sets access and modification time of the path (made absolute) to time.
bool TouchModified(const char* path, int32_t time);
bool StatPath(FileStatus& status, const char* path);
bool SetFileTimes(const char* path, const FileTimes& times);
// Creates and opens ("w+b") a new file with a unique name: folder (the temporary folder when
// null or empty) + "/" + prefix + six characters, made in one exclusive step with owner-only
// permissions. Null on failure; name receives the path. The caller closes the stream.
FILE* CreateTempFile(const char* folder, const char* prefix, KitString& name);

} // namespace KitFileUtil
} // namespace kit
