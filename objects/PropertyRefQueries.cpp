// The filtered link queries of PropertyRef: counts, the n-th end and the first end of a name,
// read from the end's view of the filter, which the end keeps up to date after the first query.
#include "objects/PropertyRef.h"

#include "objects/ConnectionEnd.h"
#include "objects/FbxObject.h"
#include "objects/ObjectFilter.h"

#include <cstring>

namespace kit
{

namespace
{

enum class Side
{
    Sources,
    Destinations,
};

// The list a query reads: the property's own end, or its view of the filter; null when the
// property was never linked.
ConnectionEnd* ListFor(const PropertyRef& property, const ObjectFilter* filter)
{
    ConnectionEnd* end = property.End();
    if (!end || !filter)
        return end;
    ConnectionFilter* connection = filter->Connection();
    return connection ? end->ViewFor(connection) : end;
}

int EndCount(const PropertyRef& property, const ObjectFilter* filter, Side side)
{
    ConnectionEnd* list = ListFor(property, filter);
    if (!list)
        return 0;
    return side == Side::Sources ? list->SourceCount() : list->DestinationCount();
}

PropertyRef EndAt(const PropertyRef& property, const ObjectFilter* filter, Side side, int index)
{
    ConnectionEnd* list = ListFor(property, filter);
    if (!list)
        return PropertyRef();
    return PropertyRef::OfEnd(side == Side::Sources ? list->SourceAt(index)
                                                    : list->DestinationAt(index));
}

PropertyRef NamedEnd(const PropertyRef& property, const ObjectFilter* filter, Side side,
                     const char* name, int start)
{
    ConnectionEnd* list = ListFor(property, filter);
    if (!list || !name || start < 0)
        return PropertyRef();
    int count = side == Side::Sources ? list->SourceCount() : list->DestinationCount();
    for (int i = start; i < count; ++i)
    {
        PropertyRef found =
            PropertyRef::OfEnd(side == Side::Sources ? list->SourceAt(i) : list->DestinationAt(i));
        if (found.Exists() && std::strcmp(found.NameChars(), name) == 0)
            return found;
    }
    return PropertyRef();
}

ObjectFilter AnyObject()
{
    return ObjectFilter::ForClass(FbxObject::ClassId);
}

ObjectFilter ObjectsOf(const ObjectFilter& filter)
{
    return ObjectFilter::And(AnyObject(), filter);
}

FbxObject* OwnerOf(const PropertyRef& property)
{
    return property.Exists() ? property.OwnerObject() : nullptr;
}

} // namespace

int PropertyRef::SourceCountWith(const ObjectFilter& filter) const
{
    return EndCount(*this, &filter, Side::Sources);
}

int PropertyRef::DestinationCountWith(const ObjectFilter& filter) const
{
    return EndCount(*this, &filter, Side::Destinations);
}

int PropertyRef::SourceObjectCount() const
{
    return SourceCountWith(AnyObject());
}

int PropertyRef::DestinationObjectCount() const
{
    return DestinationCountWith(AnyObject());
}

int PropertyRef::SourceObjectCountOf(const ObjectFilter& filter) const
{
    return SourceCountWith(ObjectsOf(filter));
}

int PropertyRef::DestinationObjectCountOf(const ObjectFilter& filter) const
{
    return DestinationCountWith(ObjectsOf(filter));
}

int PropertyRef::SourcePropertyCount() const
{
    return SourceCountWith(ObjectFilter::AllProperties());
}

int PropertyRef::DestinationPropertyCount() const
{
    return DestinationCountWith(ObjectFilter::AllProperties());
}

PropertyRef PropertyRef::SourceAtWith(const ObjectFilter& filter, int index) const
{
    return EndAt(*this, &filter, Side::Sources, index);
}

PropertyRef PropertyRef::DestinationAtWith(const ObjectFilter& filter, int index) const
{
    return EndAt(*this, &filter, Side::Destinations, index);
}

FbxObject* PropertyRef::SourceObjectAt(int index) const
{
    return OwnerOf(SourceAtWith(AnyObject(), index));
}

FbxObject* PropertyRef::DestinationObjectAt(int index) const
{
    return OwnerOf(DestinationAtWith(AnyObject(), index));
}

FbxObject* PropertyRef::SourceObjectOfAt(const ObjectFilter& filter, int index) const
{
    return OwnerOf(SourceAtWith(ObjectsOf(filter), index));
}

FbxObject* PropertyRef::DestinationObjectOfAt(const ObjectFilter& filter, int index) const
{
    return OwnerOf(DestinationAtWith(ObjectsOf(filter), index));
}

PropertyRef PropertyRef::SourcePropertyOnlyAt(int index) const
{
    return SourceAtWith(ObjectFilter::AllProperties(), index);
}

PropertyRef PropertyRef::DestinationPropertyOnlyAt(int index) const
{
    return DestinationAtWith(ObjectFilter::AllProperties(), index);
}

PropertyRef PropertyRef::SourceNamedWith(const ObjectFilter& filter, const char* name,
                                         int start) const
{
    return NamedEnd(*this, &filter, Side::Sources, name, start);
}

PropertyRef PropertyRef::DestinationNamedWith(const ObjectFilter& filter, const char* name,
                                              int start) const
{
    return NamedEnd(*this, &filter, Side::Destinations, name, start);
}

FbxObject* PropertyRef::SourceObjectNamed(const char* name, int start) const
{
    return OwnerOf(SourceNamedWith(AnyObject(), name, start));
}

FbxObject* PropertyRef::DestinationObjectNamed(const char* name, int start) const
{
    return OwnerOf(DestinationNamedWith(AnyObject(), name, start));
}

FbxObject* PropertyRef::SourceObjectOfNamed(const ObjectFilter& filter, const char* name,
                                            int start) const
{
    return OwnerOf(SourceNamedWith(ObjectsOf(filter), name, start));
}

FbxObject* PropertyRef::DestinationObjectOfNamed(const ObjectFilter& filter, const char* name,
                                                 int start) const
{
    return OwnerOf(DestinationNamedWith(ObjectsOf(filter), name, start));
}

PropertyRef PropertyRef::SourcePropertyOnlyNamed(const char* name, int start) const
{
    return SourceNamedWith(ObjectFilter::AllProperties(), name, start);
}

PropertyRef PropertyRef::DestinationPropertyOnlyNamed(const char* name, int start) const
{
    return DestinationNamedWith(ObjectFilter::AllProperties(), name, start);
}

} // namespace kit
