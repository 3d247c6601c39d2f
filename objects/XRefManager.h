// The object manager's register of named URLs ("projects") and the look-up of external files:
// relative names tried against a document's folders and the registered URLs, and entries of
// "|"-separated path lists. Names compare case-sensitively; URLs are stored normalised. The
// look-ups only test existence and report the path found; they open nothing.
#pragma once

#include "foundation/KitArray.h"
#include "foundation/KitString.h"

namespace kit
{

class FbxDocument;
class PropertyRef;

// One registered URL; the kind stays empty unless given.
struct XRefEntry
{
    KitString name;
    KitString kind;
    KitString url;
};

class XRefManager
{
public:
    // Project names the kit stores and asks for.
    static constexpr const char* kEmbeddedFileProject = "EmbeddedFileProject";
    static constexpr const char* kTemporaryFileProject = "TemporaryFileProject";
    static constexpr const char* kConfigurationProject = "ConfigurationProject";
    static constexpr const char* kLocalizationProject = "LocalizationProject";

    XRefManager() = default;
    XRefManager(const XRefManager&) = delete;
    XRefManager& operator=(const XRefManager&) = delete;
    virtual ~XRefManager();

    // --- Register ---
    // Updates the entry of that name or appends one; true even when memory runs out.
    bool SetUrlWithKind(const char* name, const char* kind, const char* url);
    bool SetUrl(const char* name, const char* url);
    // Removes the first entry of that name; false when there is none.
    bool RemoveUrl(const char* name);
    void ClearEntries();
    // The URL of the first entry of that name, null when none.
    const char* FindUrlForName(const char* name) const;
    int UrlCount() const { return entries_.Count(); }
    // Null outside 0 to count - 1.
    const char* UrlNameAt(int index) const;
    const char* UrlAt(int index) const;

    // Registers the document's embedded-media URL (or its source document's ".fbm" folder)
    // under the document's name; false for a null document or when it has neither.
    bool AddDocumentUrl(const FbxDocument* document);

    // --- Path lists ("a.png|b/c.png"), in texts or string properties ---
    static int PathListCount(const char* text);
    static int PathListCountOf(const PropertyRef& property);
    // The index-th entry, normalised; "" out of range.
    static KitString PathListTextEntry(const char* text, int index);
    static KitString PathListEntry(const PropertyRef& property, int index);
    static bool IsPathListEntryRelative(const PropertyRef& property, int index);
    // Resolves the entry against the document of the property's owner.
    bool ResolvePathListEntry(const PropertyRef& property, int index, KitString& result) const;

    // --- A document's folders ("" when the document, its information or the URL is missing),
    // each ending with "/" ---
    static KitString EmbeddedMediaFolder(const FbxDocument* document);
    // The folder of "DocumentUrl", or with fbm that URL with the extension ".fbm".
    static KitString DocumentFolder(const FbxDocument* document, bool fbm);
    // The same from "SrcDocumentUrl".
    static KitString SourceDocumentFolder(const FbxDocument* document, bool fbm);

    // --- Look-ups (each writes the path found to result) ---
    // A relative name is tried below every registered URL in order, then, failing that, its
    // file part alone; an absolute name only has to exist.
    bool FindFileInPaths(const char* name, KitString& result) const;
    // A relative name is tried in the document's folders (embedded media, document, its ".fbm"
    // folder, source document, its ".fbm" folder), then as FindFileInPaths; an absolute name
    // that does not exist is looked for relative to each of those folders.
    bool ResolvePathNamed(const char* name, const FbxDocument* document, KitString& result) const;
    // FindInFolder for a relative name in the document's folders and then below each URL; an
    // absolute name searches its own folder.
    bool ResolvePath(const char* name, const char* extension, const FbxDocument* document,
                     KitString& result) const;
    // The document-free cores of the document look-ups: the candidate folders are tried in
    // the order given (an empty folder joins as the name alone).
    bool ResolvePathInFolders(const char* name, const KitString* folders, int folderCount,
                              KitString& result) const;
    bool ResolvePathWithExtension(const char* name, const char* extension, const KitString* folders,
                                  int folderCount, KitString& result) const;

    static bool ExistsAsFileOrFolder(const char* path);
    // The first regular file of folder + the name's own folder part whose name begins with the
    // name's file part (case-insensitively) and, when an extension is given (without its dot),
    // has that extension (case-insensitively).
    static bool FindInFolder(const char* folder, const char* fileName, const char* extension,
                             KitString& result);
    // The path that leads from the folder to path; path itself when their roots differ.
    static KitString RelativePathFrom(const char* folder, const char* path);

private:
    int IndexOf(const char* name) const;
    // The candidate folders of a document, in look-up order; their number.
    static int DocumentFolders(const FbxDocument* document, KitString (&folders)[5]);

    KitArray<XRefEntry*> entries_;
};

} // namespace kit
