/*
 * Keeps the manager's named URLs as heap XRefEntry records in entries_, which this class owns.
 * RemoveUrl, ClearEntries and the destructor delete them. Folder candidates come from a document's
 * info URLs through UrlOf, FolderOfUrl and AsFolder. The look-ups join a name to each folder or
 * registered URL, and check existence through KitFileUtil or list a folder with FolderIterator.
 */
#include "objects/XRefManager.h"

#include "foundation/FolderIterator.h"
#include "foundation/KitFileUtil.h"
#include "foundation/KitMemory.h"
#include "foundation/KitPath.h"
#include "objects/FbxDocument.h"
#include "objects/FbxDocumentInfo.h"
#include "objects/PropertyRef.h"

#include <cstring>
#include <strings.h>

namespace kit
{

namespace
{

// Separates the entries of a path-list text.
const char* const kPathListSeparator = "|";

// Only the prefix's own length is compared, so "wood" matches "Wood_01.png", and an empty prefix
// matches every name.
bool StartsWithNoCase(const char* text, const char* prefix)
{
    size_t length = std::strlen(prefix);
    return ::strncasecmp(text, prefix, length) == 0;
}

// The member pointer chooses which URL property of the document info is read. A null document or
// missing info gives "".
KitString UrlOf(const FbxDocument* document, const PropertyRef FbxDocumentInfo::*url)
{
    const FbxDocumentInfo* info = document ? document->InfoObject() : nullptr;
    return info ? (info->*url).ValueAsString() : KitString();
}

// The path is normalised and then given a trailing "/". Both an empty input and an empty
// normalised result give "".
KitString AsFolder(const KitString& path)
{
    if (path.IsEmptyText())
        return KitString();
    KitString folder = KitPath::Normalize(path);
    if (folder.IsEmptyText())
        return folder;
    if (folder.CharAt(int(folder.Length()) - 1) != '/')
        folder += '/';
    return folder;
}

// With fbm set, "x/scene.fbx" becomes the folder "x/scene.fbm/". Otherwise the result is the
// folder part of the URL.
KitString FolderOfUrl(const KitString& url, bool fbm)
{
    if (url.IsEmptyText())
        return KitString();
    if (fbm)
        return AsFolder(KitPath::ReplaceExtension(url, ".fbm"));
    return AsFolder(KitPath::FolderPart(url));
}

} // namespace

XRefManager::~XRefManager()
{
    ClearEntries();
}

// A linear scan that returns the first entry whose name equals the text; a null name gives -1.
int XRefManager::IndexOf(const char* name) const
{
    if (!name)
        return -1;
    for (int i = 0; i < entries_.Count(); ++i)
        if (entries_[i]->name == name)
            return i;
    return -1;
}

bool XRefManager::SetUrlWithKind(const char* name, const char* kind, const char* url)
{
    int index = IndexOf(name);
    XRefEntry* entry = index >= 0 ? entries_[index] : nullptr;
    // If allocation or the append fails, nothing is registered, but the call still returns true.
    if (!entry)
    {
        entry = KitNew<XRefEntry>();
        if (!entry)
            return true;
        if (entries_.Append(entry) < 0)
        {
            KitDelete(entry);
            return true;
        }
    }
    // An existing entry is overwritten where it stands, so its index does not change.
    entry->name = name;
    entry->kind = kind;
    entry->url = KitPath::Normalize(url);
    return true;
}

bool XRefManager::SetUrl(const char* name, const char* url)
{
    return SetUrlWithKind(name, "", url);
}

bool XRefManager::RemoveUrl(const char* name)
{
    int index = IndexOf(name);
    if (index < 0)
        return false;
    // TakeAt removes the pointer from the array before the entry is freed, and the later indices
    // move down by one.
    KitDelete(entries_.TakeAt(index));
    return true;
}

void XRefManager::ClearEntries()
{
    entries_.DeleteAllAndFree();
}

const char* XRefManager::FindUrlForName(const char* name) const
{
    int index = IndexOf(name);
    // The pointer points into the entry's own string, so it stays valid only while that entry is
    // unchanged and registered.
    return index >= 0 ? entries_[index]->url.ConstChars() : nullptr;
}

const char* XRefManager::UrlNameAt(int index) const
{
    if (index < 0 || index >= entries_.Count())
        return nullptr;
    return entries_[index]->name;
}

const char* XRefManager::UrlAt(int index) const
{
    if (index < 0 || index >= entries_.Count())
        return nullptr;
    return entries_[index]->url;
}

bool XRefManager::AddDocumentUrl(const FbxDocument* document)
{
    if (!document)
        return false;
    KitString url = UrlOf(document, &FbxDocumentInfo::embeddedUrl);
    // Falls back to the source document's ".fbm" folder when there is no embedded URL.
    if (url.IsEmptyText())
        url = SourceDocumentFolder(document, true);
    if (url.IsEmptyText())
        return false;
    return SetUrlWithKind(document->ReadName(), "", url);
}

KitString XRefManager::EmbeddedMediaFolder(const FbxDocument* document)
{
    return AsFolder(UrlOf(document, &FbxDocumentInfo::embeddedUrl));
}

KitString XRefManager::DocumentFolder(const FbxDocument* document, bool fbm)
{
    return FolderOfUrl(UrlOf(document, &FbxDocumentInfo::documentUrl), fbm);
}

KitString XRefManager::SourceDocumentFolder(const FbxDocument* document, bool fbm)
{
    return FolderOfUrl(UrlOf(document, &FbxDocumentInfo::sourceDocumentUrl), fbm);
}

// Returns 0 without a document or its info. Otherwise it returns 4 or 5: the embedded folder is
// added only when it is not empty, while the other four are stored even when empty.
int XRefManager::DocumentFolders(const FbxDocument* document, KitString (&folders)[5])
{
    if (!document || !document->InfoObject())
        return 0;
    int count = 0;
    KitString embedded = EmbeddedMediaFolder(document);
    if (!embedded.IsEmptyText())
        folders[count++] = embedded;
    folders[count++] = DocumentFolder(document, false);
    folders[count++] = DocumentFolder(document, true);
    folders[count++] = SourceDocumentFolder(document, false);
    folders[count++] = SourceDocumentFolder(document, true);
    return count;
}

bool XRefManager::ResolvePathNamed(const char* name, const FbxDocument* document,
                                   KitString& result) const
{
    KitString folders[5];
    int count = DocumentFolders(document, folders);
    return ResolvePathInFolders(name, folders, count, result);
}

bool XRefManager::ResolvePath(const char* name, const char* extension, const FbxDocument* document,
                              KitString& result) const
{
    KitString folders[5];
    int count = DocumentFolders(document, folders);
    return ResolvePathWithExtension(name, extension, folders, count, result);
}

int XRefManager::PathListCountOf(const PropertyRef& property)
{
    return PathListCount(property.ValueAsString());
}

KitString XRefManager::PathListEntry(const PropertyRef& property, int index)
{
    return PathListTextEntry(property.ValueAsString(), index);
}

bool XRefManager::IsPathListEntryRelative(const PropertyRef& property, int index)
{
    return KitPath::IsRelativeName(PathListEntry(property, index));
}

bool XRefManager::ResolvePathListEntry(const PropertyRef& property, int index,
                                       KitString& result) const
{
    FbxObject* owner = property.OwnerObject();
    FbxObject* document = owner ? owner->DirectDocument() : nullptr;
    // Without an owner or owner document, the document is null, no folders are tried and only
    // FindFileInPaths remains.
    return ResolvePathNamed(PathListEntry(property, index), static_cast<FbxDocument*>(document),
                            result);
}

int XRefManager::PathListCount(const char* text)
{
    return KitString(text).CountTokens(kPathListSeparator);
}

KitString XRefManager::PathListTextEntry(const char* text, int index)
{
    return KitPath::Normalize(KitString(text).TokenAt(index, kPathListSeparator));
}

// A null or empty path is rejected before the filesystem is asked.
bool XRefManager::ExistsAsFileOrFolder(const char* path)
{
    return path && *path && KitFileUtil::PathExists(path);
}

bool XRefManager::FindFileInPaths(const char* name, KitString& result) const
{
    if (!name)
        return false;
    KitString current(name);
    // Each retry keeps only the file part, so the loop ends after at most two rounds.
    for (;;)
    {
        // An absolute path is normalised into result and is found only if it exists.
        if (!KitPath::IsRelativeName(current))
        {
            result = KitPath::Normalize(current);
            return ExistsAsFileOrFolder(result);
        }
        for (int i = 0; i < entries_.Count(); ++i)
        {
            KitString joined = KitPath::JoinFolderAndName(entries_[i]->url, current, false);
            if (ExistsAsFileOrFolder(joined))
            {
                result = KitPath::Normalize(joined);
                return true;
            }
        }
        // If "tex/wood.png" exists under no URL, the loop retries with "wood.png". When the file
        // part is already the whole name, result keeps the normalised name and the call reports
        // false.
        KitString filePart = KitPath::NamePart(current, true);
        if (filePart.IsEmptyText() || filePart == current)
        {
            result = KitPath::Normalize(current);
            return false;
        }
        current = filePart;
    }
}

bool XRefManager::ResolvePathInFolders(const char* name, const KitString* folders, int folderCount,
                                       KitString& result) const
{
    // An empty or null name clears result.
    if (!name || !*name)
    {
        result = "";
        return false;
    }
    if (KitPath::IsRelativeName(name))
    {
        for (int i = 0; i < folderCount; ++i)
        {
            KitString joined = KitPath::JoinFolderAndName(folders[i], name, false);
            if (ExistsAsFileOrFolder(joined))
            {
                result = joined;
                return true;
            }
        }
        return FindFileInPaths(name, result);
    }
    // An absolute name that is missing is made relative to each folder in turn and then searched
    // under the URLs. If every attempt fails, result holds the name unchanged.
    if (ExistsAsFileOrFolder(name))
    {
        result = name;
        return true;
    }
    for (int i = 0; i < folderCount; ++i)
        if (FindFileInPaths(RelativePathFrom(folders[i], name), result))
            return true;
    result = name;
    return false;
}

bool XRefManager::ResolvePathWithExtension(const char* name, const char* extension,
                                           const KitString* folders, int folderCount,
                                           KitString& result) const
{
    if (!name)
        return false;
    // The leading dot is dropped, so ".png" and "png" match the same entries.
    if (extension && *extension == '.')
        ++extension;
    if (!KitPath::IsRelativeName(name))
        return FindInFolder(KitPath::FolderPart(name), KitPath::NamePart(name, true), extension,
                            result);
    for (int i = 0; i < folderCount; ++i)
        if (FindInFolder(folders[i], name, extension, result))
            return true;
    for (int i = 0; i < entries_.Count(); ++i)
        if (FindInFolder(entries_[i]->url, name, extension, result))
            return true;
    return false;
}

bool XRefManager::FindInFolder(const char* folder, const char* fileName, const char* extension,
                               KitString& result)
{
    if (!fileName)
        return false;
    // The name's own folder part goes under the given folder. For example, folder "d" with
    // "tex/wood" lists "d/tex" made absolute and looks there for entries that begin with "wood".
    KitString searched = KitPath::Absolutize(
        KitPath::JoinFolderAndName(folder, KitPath::FolderPart(fileName), true));
    KitString wanted = KitPath::NamePart(fileName, true);
    FolderIterator listing;
    // The first matching file in the iterator's listing order wins, and folders are skipped.
    for (bool more = listing.Begin(searched); more; more = listing.Advance())
    {
        if (listing.EntryIsFolder())
            continue;
        KitString entryName = listing.EntryName();
        if (!StartsWithNoCase(entryName, wanted))
            continue;
        if (extension && ::strcasecmp(listing.EntryExtension(), extension) != 0)
            continue;
        result = KitPath::JoinFolderAndName(searched, entryName, true);
        return true;
    }
    return false;
}

KitString XRefManager::RelativePathFrom(const char* folder, const char* path)
{
    if (!folder || !*folder || !path)
        return KitString();
    // A trailing separator makes the folder itself the starting point.
    KitString from = KitPath::Normalize(folder);
    if (from.IsEmptyText())
        return KitString();
    if (from.CharAt(int(from.Length()) - 1) != '/')
        from += '/';
    return KitPath::RelativeFolderPath(from, path);
}

} // namespace kit
