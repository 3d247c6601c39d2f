#pragma once
// Path texts (UTF-8) and the folders of the process. Path rules on this platform:
// - Input may use "/" or "\" as separators; every path the kit produces uses "/".
// - A path is absolute when it starts with a separator, with a drive letter and ":" ("C:"),
//   or with two separators ("//srv", "\\srv": a network name); anything else is relative.
//   Drive and network names come from files written on Windows: they have no meaning on this
//   file system, so the file-system functions fail on them.
// - Segments compare case-sensitively; no length limit applies anywhere.
// Text results are new KitStrings; a function that fails returns "" (or false).

#include "foundation/KitString.h"

#include <string>

namespace kit::KitPath
{

// The text before the last separator ("/" for a name right below the root; "" for none).
KitString FolderPart(const char* path);
// The text after the last separator, cut before its last "." unless keepExtension is set.
KitString NamePart(const char* path, bool keepExtension);
// The text after the last "." of the name; "" when the name has no ".".
KitString ExtensionPart(const char* path);
// The path with the extension of its name replaced by newExtension (given with its dot), or
// with newExtension appended when the name has none.
KitString ReplaceExtension(const char* path, const char* newExtension);

bool IsRelativeName(const char* path);

// Cuts a writable path at every "/" and "\" (each becomes a NUL) and stores a pointer to the
// text after each separator into segments, at most capacity of them. Returns the number of
// separators minus 1 (-1 for none or a null path).
int SplitInPlace(char* path, char** segments, int capacity);

// Folds "." and "..", drops doubled and trailing separators and writes "/". An absolute
// path that climbs above its root gives ""; a relative one keeps its leading "..", and stays
// relative ("a/../C:x" gives "./C:x"). Roots come out as "/", "C:/" and "//". Normalising a
// normalised path changes nothing.
KitString Normalize(const char* path);
// folder + "/" + name, or the name alone when it is absolute or the folder is empty;
// normalised when clean is set.
KitString JoinFolderAndName(const char* folder, const char* name, bool clean);
// Joins a trusted folder with a name that comes from a file; false (result "") unless the
// normalised result lies strictly inside the folder: absolute names, drive letters and
// names that climb out with ".." are refused. An empty folder is the working folder (the
// result is then relative); a rooted folder that climbs above its root ("/..") is refused.
// Every file written or deleted under a name read from a file is named through this.
bool JoinInsideFolder(const char* folder, const char* name, KitString& result);
// A relative path put under the working folder, then normalised.
KitString Absolutize(const char* path);

// The root of a path: "/", an upper-cased drive ("C:") or "//server/share"; "" when relative.
KitString RootPart(const char* path);
// The folder part of the path (the working folder when it has none) with "/" appended and
// its root removed.
KitString FolderBelowRoot(const char* path);
// The path that leads from the folder of fromPath (a file, or a folder given with a
// trailing separator) to toPath; the full toPath when their roots differ.
KitString RelativeFolderPath(const char* fromPath, const char* toPath);
// As RelativeFolderPath, normalised: a file in the same folder gives its bare name.
KitString RelativeFileName(const char* fromPath, const char* filePath);

KitString WorkingFolder();
bool ChangeWorkingFolder(const char* path);
// The override when set, else $TMPDIR or "/tmp", ending with "/".
KitString TempFolder();
// An empty or null text clears the override; always true.
bool OverrideTempFolder(const char* folder);
// The folder of the running program, ending with "/".
KitString ExecutableFolder();
// "" for a null name or an unset variable.
KitString EnvironmentValue(const char* name);

bool IsExistingFolder(const char* path);
// True when the folder cannot be listed or lists nothing but "." and "..".
bool IsEmptyFolder(const char* path);
// Creates every missing folder of the path; true when it exists afterwards (a file too).
bool MakeFolders(const char* path);
// Deletes a folder and everything in it. Symbolic links are removed, never followed, so
// nothing outside the tree is touched. False for a path that is not a folder.
bool DeleteFolderTree(const char* path);

// The name the operating system is given for a kit path: "\" becomes "/". False for drive
// and network names, which this file system cannot reach.
bool SystemPath(const char* path, std::string& result);

} // namespace kit::KitPath
