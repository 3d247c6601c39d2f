// The filtered link queries of PropertyRef: counts, the n-th end and the first end of a name.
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

// The links of one side of a property's end that a filter takes, in the end's order. They are
// read from the end's view of the filter, which the end keeps in step with every later change.
// A side of a few links whose end has no view of the filter yet is tested link by link instead:
// in an object-heavy scene nearly every queried end is such a one, and a view per query would
// cost each of them a second end, its lists and their upkeep for answers a scan gives as fast.
class SelectedLinks
{
public:
    SelectedLinks(const PropertyRef& property, const ObjectFilter* filter, Side side) : side_(side)
    {
        ConnectionEnd* end = property.End();
        ConnectionFilter* connection = filter ? filter->Connection() : nullptr;
        if (!end || !connection)
        {
            list_ = end;
            return;
        }
        list_ = end->FindView(connection);
        if (!list_ && SideCount(end) <= kScannedLinks)
        {
            scanned_ = end;
            filter_ = connection;
            return;
        }
        if (!list_)
            list_ = end->ViewFor(connection);
    }

    int Count() const
    {
        if (!scanned_)
            return list_ ? SideCount(list_) : 0;
        int count = 0;
        for (int i = 0, links = SideCount(scanned_); i < links; ++i)
            count += Takes(i) ? 1 : 0;
        return count;
    }

    // Null outside 0 .. Count() - 1.
    ConnectionEnd* At(int index) const
    {
        if (!scanned_)
            return list_ ? SideAt(list_, index) : nullptr;
        for (int i = 0, links = SideCount(scanned_); i < links && index >= 0; ++i)
            if (Takes(i) && index-- == 0)
                return SideAt(scanned_, i);
        return nullptr;
    }

private:
    static constexpr int kScannedLinks = 8;

    int SideCount(const ConnectionEnd* end) const
    {
        return side_ == Side::Sources ? end->SourceCount() : end->DestinationCount();
    }
    static ConnectionEnd* SideAt(const ConnectionEnd* end, Side side, int index)
    {
        return side == Side::Sources ? end->SourceAt(index) : end->DestinationAt(index);
    }
    ConnectionEnd* SideAt(const ConnectionEnd* end, int index) const
    {
        return SideAt(end, side_, index);
    }
    // Whether the scanned end's link at the index is one the filter's view would hold.
    bool Takes(int index) const
    {
        const bool sources = side_ == Side::Sources;
        return filter_->AcceptsLink(SideAt(scanned_, index),
                                    sources ? scanned_->SourceTypeAt(index)
                                            : scanned_->DestinationTypeAt(index));
    }

    Side side_;
    ConnectionEnd* list_ = nullptr;
    ConnectionEnd* scanned_ = nullptr;
    ConnectionFilter* filter_ = nullptr;
};

int EndCount(const PropertyRef& property, const ObjectFilter* filter, Side side)
{
    return SelectedLinks(property, filter, side).Count();
}

PropertyRef EndAt(const PropertyRef& property, const ObjectFilter* filter, Side side, int index)
{
    return PropertyRef::OfEnd(SelectedLinks(property, filter, side).At(index));
}

PropertyRef NamedEnd(const PropertyRef& property, const ObjectFilter* filter, Side side,
                     const char* name, int start)
{
    if (!name || start < 0)
        return PropertyRef();
    const SelectedLinks links(property, filter, side);
    for (int i = start, count = links.Count(); i < count; ++i)
    {
        PropertyRef found = PropertyRef::OfEnd(links.At(i));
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
    // A filter of object classes takes objects only: narrowing it to objects would give the same
    // links through a filter, and a view, of its own.
    if (filter.TakesOnlyObjectsOf(FbxObject::ClassId))
        return filter;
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
