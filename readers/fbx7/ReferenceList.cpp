/*
 * Holds reference entries that name an object by document path and prefixed name. ResolveAgainst
 * fills in the resolved object and external flag of each matching entry. Find looks one up by
 * reference name. HasUnresolvedExternal reports whether an entry marked external still has no
 * object.
 */
#include "readers/fbx7/ReferenceList.h"

#include "objects/FbxDocument.h"
#include "objects/DocumentCast.h"
#include "objects/FbxObject.h"
#include "objects/PropertyRef.h"

#include <algorithm>

#include <cstring>
#include <vector>

namespace kit
{

// Linear scan with exact, case-sensitive comparison; with duplicate names the first entry wins,
// and nullptr means no match.
const ReferenceList::Entry* ReferenceList::Find(const char* referenceName) const
{
    for (const Entry& entry : entries_)
        if (std::strcmp(entry.referenceName.ConstChars(), referenceName) == 0)
            return &entry;
    return nullptr;
}

int ReferenceList::ResolveAgainst(FbxObject* document, FbxObject* other, bool flag)
{
    if (!document || !other)
        return 0;
    // flag forces every match to count as external; otherwise a match is external only when the
    // two objects lie under different top documents.
    bool outside = flag || document->TopDocument() != other->TopDocument();
    int resolved = 0;
    // Documents below documents: walked with a stack of their own, each document once.
    std::vector<FbxObject*> pending{other};
    std::vector<FbxObject*> seen;
    while (!pending.empty())
    {
        FbxObject* current = pending.back();
        pending.pop_back();
        // A document reached twice, through two parents or a loop, is walked only once, so the
        // walk always ends.
        if (std::find(seen.begin(), seen.end(), current) != seen.end())
            continue;
        seen.push_back(current);
        KitString path = FbxDocument::QualifiedName(current);
        const PropertyRef& root = current->RootProperty();
        for (int i = 0, count = root.SourceObjectCount(); i < count; ++i)
        {
            FbxObject* object = root.SourceObjectAt(i);
            if (CastToDocument(object))
                pending.push_back(object);
            KitString prefixed = object->PrefixedName();
            // Every entry that matches path and name is filled, so one object can add several to
            // the returned total.
            for (Entry& entry : entries_)
            {
                if (entry.documentPath == path && entry.objectName == prefixed)
                {
                    entry.resolved = object;
                    entry.external = outside;
                    ++resolved;
                }
            }
        }
    }
    return resolved;
}

bool ReferenceList::HasUnresolvedExternal() const
{
    for (const Entry& entry : entries_)
        if (entry.external && !entry.resolved)
            return true;
    return false;
}

} // namespace kit
