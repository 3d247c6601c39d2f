// The tree walks of a page chain in id order, look-up by name and path, and the name index.
#include "objects/PropertyDefinition.h"
#include "objects/PropertyStore.h"

#include "foundation/KitMemory.h"

#include <cstring>
#include <strings.h>

namespace kit
{

int32_t PropertyStore::NextId(int32_t id, PropertyEntry** outEntry) const
{
    if (id < 0)
        id = 0;
    PropertyEntry* own = entries_.After(id);
    PropertyEntry* inherited = nullptr;
    int32_t inheritedId = instanced_ ? instanced_->NextId(id, &inherited) : -1;
    // On equal ids the deeper page's entry is reported.
    if (own && (inheritedId < 0 || own->id < inheritedId))
    {
        if (outEntry)
            *outEntry = own;
        return own->id;
    }
    if (outEntry)
        *outEntry = inherited;
    return inheritedId;
}

int32_t PropertyStore::IdBound() const
{
    int32_t bound = entries_.IdBound();
    if (instanced_)
    {
        int32_t inherited = instanced_->IdBound();
        if (inherited > bound)
            bound = inherited;
    }
    return bound;
}

int32_t PropertyStore::ParentId(int32_t id) const
{
    const PropertyEntry* entry = FindInChain(id);
    return entry ? entry->parentId : -1;
}

int32_t PropertyStore::FirstChildId(int32_t id) const
{
    if (id == -1)
        return -1;
    PropertyEntry* entry = nullptr;
    for (int32_t next = NextId(id, &entry); next != -1; next = NextId(next, &entry))
    {
        if (entry->parentId == id)
            return next;
    }
    return -1;
}

int32_t PropertyStore::NextSiblingId(int32_t id) const
{
    int32_t parentId = ParentId(id);
    if (parentId == -1)
        return -1;
    PropertyEntry* entry = nullptr;
    for (int32_t next = NextId(id, &entry); next != -1; next = NextId(next, &entry))
    {
        if (entry->parentId == parentId)
            return next;
    }
    return -1;
}

bool PropertyStore::ChildLinks(int32_t id, KitArray<int32_t>& firstChild,
                               KitArray<int32_t>& nextSibling) const
{
    const int32_t bound = IdBound();
    // The last child linked so far of each member of the subtree; kOutside for other ids.
    constexpr int32_t kOutside = -2;
    KitArray<int32_t> lastChild;
    if (!firstChild.SetSize(bound) || !nextSibling.SetSize(bound) || !lastChild.SetSize(bound))
        return false;
    for (int32_t i = 0; i < bound; ++i)
    {
        firstChild[i] = -1;
        nextSibling[i] = -1;
        lastChild[i] = kOutside;
    }
    if (id < 0 || id >= bound)
        return true;
    lastChild[id] = -1;
    // Parents are made before their children, so a parent is met before any of its children.
    PropertyEntry* entry = nullptr;
    for (int32_t next = NextId(id, &entry); next != -1; next = NextId(next, &entry))
    {
        const int32_t parent = entry->parentId;
        if (parent < 0 || parent >= bound || lastChild[parent] == kOutside)
            continue;
        if (lastChild[parent] == -1)
            firstChild[parent] = next;
        else
            nextSibling[lastChild[parent]] = next;
        lastChild[parent] = next;
        lastChild[next] = -1;
    }
    return true;
}

bool PropertyStore::IsDescendant(int32_t id, int32_t ancestorId) const
{
    if (ancestorId < 1)
        return true;
    // Parents are made before their children, so every step goes to a smaller id; the bound
    // only guards against parent ids a caller chose badly.
    int32_t steps = IdBound();
    for (int32_t parent = ParentId(id); parent != -1 && steps-- > 0; parent = ParentId(parent))
    {
        if (parent == ancestorId)
            return true;
    }
    return false;
}

int32_t PropertyStore::FirstDescendantId(int32_t id) const
{
    return id == -1 ? -1 : NextDescendantId(id, id);
}

int32_t PropertyStore::NextDescendantId(int32_t ancestorId, int32_t currentId) const
{
    if (ancestorId == -1)
        return -1;
    PropertyEntry* entry = nullptr;
    for (int32_t next = NextId(currentId, &entry); next != -1; next = NextId(next, &entry))
    {
        if (entry->parentId != -1 && IsDescendant(next, ancestorId))
            return next;
    }
    return -1;
}

int32_t PropertyStore::ScanChildren(int32_t parentId, const char* name, PooledName pooled,
                                    PropertyStore* typePage, bool caseSensitive) const
{
    // An exact match needs the name in the pool; a text never pooled names no property.
    if (caseSensitive && !pooled)
        return -1;
    for (int32_t child = FirstChildId(parentId); child != -1; child = NextSiblingId(child))
    {
        const PropertyDefinition* definition = DefinitionOf(child);
        if (!definition || (typePage && definition->typePage != typePage))
            continue;
        if (caseSensitive ? definition->name == pooled
                          : strcasecmp(definition->name ? definition->name : "", name) == 0)
            return child;
    }
    return -1;
}

int32_t PropertyStore::FindChildId(int32_t parentId, const char* name, PropertyStore* typePage,
                                   bool caseSensitive) const
{
    if (!name)
        name = "";
    PooledName pooled = PropertyNamePool::Find(name);
    // While the name index is open look-ups are exact, whatever the case flag says.
    if (caseSensitive || nameIndexUsers_ > 0)
    {
        int32_t found = pooled ? FindIndexed(parentId, pooled) : -1;
        if (found < 0 || !typePage || TypePageOf(found) == typePage)
            return found;
    }
    return ScanChildren(parentId, name, pooled, typePage, caseSensitive);
}

int32_t PropertyStore::FindIndexed(int32_t parentId, PooledName name) const
{
    // Each page indexes the properties whose definition it holds; a scan in id order would
    // meet the smallest id of them first.
    int32_t found = -1;
    for (const PropertyStore* page = this; page; page = page->instanced_)
    {
        if (page->nameIndex_.Count() == 0)
            continue;
        const int32_t id = page->nameIndex_.Find(parentId, name);
        if (id >= 0 && (found < 0 || id < found))
            found = id;
    }
    return found;
}

int32_t PropertyStore::FindByPath(int32_t parentId, const char* path, PropertyStore* typePage,
                                  bool caseSensitive, const char* separators) const
{
    return FindPathParts(parentId, path ? path : "", typePage, caseSensitive,
                         separators ? separators : "");
}

int32_t PropertyStore::FindByPath(int32_t parentId, std::string_view path, bool caseSensitive,
                                  char separator, int32_t* lastParent) const
{
    const size_t nul = path.find('\0');
    return FindPathParts(parentId, path.substr(0, nul), nullptr, caseSensitive,
                         std::string_view(&separator, 1), lastParent);
}

int32_t PropertyStore::FindPathParts(int32_t parentId, std::string_view path,
                                     PropertyStore* typePage, bool caseSensitive,
                                     std::string_view separators, int32_t* lastParent) const
{
    if (lastParent)
        *lastParent = -1;
    // While the name index is open look-ups are exact, whatever the case flag says.
    const bool exact = caseSensitive || nameIndexUsers_ > 0;
    char partBuffer[256];
    char* part = partBuffer;
    size_t partCapacity = sizeof(partBuffer);
    int32_t current = parentId;
    for (;;)
    {
        const size_t cut =
            separators.size() == 1 ? path.find(separators[0]) : path.find_first_of(separators);
        const bool last = cut == std::string_view::npos;
        const std::string_view name = last ? path : path.substr(0, cut);
        PropertyStore* type = last ? typePage : nullptr;
        if (last && lastParent)
            *lastParent = current;
        if (exact && !type)
        {
            // An exact name is found by its bytes where they stand: no copy, no scan for its end.
            const PooledName pooled = PropertyNamePool::Find(name.data(), name.size());
            current = pooled ? FindIndexed(current, pooled) : -1;
        }
        else
        {
            if (name.size() >= partCapacity)
            {
                if (part != partBuffer)
                    KitFree(part);
                partCapacity = name.size() + 1;
                part = static_cast<char*>(KitMalloc(partCapacity));
                if (!part)
                    return -1;
            }
            if (!name.empty())
                memcpy(part, name.data(), name.size());
            part[name.size()] = 0;
            current = FindChildId(current, part, type, caseSensitive);
        }
        if (last || current == -1)
            break;
        path.remove_prefix(cut + 1);
    }
    if (part != partBuffer)
        KitFree(part);
    return current;
}

void PropertyStore::PushNameIndex()
{
    if (nameIndexUsers_ < INT32_MAX)
        ++nameIndexUsers_;
}

void PropertyStore::PopNameIndex()
{
    if (nameIndexUsers_ > 0)
        --nameIndexUsers_;
}

void PropertyStore::ForgetInNameIndex(int32_t id, int32_t parentId, PooledName name)
{
    if (!nameIndex_.Erase(parentId, name, id) || !nameIndex_.SawDuplicate())
        return;
    // A sibling of the same name held here may have been shadowed by the removed one.
    for (int32_t i = 0; i < entries_.Count(); ++i)
    {
        const PropertyEntry* entry = entries_.At(i);
        if (entry->id != id && entry->parentId == parentId && entry->definition &&
            entry->definition->name == name)
        {
            nameIndex_.Insert(parentId, name, entry->id);
            return;
        }
    }
}

} // namespace kit
