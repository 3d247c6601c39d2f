/*
 * Keeps a manager's look-up from (type name, subtype name) to class. Insert checks whether the
 * pair is taken before copying any text, so a refused class uses no arena memory.
 */
#include "objects/ClassTypeRegistry.h"

namespace kit
{

void ClassTypeRegistry::Clear()
{
    classes_.clear();
    // Entries go before the arena, since the map's nodes live in the arena's blocks.
    arena_.Release();
}

bool ClassTypeRegistry::Insert(ClassRef classRef)
{
    if (classRef.IsNull())
        return false;
    Probe probe(ClassInfo::FileTypeName(classRef, false), ClassInfo::SubTypeName(classRef));
    auto place = classes_.lower_bound(probe);
    // The pair is taken when neither key sorts below the other; the earlier class keeps it.
    if (place != classes_.end() && !Less()(probe, place->first))
        return false;
    const Key key(arena_.CopyText(probe.first), arena_.CopyText(probe.second));
    // A failed copy enters nothing.
    if (!key.first || !key.second)
        return false;
    classes_.emplace_hint(place, key, classRef.Info());
    return true;
}

ClassRef ClassTypeRegistry::Find(const char* fileTypeName, const char* subTypeName) const
{
    auto found =
        classes_.find(Probe(fileTypeName ? fileTypeName : "", subTypeName ? subTypeName : ""));
    return ClassRef(found == classes_.end() ? nullptr : found->second);
}

} // namespace kit
