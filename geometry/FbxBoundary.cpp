/*
 * Registers the "OuterBoundary" property (bool, default false) for boundaries, after the
 * geometry's own class properties are built.
 */
#include "geometry/FbxBoundary.h"

#include "objects/PropertyEntry.h"
#include "scene/ClassProperty.h"

namespace kit
{

namespace
{

const ClassPropertyRow<FbxBoundary> kBoundaryProperties[] = {
    {&FbxBoundary::outerBoundary,
     {"OuterBoundary", StandardDataType::Bool, ClassDefault::Bool(false), nullptr, 0}},
};

} // namespace

void FbxBoundary::BuildClassProperties(bool firstObject)
{
    FbxGeometry::BuildClassProperties(firstObject);
    BuildClassPropertyTable(*this, kBoundaryProperties, firstObject);
}

} // namespace kit
