// The passes after a 6.x file is read into a scene: producer cameras and the camera switcher go
// into the scene's settings, the layer arrays are rebuilt, and what older files wrote in their
// own way (trimmed-surface regions, subdivision levels, shape weights, layered-texture alphas,
// light angles) moves to where the scene keeps it.
#include "readers/legacy/Fbx6Reader.h"

#include "fileio/LayeredTextureAlphas.h"
#include "fileio/ProducerCameraPositions.h"
#include "fileio/ShapeWeightMover.h"
#include "geometry/FbxBlendShape.h"
#include "geometry/FbxBlendShapeChannel.h"
#include "geometry/FbxMesh.h"
#include "geometry/FbxSubDiv.h"
#include "geometry/FbxTrimNurbsSurface.h"
#include "geometry/LayerTextureMover.h"
#include "geometry/SceneLayerFixups.h"
#include "objects/ObjectCast.h"
#include "readers/legacy/LegacyScenePasses.h"
#include "scene/FbxNode.h"
#include "scene/FbxScene.h"
#include "scene/NameRenamingStrategy.h"

namespace kit
{

void Fbx6Reader::RunPostPasses(FbxScene& scene)
{
    FoldProducerCameraNodes(scene, modelsByName_, [this](FbxNode* node) { ForgetNodeName(node); });
    SceneLayerFixups::RebuildMaterialLayerArraysFbx6(&scene);
    SceneLayerFixups::RebuildTextureLayerArrays(&scene);
    FbxScene::FixSkeletonInheritTypes(scene.RootNodeOf());
    RemapCameraSwitcherIndices(scene, SwitcherIndexPlaces::kEveryLayerCurveNode);
    FixTrimmedSurfaces(scene);
    FixSubdivisions(scene);
    MoveShapeWeightsToChannels(scene);
    LayerTextureMover(Manager(), nullptr).LayerTexturesToMaterials(&scene);
    CopyTextureAlphasToLayers(scene);
    Fbx6NameDecodingStrategy().DecodeScene(&scene);
    CopyOlderLightAngles(scene);
    BindProducerCameraPositions(scene);
}

void Fbx6Reader::FixTrimmedSurfaces(FbxScene& scene)
{
    KitArray<FbxTrimNurbsSurface*> surfaces;
    scene.CollectMembers(surfaces);
    for (FbxTrimNurbsSurface* surface : surfaces)
        surface->RebuildRegions();
}

void Fbx6Reader::FixSubdivisions(FbxScene& scene)
{
    KitArray<FbxSubDiv*> subdivisions;
    scene.CollectMembers(subdivisions);
    for (FbxSubDiv* subdivision : subdivisions)
    {
        FbxNode* node = subdivision->OwnerNodeAt(0);
        if (!node || subdivision->LevelCount() < 1)
            continue;
        // An attribute there that is no mesh leaves the level without one.
        subdivision->StoreBaseMesh(ObjectCast<FbxMesh>(node->NodeAttributeAt(1)));
        const int attributes = node->CountNodeAttributes();
        if (attributes > 2)
            subdivision->StoreFinalMesh(ObjectCast<FbxMesh>(node->NodeAttributeAt(attributes - 1)));
    }
}

void Fbx6Reader::MoveShapeWeightsToChannels(FbxScene& scene)
{
    ShapeWeightMover mover(scene);
    KitArray<FbxGeometry*> geometries;
    scene.CollectMembers(geometries);
    for (FbxGeometry* geometry : geometries)
        for (int32_t d = 0, count = geometry->DeformerCountOfType(kBlendShapeDeformer); d < count;
             ++d)
        {
            auto* blendShape =
                ObjectCast<FbxBlendShape>(geometry->DeformerOfTypeAt(d, kBlendShapeDeformer));
            for (int32_t c = 0, channels = blendShape ? blendShape->ChannelCount() : 0;
                 c < channels; ++c)
            {
                FbxBlendShapeChannel* channel = blendShape->ChannelAt(c);
                if (FbxShape* target = channel ? channel->TargetAt(0) : nullptr)
                    mover.Move(*target, *channel, *geometry);
            }
        }
}

} // namespace kit
