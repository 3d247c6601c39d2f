#include "objects/ClassTypeRegistry.h"

namespace kit
{

bool ClassTypeRegistry::Insert(ClassRef classRef)
{
    if (classRef.IsNull())
        return false;
    Probe probe(ClassInfo::FileTypeName(classRef, false), ClassInfo::SubTypeName(classRef));
    auto place = mClasses.lower_bound(probe);
    if (place != mClasses.end() && !Less()(probe, place->first))
        return false;
    mClasses.emplace_hint(place, Key(probe.first, probe.second), classRef.Info());
    return true;
}

ClassRef ClassTypeRegistry::Find(const char* fileTypeName, const char* subTypeName) const
{
    auto found =
        mClasses.find(Probe(fileTypeName ? fileTypeName : "", subTypeName ? subTypeName : ""));
    return ClassRef(found == mClasses.end() ? nullptr : found->second);
}

} // namespace kit
