// GeometryProcessor's scene pass: the attributes to convert, the nodes moved to the new ones,
// and the blend-shape animation carried over.
#include "geomproc/GeometryProcessor.h"

#include "animation/FbxAnimCurve.h"
#include "animation/FbxAnimCurveNode.h"
#include "animation/FbxAnimLayer.h"
#include "animation/FbxAnimStack.h"
#include "animation/GeometryShapeAnimation.h"
#include "foundation/UsableCores.h"
#include "geometry/FbxBlendShape.h"
#include "geometry/FbxBlendShapeChannel.h"
#include "geometry/FbxMesh.h"
#include "geometry/FbxNurbs.h"
#include "geometry/FbxNurbsSurface.h"
#include "geometry/FbxPatch.h"
#include "geometry/ObjectLinks.h"
#include "geomproc/MeshCutPipeline.h"
#include "geomproc/PreparedTriangleMesh.h"
#include "geomproc/SurfaceConverter.h"
#include "objects/ObjectFilter.h"
#include "scene/FbxNode.h"
#include "scene/FbxScene.h"

#include <algorithm>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

namespace kit
{

namespace
{

// Fewer polygons to cut in all are cut on the calling thread: the threads would cost more than
// they give.
constexpr int64_t kParallelPolygons = 16384;

// One mesh's cut and the arrays of its triangle mesh, made on a worker and taken by the scene
// pass.
struct MeshCut
{
    // Filled by CutPolygons on a worker and read by Convert on the calling thread after Await.
    TriangleOrigins origins;
    // Cleared by CutPolygons when a polygon gives no triangle; it makes TriangulateScene return
    // false.
    bool complete = true;
    // Seeded and filled only when not legacy; otherwise Convert receives it unready.
    PreparedTriangleMesh prepared;
};

// A checked downcast that gives null for null or for any object that is not a geometry, so callers
// test one pointer.
FbxGeometry* AsGeometry(FbxObject* object)
{
    return object && object->RuntimeClassIsA(FbxGeometry::ClassId)
               ? static_cast<FbxGeometry*>(object)
               : nullptr;
}

// The j-th blend shape of the geometry, null when it has none there.
FbxBlendShape* BlendShapeAt(const FbxGeometry& geometry, int32_t j)
{
    FbxDeformer* deformer = geometry.DeformerOfTypeAt(j, kBlendShapeDeformer);
    return deformer && deformer->RuntimeClassIsA(FbxBlendShape::ClassId)
               ? static_cast<FbxBlendShape*>(deformer)
               : nullptr;
}

// Unlinks every curve of the curve node's channels, destroying those that are then linked to
// nothing else when asked.
void DropChannelCurves(FbxAnimCurveNode& curveNode, bool dropCurves)
{
    // The channel's curves are listed before any is detached, so that detaching does not change
    // the list being read.
    KitArray<FbxAnimCurve*> curves;
    for (int channel = 0; channel < curveNode.CountChannels(); ++channel)
    {
        curves.Clear();
        for (int n = 0; n < curveNode.CountCurvesOnChannel(channel, nullptr); ++n)
            curves.Append(curveNode.CurveOnChannel(channel, n, nullptr));
        for (FbxAnimCurve* curve : curves)
        {
            curveNode.DetachCurve(curve, channel);
            // A curve is destroyed only when nothing feeds it and at most one link remains; a
            // curve still used elsewhere survives.
            if (dropCurves && curve->RootProperty().SourceObjectCount() == 0 &&
                curve->RootProperty().DestinationObjectCount() <= 1)
                curve->DropObject(false);
        }
    }
}

} // namespace

// The attributes and their link counts are listed before anything changes, because converting
// links new attributes to the scene and destroys replaced ones; attributes made during the pass
// are not visited. Without replace the recorded counts are 0 and are never read.
bool GeometryProcessor::TriangulateScene(FbxScene* scene, bool replace, bool legacy)
{
    if (!scene)
        return false;
    const int32_t count = SourceCountOf<FbxNodeAttribute>(*scene);
    KitArray<FbxNodeAttribute*> attributes;
    KitArray<int32_t> destinations;
    for (int32_t i = 0; i < count; ++i)
    {
        FbxNodeAttribute* attribute = SourceOfAt<FbxNodeAttribute>(*scene, i);
        attributes.Append(attribute);
        destinations.Append(replace ? attribute->RootProperty().DestinationObjectCount() : 0);
    }

    // The meshes to cut, each once, in attribute order: cutOf names an attribute's, -1 none.
    // Only the cuts and the new meshes' arrays go to the workers; the mesh objects are made and
    // the scene changed here, in order, as without them.
    std::vector<FbxMesh*> meshes;
    std::vector<int64_t> meshPolygons;
    std::vector<int32_t> cutOf(size_t(attributes.Count()), -1);
    int64_t polygons = 0;
    // With cutWorkers_ set to 1 nothing is listed, so CutWorkers(0, 0) returns min(1, 0) = 0, no
    // pipeline is made, and every mesh is cut in Convert.
    if (cutWorkers_ != 1)
    {
        std::unordered_set<const FbxMesh*> listed;
        for (int32_t i = 0; i < attributes.Count(); ++i)
            if (FbxMesh* mesh = MeshToCut(attributes[i]); mesh && listed.insert(mesh).second)
            {
                cutOf[size_t(i)] = int32_t(meshes.size());
                meshes.push_back(mesh);
                meshPolygons.push_back(mesh->PolygonCount());
                polygons += mesh->PolygonCount();
            }
    }
    // For example, with the default of 0 workers, three meshes of 20000 polygons in all on 8 cores
    // give min(3, 8) = 3 workers; 10000 polygons in all give 1, and then there is no pipeline.
    const int32_t workers = CutWorkers(int32_t(meshes.size()), polygons);
    std::vector<MeshCut> cuts;
    // Declared after cuts and meshes, so it is destroyed first, while the entries its callbacks
    // reference still exist.
    std::optional<MeshCutPipeline> pipeline;
    if (workers > 1)
    {
        cuts.resize(meshes.size());
        MeshCutPipeline::SeedFunction seed;
        // The prepared arrays are used only on the non-legacy path, so legacy passes an empty
        // seed.
        if (!legacy)
            seed = [&](int32_t k)
            {
                MeshCut& cut = cuts[size_t(k)];
                SeedTriangleMesh(*meshes[size_t(k)], cut.origins, cut.prepared);
            };
        pipeline.emplace(
            meshPolygons, workers,
            [&](GeometryProcessor& processor, int32_t k)
            {
                // Entry k is written only for mesh k, so no two workers touch the same MeshCut.
                MeshCut& cut = cuts[size_t(k)];
                processor.CutPolygons(*meshes[size_t(k)], legacy, cut.origins, cut.complete);
                if (!legacy)
                    PrepareTriangleMesh(*meshes[size_t(k)], cut.origins, cut.prepared);
            },
            std::move(seed));
    }

    bool succeeded = true;
    for (int32_t i = 0; i < attributes.Count(); ++i)
    {
        FbxNodeAttribute* attribute = attributes[i];
        bool complete = true;
        const int32_t k = pipeline ? cutOf[size_t(i)] : -1;
        if (k >= 0)
        {
            // Blocks until mesh k is cut, so Convert reads a finished cut.
            pipeline->Await(k, *this);
            complete = cuts[size_t(k)].complete;
        }
        FbxNodeAttribute* result = Convert(attribute, replace, legacy, complete,
                                           k >= 0 ? &cuts[size_t(k)].origins : nullptr,
                                           k >= 0 ? &cuts[size_t(k)].prepared : nullptr);
        if (k >= 0)
        {
            // The cut's arrays are freed as soon as its mesh exists, before Release returns the
            // entry to the pipeline.
            cuts[size_t(k)] = MeshCut();
            pipeline->Release(k);
        }
        // A mesh whose polygons partly gave no triangles still counts as a failure, although it
        // was converted.
        succeeded = succeeded && result && complete;
        // An attribute that lost its links on the way (a target shape whose channel went with
        // a replaced geometry) and is left on the scene at most goes too.
        if (!replace || result != attribute)
            continue;
        const PropertyRef& root = attribute->RootProperty();
        // For example, an attribute recorded with 2 links that now has 1 and no sources is
        // destroyed, while one recorded with 1 that still has 1 is kept.
        if (root.SourceObjectCount() == 0 && root.DestinationObjectCount() <= 1 &&
            root.DestinationObjectCount() < destinations[i])
            attribute->DropObject(false);
    }
    return succeeded;
}

// The same tests as Convert's mesh case, so only meshes that Convert would cut go to the workers.
FbxMesh* GeometryProcessor::MeshToCut(FbxNodeAttribute* attribute)
{
    if (!attribute || attribute->AttributeKind() != kMeshAttribute)
        return nullptr;
    FbxMesh* mesh = FbxMesh::AsMesh(attribute);
    return mesh && !mesh->AllTriangles() && mesh->ControlPointCount() != 0 ? mesh : nullptr;
}

int32_t GeometryProcessor::CutWorkers(int32_t meshes, int64_t polygons) const
{
    // An explicit count is capped by the meshes; with no meshes this gives 0, which means no
    // workers.
    if (cutWorkers_ > 0)
        return std::min(cutWorkers_, meshes);
    if (polygons < kParallelPolygons)
        return 1;
    // Reached for 0 or a negative count.
    return std::min(meshes, UsableCores());
}

FbxNodeAttribute* GeometryProcessor::TriangulateAttribute(FbxNodeAttribute* attribute, bool replace,
                                                          bool legacy)
{
    // Incomplete polygons are not reported here; only a null result signals failure.
    bool complete = true;
    return Convert(attribute, replace, legacy, complete);
}

FbxNodeAttribute* GeometryProcessor::Convert(FbxNodeAttribute* attribute, bool replace, bool legacy,
                                             bool& complete, const TriangleOrigins* cut,
                                             PreparedTriangleMesh* prepared)
{
    if (!attribute)
        return nullptr;
    FbxNodeAttribute* converted = nullptr;
    switch (attribute->AttributeKind())
    {
    case kMeshAttribute:
    {
        FbxMesh* mesh = FbxMesh::AsMesh(attribute);
        // A mesh that is already all triangles needs no conversion and counts as a success.
        if (!mesh || mesh->AllTriangles())
            return attribute;
        // A mesh without control points gives null, which counts as a failure.
        if (mesh->ControlPointCount() == 0)
            return nullptr;
        // Its polygons of fewer than three corners or with a corner of -1 give no triangle;
        // the others are cut all the same.
        converted = cut ? MakeTriangleMesh(mesh, legacy, *cut, prepared)
                        : Triangulate(mesh, legacy, complete);
        break;
    }
    case kNurbsAttribute:
        converted = SurfaceConverter(manager_).NurbsToMesh(FbxNurbs::AsNurbs(attribute));
        break;
    case kPatchAttribute:
        converted = SurfaceConverter(manager_).PatchToMesh(FbxPatch::AsPatch(attribute));
        break;
    case kNurbsSurfaceAttribute:
    {
        SurfaceConverter surfaces(manager_);
        FbxNurbs* nurbs = surfaces.NurbsSurfaceToNurbs(FbxNurbsSurface::AsNurbsSurface(attribute));
        converted = surfaces.NurbsToMesh(nurbs);
        // The NURBS on the way is on no node, and nothing needs it once sampled.
        if (nurbs)
            nurbs->DropObject(false);
        break;
    }
    default:
        // Any other kind is returned as it is: no animation is copied and its nodes are left
        // alone.
        return attribute;
    }

    // Animation is copied before the null check but only when both sides are geometries, so a
    // failed conversion copies nothing.
    FbxObject* owner = attribute->OwnerScene();
    FbxGeometry* oldGeometry = AsGeometry(attribute);
    FbxGeometry* newGeometry = AsGeometry(converted);
    if (owner && owner->RuntimeClassIsA(FbxScene::ClassId) && oldGeometry && newGeometry)
        CopyShapeAnimation(static_cast<FbxScene*>(owner), oldGeometry, newGeometry);
    if (!converted)
        return nullptr;

    // The nodes are listed first, because disconnecting the attribute changes the list of its
    // destinations.
    KitArray<FbxNode*> nodes;
    for (int32_t i = 0; i < DestinationCountOf<FbxNode>(*attribute); ++i)
        nodes.Append(DestinationOfAt<FbxNode>(*attribute, i));
    for (FbxNode* node : nodes)
    {
        if (replace)
            node->DisconnectNodeAttribute(attribute);
        node->ConnectNodeAttribute(converted);
        // The new attribute, linked last, becomes the default.
        node->defaultAttributeIndex.AssignAsInteger(node->CountNodeAttributes() - 1);
    }
    if (replace)
    {
        // The blend shapes are dropped only after their animation has been copied to the new
        // geometry above.
        if (oldGeometry)
            DropBlendShapes(oldGeometry, true);
        attribute->DropObject(false);
    }
    return converted;
}

bool GeometryProcessor::ConvertNodeNurbsSurface(FbxNode* node)
{
    FbxNurbsSurface* surface =
        node ? FbxNurbsSurface::AsNurbsSurface(node->DefaultNodeAttribute()) : nullptr;
    // Both null checks fall to the same false return, and the node is left untouched.
    FbxNurbs* nurbs = surface ? SurfaceConverter(manager_).NurbsSurfaceToNurbs(surface) : nullptr;
    if (!nurbs)
        return false;
    node->ReplaceNodeAttribute(nurbs);
    // The surface, set aside, goes unless another node still shows it.
    if (DestinationCountOf<FbxNode>(*surface) == 0)
        surface->DropObject(false);
    return true;
}

void GeometryProcessor::CopyShapeAnimation(FbxScene* scene, FbxGeometry* oldGeometry,
                                           FbxGeometry* newGeometry)
{
    FbxObjectManager* manager = scene->OwnerManager();
    for (int32_t s = 0; s < SourceCountOf<FbxAnimStack>(*scene); ++s)
    {
        const FbxAnimStack* stack = SourceOfAt<FbxAnimStack>(*scene, s);
        for (int l = 0; l < stack->LayerCount(); ++l)
        {
            FbxAnimLayer* layer = stack->LayerAt(l);
            // Blend shapes and channels are matched by index j and k between the two geometries,
            // not by name.
            for (int32_t j = 0; j < oldGeometry->DeformerCountOfType(kBlendShapeDeformer); ++j)
            {
                const FbxBlendShape* oldShape = BlendShapeAt(*oldGeometry, j);
                if (!oldShape)
                    continue;
                FbxBlendShape* newShape = BlendShapeAt(*newGeometry, j);
                if (!newShape)
                    newShape = FbxBlendShape::MakeInManager(manager, oldShape->ReadName());
                for (int32_t k = 0; k < oldShape->ChannelCount(); ++k)
                {
                    const FbxBlendShapeChannel* oldChannel = oldShape->ChannelAt(k);
                    if (!oldChannel)
                        continue;
                    FbxBlendShapeChannel* newChannel = newShape ? newShape->ChannelAt(k) : nullptr;
                    if (!newChannel)
                        newChannel =
                            FbxBlendShapeChannel::MakeInManager(manager, oldChannel->ReadName());
                    // With false the old curve is only looked up, never created; with true a
                    // missing curve is made on the new geometry.
                    FbxAnimCurve* oldCurve =
                        GeometryShapeAnimation::ShapeChannelCurve(oldGeometry, j, k, layer, false);
                    if (oldCurve)
                    {
                        if (FbxAnimCurve* newCurve = GeometryShapeAnimation::ShapeChannelCurve(
                                newGeometry, j, k, layer, true))
                            newCurve->CopyCurveFrom(*oldCurve, true);
                    }
                    else
                        FbxGeometry::StoreDeformPercent(newChannel,
                                                        FbxGeometry::ReadDeformPercent(oldChannel));
                }
            }
        }
    }
}

void GeometryProcessor::DropBlendShapes(FbxGeometry* geometry, bool dropCurves)
{
    const ObjectFilter curveNodes = ObjectFilter::ForClass(FbxAnimCurveNode::ClassId);
    // Each loop takes entry 0 again, since dropping an object takes it out of the list being
    // walked; the loop ends when none is left.
    while (FbxBlendShape* blendShape = BlendShapeAt(*geometry, 0))
    {
        while (FbxBlendShapeChannel* channel = blendShape->ChannelAt(0))
        {
            const PropertyRef& percent = channel->deformPercent;
            while (FbxObject* source = percent.SourceObjectOfAt(curveNodes, 0))
            {
                DropChannelCurves(*static_cast<FbxAnimCurveNode*>(source), dropCurves);
                source->DropObject(false);
            }
            channel->DropObject(false);
        }
        blendShape->DropObject(false);
    }
}

} // namespace kit
