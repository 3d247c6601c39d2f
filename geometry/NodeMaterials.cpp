/*
 * Implements the node-material operations on the node's root property. Connecting and
 * disconnecting work through links, while counting, indexing and name lookup go through the
 * material-source helpers, so an index is always a position among the node's material sources.
 */
#include "geometry/NodeMaterials.h"

#include "geometry/FbxSurfaceMaterial.h"
#include "geometry/MaterialLinks.h"

#include <cstring>

namespace kit
{

int NodeMaterials::ConnectMaterial(FbxObject* node, FbxSurfaceMaterial* material)
{
    if (!node || !node->RootProperty().LinkSourceObject(material, 0))
        return -1;
    // The index is the count after linking minus one, which is the new material's index when the
    // link puts it last.
    return CountMaterials(node) - 1;
}

bool NodeMaterials::DisconnectMaterial(FbxObject* node, FbxObject* object)
{
    return node && node->RootProperty().UnlinkSourceObject(object);
}

void NodeMaterials::DisconnectAllMaterials(FbxObject* node)
{
    // An empty filter would pass every source.
    const ObjectFilter materials = MaterialFilter();
    if (node && !materials.IsEmpty())
        node->RootProperty().UnlinkSourceObjectsOf(materials);
}

int NodeMaterials::CountMaterials(const FbxObject* node)
{
    return MaterialSourceCount(node);
}

FbxSurfaceMaterial* NodeMaterials::MaterialAt(const FbxObject* node, int index)
{
    return CastToSurfaceMaterial(MaterialSourceAt(node, index));
}

int NodeMaterials::IndexOfMaterialNamed(const FbxObject* node, const char* name)
{
    // A null name matches nothing and is never handed to strcmp.
    if (!name)
        return -1;
    // The scan runs in link order, so when names repeat the lowest index wins.
    const int count = CountMaterials(node);
    for (int i = 0; i < count; ++i)
    {
        const FbxSurfaceMaterial* material = MaterialAt(node, i);
        // A null material at an index in range is skipped rather than compared.
        if (material && std::strcmp(material->ReadName(), name) == 0)
            return i;
    }
    return -1;
}

} // namespace kit
