/*
 * String helpers for file paths that never touch the file system. Every public function first
 * turns backslashes into forward slashes, and the getters all derive from SplitPath, which cuts
 * one path into directory, file name and extension.
 */
#include "engine/PathUtils.h"

#include <algorithm>
#include <cctype>

namespace Urho3D
{

namespace
{

String Trimmed(const String& text)
{
    // Only spaces, tabs, newlines and carriage returns are trimmed, from both ends.
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    std::size_t start = 0;
    std::size_t end = text.size();
    while (start < end && blank(text[start]))
        ++start;
    while (end > start && blank(text[end - 1]))
        --end;
    return text.substr(start, end - start);
}

} // namespace

String GetInternalPath(const String& pathName)
{
    String result = pathName;
    std::replace(result.begin(), result.end(), '\\', '/');
    return result;
}

void SplitPath(const String& fullPath, String& pathName, String& fileName, String& extension,
               bool lowercaseExtension)
{
    String path = GetInternalPath(fullPath);
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    // A dot counts only after the last slash. "a/b.tar.gz" gives extension ".gz" and file "b.tar",
    // "dir.v2/file" has no extension, and ".hidden" alone gives an empty file name with extension
    // ".hidden".
    if (dot != String::npos && (slash == String::npos || dot > slash))
    {
        extension = path.substr(dot);
        if (lowercaseExtension)
        {
            for (char& c : extension)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        path.resize(dot);
    }
    else
        extension.clear();

    if (slash != String::npos)
    {
        fileName = path.substr(slash + 1);
        // The directory keeps its trailing slash, so path + file + extension rebuilds the
        // converted input unless the extension was lowercased.
        pathName = path.substr(0, slash + 1);
    }
    else
    {
        fileName = path;
        pathName.clear();
    }
}

String GetPath(const String& fullPath)
{
    String path, file, extension;
    SplitPath(fullPath, path, file, extension);
    return path;
}

String GetFileName(const String& fullPath)
{
    String path, file, extension;
    SplitPath(fullPath, path, file, extension);
    return file;
}

String GetExtension(const String& fullPath, bool lowercaseExtension)
{
    String path, file, extension;
    SplitPath(fullPath, path, file, extension, lowercaseExtension);
    return extension;
}

String GetFileNameAndExtension(const String& fullPath, bool lowercaseExtension)
{
    String path, file, extension;
    SplitPath(fullPath, path, file, extension, lowercaseExtension);
    return file + extension;
}

String ReplaceExtension(const String& fullPath, const String& newExtension)
{
    String path, file, extension;
    SplitPath(fullPath, path, file, extension);
    return path + file + newExtension;
}

String AddTrailingSlash(const String& pathName)
{
    String result = GetInternalPath(Trimmed(pathName));
    if (!result.empty() && result.back() != '/')
        result += '/';
    return result;
}

String RemoveTrailingSlash(const String& pathName)
{
    String result = GetInternalPath(Trimmed(pathName));
    // Only one slash is removed: "a//" becomes "a/".
    if (!result.empty() && result.back() == '/')
        result.pop_back();
    return result;
}

String GetParentPath(const String& path)
{
    const String internal = RemoveTrailingSlash(path);
    const std::size_t slash = internal.rfind('/');
    // "a/b/c/" gives "a/b/", and "c" gives an empty string.
    return slash == String::npos ? String() : internal.substr(0, slash + 1);
}

bool IsAbsolutePath(const String& pathName)
{
    // Only a leading slash or backslash counts, so "C:/x" is not absolute here.
    return !pathName.empty() && GetInternalPath(pathName)[0] == '/';
}

} // namespace Urho3D
