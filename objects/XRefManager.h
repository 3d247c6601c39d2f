// The object manager's register of named URLs ("projects") and the look-up of external files:
// relative names tried against a document's folders and the registered URLs, and entries of
// "|"-separated path lists. Names compare case-sensitively; URLs are stored normalised. The
// look-ups only test existence and report the path found; they open nothing.
#pragma once

#include "foundation/KitArray.h"
#include "foundation/KitString.h"

namespace kit
{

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

    // --- Path lists ("a.png|b/c.png") ---
    static int PathListCount(const char* text);
    // The index-th entry, normalised; "" out of range.
    static KitString PathListTextEntry(const char* text, int index);

    // --- Look-ups (each writes the path found to result) ---
    // A relative name is tried below every registered URL in order, then, failing that, its
    // file part alone; an absolute name only has to exist.
    bool FindFileInPaths(const char* name, KitString& result) const;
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

    KitArray<XRefEntry*> entries_;
};

} // namespace kit
