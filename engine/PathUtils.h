#pragma once
// The engine's path helpers. Each first turns '\' into '/'. A path splits into its
// directory (up to and including the last '/'), its file name, and its extension (from the
// last '.' after the last '/', dot included). Nothing here touches the disk.

#include "engine/Containers.h"

namespace Urho3D
{

// Splits a path into directory, file name and extension (lower-cased unless asked not to).
void SplitPath(const String& fullPath, String& pathName, String& fileName, String& extension,
               bool lowercaseExtension = true);
String GetPath(const String& fullPath);
String GetFileName(const String& fullPath);
String GetExtension(const String& fullPath, bool lowercaseExtension = true);
String GetFileNameAndExtension(const String& fullPath, bool lowercaseExtension = false);
String ReplaceExtension(const String& fullPath, const String& newExtension);
// Trims blanks, converts separators and adds / removes one trailing '/'.
String AddTrailingSlash(const String& pathName);
String RemoveTrailingSlash(const String& pathName);
// Everything up to and including the last '/' once a trailing '/' is ignored; empty when
// there is none.
String GetParentPath(const String& path);
String GetInternalPath(const String& pathName);
// Starts with '/'. A drive letter ("C:/") is not absolute on this platform.
bool IsAbsolutePath(const String& pathName);

} // namespace Urho3D
