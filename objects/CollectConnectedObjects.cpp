/*
 * Gathers, depth first, every object reached through source links. WalkSources goes through an
 * object's root property and then each of its other properties. WalkProperty inserts each source
 * that passes the filter and walks it with one less budget. The set's growth is the count
 * returned.
 */
#include "objects/CollectConnectedObjects.h"

#include "objects/FbxObject.h"

namespace kit
{

namespace
{

bool Passes(const ObjectFilter& filter, const FbxObject* object)
{
    // An empty filter passes without reading the object's root.
    if (filter.IsEmpty())
        return true;
    const PropertyRef& root = object->RootProperty();
    return filter.Criteria()->Test(root.Page(), root.Id(), 0);
}

void WalkSources(ConnectedObjectSet& set, const FbxObject* object, const ObjectFilter& filter,
                 unsigned budget);

void WalkProperty(ConnectedObjectSet& set, const PropertyRef& property, const ObjectFilter& filter,
                  unsigned budget)
{
    const int count = property.SourceCount();
    // Source objects first, then the owners of source properties, each in link order.
    for (int i = 0; i < count; ++i)
    {
        PropertyRef source = property.SourcePropertyAt(i);
        // Non-root sources are left to the second loop.
        if (!source.IsRoot())
            continue;
        FbxObject* object = source.OwnerObject();
        // Insert's second is true only for a new key, so an object already in the set is neither
        // counted nor walked again, and this is where cycles end.
        if (object && Passes(filter, object) && set.Insert(object, true).second)
            WalkSources(set, object, filter, budget - 1);
    }
    for (int i = 0; i < count; ++i)
    {
        PropertyRef source = property.SourcePropertyAt(i);
        if (!source.Exists() || source.IsRoot())
            continue;
        FbxObject* owner = source.OwnerObject();
        // An owner reached through several of its properties is entered and walked once.
        if (owner && !set.Lookup(owner) && Passes(filter, owner))
        {
            set.Insert(owner, true);
            WalkSources(set, owner, filter, budget - 1);
        }
    }
}

void WalkSources(ConnectedObjectSet& set, const FbxObject* object, const ObjectFilter& filter,
                 unsigned budget)
{
    // Budget 1: direct sources are inserted, and their walks get 0 and return at once. The upper
    // bound matters only for the first call, since the budget only shrinks.
    if (budget == 0 || budget > kMaxConnectionWalkDepth)
        return;
    WalkProperty(set, object->RootProperty(), filter, budget);
    for (PropertyRef property = object->PropertyWalkStart(); property.Exists();
         property = object->PropertyWalkNext(property))
        WalkProperty(set, property, filter, budget);
}

} // namespace

int CollectConnectedObjects(ConnectedObjectSet& set, FbxObject* object, ObjectFilter filter,
                            unsigned budget)
{
    if (!object)
        return 0;
    const int before = set.Count();
    WalkSources(set, object, filter, budget);
    return set.Count() - before;
}

} // namespace kit
