// The "References" of a file: names that object records give after "ReferenceTo", each naming
// an object of this file (by id) or of another document (by document path and object name,
// found among the loaded documents by ResolveAgainst).
#pragma once

#include "foundation/KitString.h"
#include "foundation/ProcessHashKey.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace kit
{

class FbxDocument;
class FbxObject;
class FbxObjectManager;

class ReferenceList
{
public:
    struct Entry
    {
        bool external = false;
        KitString referenceName;
        // The class word, "::" and the name, as the file writes it.
        KitString objectName;
        KitString topDocumentName;
        // The nested document names joined by "::".
        KitString documentPath;
        FbxObject* resolved = nullptr;
        // -1 for external references.
        int64_t id = -1;
    };

    virtual ~ReferenceList() = default;

    void Append(Entry entry);
    int Count() const { return int(entries_.size()); }
    const Entry& At(int index) const { return entries_[size_t(index)]; }
    // The first entry of the reference name; null when none.
    const Entry* Find(const char* referenceName) const;
    void Clear()
    {
        entries_.clear();
        firstByName_.clear();
    }

    // Points the entries at the objects of other (and of the documents below it) that their
    // document path and object name name, marking them external when the documents lie apart
    // or the flag says so; the number of entries resolved.
    int ResolveAgainst(FbxObject* document, FbxObject* other, bool flag);
    // Resolves against every other document of the manager. Documents under the same top
    // document count only between libraries that are not the manager's own three.
    void ResolveAgainstLoadedDocuments(FbxObjectManager& manager, FbxDocument* document);
    bool HasUnresolvedExternal() const;

private:
    std::vector<Entry> entries_;
    // Reference name -> its first entry: object records look their "ReferenceTo" up here.
    std::unordered_map<std::string, size_t, KeyedTextHash> firstByName_;
};

} // namespace kit
