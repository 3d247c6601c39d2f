/*
 * Registers with the scene conversion hooks a geometry step that premultiplies by the conversion
 * matrix the three transforms of each skin cluster that ForEachSkinCluster visits on a node's
 * geometry. Install adds this step and Remove drops it.
 */
#include "geometry/SkinClusterConversion.h"

#include "geometry/SkinClusterWalk.h"
#include "scene/FbxNode.h"
#include "scene/SceneConversionHooks.h"

namespace kit
{

namespace SkinClusterConversion
{

void Install()
{
    SceneConversionHooks::InstallGeometryPart({&TransformSkinClusters});
}

void Remove()
{
    SceneConversionHooks::RemoveGeometryPart();
}

void TransformSkinClusters(FbxNode* node, const Matrix4d& matrix)
{
    // A null node, or a node without a geometry attribute, is left as it is.
    const FbxGeometry* geometry = node ? node->GeometryAttribute() : nullptr;
    if (!geometry)
        return;
    // m is applied on the left of each stored transform, so it acts after the cluster's own
    // transform.
    const AffineMatrix m(matrix.Data());
    ForEachSkinCluster(*geometry,
                       [&m](FbxCluster& cluster)
                       {
                           cluster.StoreTransform(m * cluster.ReadTransform());
                           cluster.StoreTransformLink(m * cluster.ReadTransformLink());
                           cluster.StoreAssociateTransform(m * cluster.ReadAssociateTransform());
                       });
}

} // namespace SkinClusterConversion

} // namespace kit
