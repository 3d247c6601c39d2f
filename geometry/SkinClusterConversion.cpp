#include "geometry/SkinClusterConversion.h"

#include "geometry/FbxCluster.h"
#include "geometry/FbxGeometry.h"
#include "geometry/FbxSkin.h"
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
    const FbxGeometry* geometry = node ? node->GeometryAttribute() : nullptr;
    if (!geometry)
        return;
    const AffineMatrix m(matrix.Data());
    const int32_t skins = geometry->DeformerCountOfType(kSkinDeformer);
    for (int32_t s = 0; s < skins; ++s)
    {
        const FbxDeformer* deformer = geometry->DeformerOfTypeAt(s, kSkinDeformer);
        const FbxSkin* skin = deformer && deformer->ClassOf().IsA(FbxSkin::ClassId)
                                  ? static_cast<const FbxSkin*>(deformer)
                                  : nullptr;
        for (int32_t c = 0; skin && c < skin->ClusterCount(); ++c)
        {
            FbxCluster* cluster = skin->ClusterAt(c);
            if (!cluster)
                continue;
            cluster->StoreTransform(m * cluster->ReadTransform());
            cluster->StoreTransformLink(m * cluster->ReadTransformLink());
            cluster->StoreAssociateTransform(m * cluster->ReadAssociateTransform());
        }
    }
}

} // namespace SkinClusterConversion

} // namespace kit
