#include "fileio/ReferenceList.h"

#include "fileio/ReadObjectCreation.h"
#include "objects/DocumentCast.h"
#include "objects/FbxDocument.h"
#include "objects/FbxLibrary.h"
#include "objects/FbxObject.h"
#include "objects/FbxObjectManager.h"
#include "objects/PropertyRef.h"

#include <unordered_set>
#include <vector>

namespace kit
{

void ReferenceList::Append(Entry entry)
{
    firstByName_.emplace(entry.referenceName.ConstChars(), entries_.size());
    entries_.push_back(std::move(entry));
}

const ReferenceList::Entry* ReferenceList::Find(const char* referenceName) const
{
    auto found = firstByName_.find(referenceName);
    return found == firstByName_.end() ? nullptr : &entries_[found->second];
}

int ReferenceList::ResolveAgainst(FbxObject* document, FbxObject* other, bool flag)
{
    if (!document || !other || entries_.empty())
        return 0;
    bool outside = flag || document->TopDocument() != other->TopDocument();
    int resolved = 0;
    // The entries by document path and object name, so each object is looked up once.
    std::unordered_multimap<std::string, size_t, KeyedTextHash> byTarget;
    auto target = [](const KitString& path, const KitString& name)
    { return std::string(path.ConstChars()) + '\0' + name.ConstChars(); };
    for (size_t i = 0; i < entries_.size(); ++i)
        byTarget.emplace(target(entries_[i].documentPath, entries_[i].objectName), i);
    // Documents below documents: walked with a stack of their own, each document once.
    std::vector<FbxObject*> pending{other};
    std::unordered_set<FbxObject*> seen;
    while (!pending.empty())
    {
        FbxObject* current = pending.back();
        pending.pop_back();
        if (!seen.insert(current).second)
            continue;
        KitString path = FbxDocument::QualifiedName(current);
        const PropertyRef& root = current->RootProperty();
        for (int i = 0, count = root.SourceObjectCount(); i < count; ++i)
        {
            FbxObject* object = root.SourceObjectAt(i);
            if (CastToDocument(object))
                pending.push_back(object);
            auto [first, last] = byTarget.equal_range(target(path, object->PrefixedName()));
            for (auto it = first; it != last; ++it)
            {
                Entry& entry = entries_[it->second];
                entry.resolved = object;
                entry.external = outside;
                ++resolved;
            }
        }
    }
    return resolved;
}

void ReferenceList::ResolveAgainstLoadedDocuments(FbxObjectManager& manager, FbxDocument* document)
{
    FbxLibrary* reading = AsLibrary(document);
    for (int i = 0; i < manager.DocumentCount(); ++i)
    {
        FbxObject* other = manager.DocumentAt(i);
        if (!other || other == document)
            continue;
        bool apart = document->TopDocument() != other->TopDocument();
        if (!apart)
        {
            FbxLibrary* library = AsLibrary(other);
            if (!reading || !library || library == manager.LibraryRoot() ||
                library == manager.UserLibrary() || library == manager.SystemLibrary())
                continue;
        }
        ResolveAgainst(document, other, !apart);
    }
}

bool ReferenceList::HasUnresolvedExternal() const
{
    for (const Entry& entry : entries_)
        if (entry.external && !entry.resolved)
            return true;
    return false;
}

} // namespace kit
