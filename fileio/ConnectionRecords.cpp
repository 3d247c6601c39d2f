/*
 * Turns the two-letter kind of a connection record into a ConnectionKind and links a record's two
 * ends. Linking takes the first case that fits: a source property goes to the destination's
 * property or root property, a source object goes to a destination property, a node goes under a
 * node, and anything else goes to the destination's root property.
 */
#include "fileio/ConnectionRecords.h"

#include "objects/FbxObject.h"
#include "objects/ObjectCast.h"
#include "scene/FbxNode.h"

namespace kit
{

ConnectionKind ConnectionKindOf(std::string_view text)
{
    if (text == "OO" || text == "OD")
        return ConnectionKind::ObjectObject;
    if (text == "PO")
        return ConnectionKind::PropertyObject;
    if (text == "OP")
        return ConnectionKind::ObjectProperty;
    if (text == "PP")
        return ConnectionKind::PropertyProperty;
    if (text == "EP")
        return ConnectionKind::DocumentProperty;
    return ConnectionKind::None;
}

void LinkConnectionEnds(const ConnectionRecordEnd& source, const ConnectionRecordEnd& destination,
                        RepeatedLinkTest repeatsAsNew)
{
    // A source property always links property to property, even when the destination names only
    // its object.
    if (source.property.Exists())
    {
        const PropertyRef& target = destination.property.Exists()
                                        ? destination.property
                                        : destination.object->RootProperty();
        if (!target.HasSourceProperty(source.property))
            target.LinkSourceProperty(source.property);
        return;
    }
    if (destination.property.Exists())
    {
        if (!destination.property.HasSourceObject(source.object))
            destination.property.LinkSourceObject(source.object, 0);
        return;
    }
    FbxNode* parent = ObjectCast<FbxNode>(destination.object);
    // This case applies only when both ends cast to FbxNode; a node linked to a non-node falls
    // through to the root-property link below.
    if (FbxNode* child = ObjectCast<FbxNode>(source.object); child && parent)
    {
        parent->AttachReadChild(child);
        return;
    }
    const PropertyRef& root = destination.object->RootProperty();
    if (!root.HasSourceObject(source.object) ||
        (repeatsAsNew && repeatsAsNew(source.object, destination.object)))
        root.LinkSourceObject(source.object, 0);
}

} // namespace kit
