#pragma once
// File system access as an engine subsystem. No call runs a shell. Paths are taken as they
// stand, but for trailing "/": "\" and blanks belong to file names here. Directory removal
// never follows a symbolic link: a link is removed as a link, never the tree it points to.

#include "engine/Object.h"

namespace Urho3D
{

class FileSystem : public Object
{
    URHO3D_OBJECT(FileSystem, Object)

public:
    explicit FileSystem(Context* context) : Object(context) {}

    // True for an existing directory (following links), false for files.
    bool DirExists(const String& pathName) const;
    // True for an existing entry that is not a directory.
    bool FileExists(const String& fileName) const;
    // Creates the directory and missing parents; true when it exists afterwards.
    bool CreateDir(const String& pathName);
    // Removes an empty directory, or with recursive the directory and everything below it.
    // A path that is itself a symbolic link only loses the link. False when anything
    // could not be removed.
    bool RemoveDir(const String& pathName, bool recursive);
    // Gives a file or directory (a link as the link) another name, replacing a file or an
    // empty directory of that name; true when done. Both names must lie on one file system.
    bool Rename(const String& srcFileName, const String& destFileName);

    // The directory of the running program, ending in '/'.
    String GetProgramDir() const;
    // The working directory, ending in '/'.
    String GetCurrentDir() const;
};

} // namespace Urho3D
