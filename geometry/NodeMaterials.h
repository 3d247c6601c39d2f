// The surface materials of a node: the FbxSurfaceMaterial sources of the node's root property,
// in link order. A material's position there is the material index that per-polygon material
// elements use. The node is taken as an object, so that code holding the node as found
// through a link needs no cast; nothing here looks beyond its root property.
#pragma once

namespace kit
{

class FbxObject;
class FbxSurfaceMaterial;

class NodeMaterials
{
public:
    // Links the material as a source of the node (connection type 0) and returns its index,
    // the material count minus one; -1 when the link fails (a null node or material, or a
    // refused link), so that no caller takes another material's index for it.
    static int ConnectMaterial(FbxObject* node, FbxSurfaceMaterial* material);
    // Unlinks the object from the node, whatever its class; the result of the unlink.
    static bool DisconnectMaterial(FbxObject* node, FbxObject* object);
    static void DisconnectAllMaterials(FbxObject* node);
    static int CountMaterials(const FbxObject* node);
    // Null outside 0 to count - 1.
    static FbxSurfaceMaterial* MaterialAt(const FbxObject* node, int index);
    // The first material whose current name equals the text byte for byte; -1 when none.
    static int IndexOfMaterialNamed(const FbxObject* node, const char* name);
};

} // namespace kit
