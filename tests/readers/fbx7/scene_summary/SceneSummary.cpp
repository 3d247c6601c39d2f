// scene_summary <file.fbx>: imports the file into a scene and prints a stable text summary of
// it (version, node tree, meshes, materials, textures, animation) ending with one line of
// counts, so that tests and people can compare what a read produced.
#include "animation/FbxAnimCurve.h"
#include "animation/FbxAnimCurveNode.h"
#include "animation/FbxAnimLayer.h"
#include "animation/FbxAnimStack.h"
#include "animation/NodeTransforms.h"
#include "fileio/FbxIOSettings.h"
#include "fileio/FbxImporter.h"
#include "foundation/HugePageHeap.h"
#include "geometry/FbxBlendShape.h"
#include "geometry/FbxFileTexture.h"
#include "geometry/FbxMesh.h"
#include "geometry/FbxNurbs.h"
#include "geometry/FbxNurbsSurface.h"
#include "geometry/FbxSkin.h"
#include "geometry/FbxSurfaceMaterial.h"
#include "geometry/FbxVideo.h"
#include "geometry/LayerElementNames.h"
#include "geometry/MeshLayer.h"
#include "objects/FbxObjectManager.h"
#include "scene/FbxCamera.h"
#include "scene/FbxLight.h"
#include "scene/FbxNode.h"
#include "scene/FbxScene.h"
#include "scene/NodeTreeWalk.h"

#include <cstdio>

using namespace kit;

namespace
{

// Maps the attribute's kind code to a name by indexing kNames, so the table's order must follow
// the kind codes. A null attribute gives "none", and a code outside the table gives "unknown".
const char* AttributeKindName(const FbxNodeAttribute* attribute)
{
    static const char* const kNames[] = {
        "unknown", "null", "marker", "skeleton", "mesh", "nurbs", "patch", "camera",
        "camera_stereo", "camera_switcher", "light", "optical_reference", "optical_marker",
        "nurbs_curve", "trim_nurbs_surface", "boundary", "nurbs_surface", "shape", "lod_group",
        "subdiv", "cached_effect", "line"};
    if (!attribute)
        return "none";
    const int kind = attribute->AttributeKind();
    return kind >= 0 && kind < int(sizeof(kNames) / sizeof(kNames[0])) ? kNames[kind] : "unknown";
}

// Adding zero turns -0 into 0, which a different rounding path may give for the same value.
void PrintVector(const char* label, const Vec4d& v)
{
    // %.6g keeps six significant digits, so rounding differences below that do not change the
    // text.
    std::printf(" %s=(%.6g %.6g %.6g)", label, v[0] + 0.0, v[1] + 0.0, v[2] + 0.0);
}

// Depth first, each node once: a file decides how deep the tree is.
int PrintNodeTree(FbxNode* root)
{
    int count = 0;
    // count gathers every node the walk visits; the total goes into the final counts line.
    WalkNodeTree(root,
                 [&count](const FbxNode* visited, int depth)
                 {
                     // The walk hands out const nodes, but the calls below take a non-const one,
                     // hence the cast.
                     FbxNode* node = const_cast<FbxNode*>(visited);
                     std::printf("node %d \"%s\" %s", depth, node->ReadName(),
                                 AttributeKindName(node->DefaultNodeAttribute()));
                     // The infinite time gives the static local values, free of animation.
                     const TimeValue still = TimeValue::Infinite();
                     PrintVector("t", NodeTransforms::LocalTranslationAt(node, still));
                     PrintVector("r", NodeTransforms::LocalRotationAt(node, still));
                     PrintVector("s", NodeTransforms::LocalScalingAt(node, still));
                     std::printf("\n");
                     ++count;
                     return true;
                 });
    return count;
}

void PrintLayerElements(const FbxMesh& mesh)
{
    for (int32_t l = 0; l < mesh.LayerCount(); ++l)
    {
        const MeshLayer* layer = mesh.LayerAt(l);
        if (!layer)
            continue;
        std::printf("  layer %d:", l);
        // Plain kinds from Normal to LastPlain are printed by their file names. UV lies in that
        // range but is skipped here, because the channel loop below prints UVs per texture
        // channel.
        for (int32_t kind = LayerKind::Normal; kind <= LayerKind::LastPlain; ++kind)
            if (kind != LayerKind::UV && layer->ElementOfKind(kind, false))
                std::printf(" %s", LayerKindFileName(kind));
        // Each texture channel is asked for two elements: with true it is printed under its UV
        // name, and with false under its texture name.
        for (int32_t kind = LayerKind::FirstChannel; kind <= LayerKind::LastChannel; ++kind)
        {
            if (layer->ElementOfKind(kind, true))
                std::printf(" %s", LayerUVFileName(kind));
            if (layer->ElementOfKind(kind, false))
                std::printf(" %s", LayerTextureFileName(kind));
        }
        std::printf("\n");
    }
}

// Both helpers select scene members by the class id. MemberAt casts without a further check and
// relies on that class id lookup.
template <class T> int Count(const FbxScene& scene)
{
    return scene.CountMembersOf(T::ClassId);
}

template <class T> T* MemberAt(const FbxScene& scene, int index)
{
    return static_cast<T*>(scene.MemberOfAt(T::ClassId, index));
}

// Adds the curves on the curve node's channels and their keys.
void CountCurvesOf(const FbxAnimCurveNode& curveNode, int& curves, int& keys)
{
    const int channels = curveNode.CountChannels();
    for (int c = 0; c < channels; ++c)
        for (int i = 0, count = curveNode.CountCurvesOnChannel(c, nullptr); i < count; ++i)
        {
            ++curves;
            if (const FbxAnimCurve* curve = curveNode.CurveOnChannel(c, i, nullptr))
                keys += curve->KeyTotal();
        }
}

void PrintAnimation(const FbxScene& scene)
{
    for (int s = 0, stacks = Count<FbxAnimStack>(scene); s < stacks; ++s)
    {
        const FbxAnimStack* stack = MemberAt<FbxAnimStack>(scene, s);
        std::printf("anim_stack \"%s\" layers=%d\n", stack->ReadName(), stack->LayerCount());
        for (int l = 0; l < stack->LayerCount(); ++l)
        {
            const FbxAnimLayer* layer = stack->LayerAt(l);
            if (!layer)
                continue;
            const PropertyRef& root = layer->RootProperty();
            int curveNodes = 0;
            int curves = 0;
            int keys = 0;
            for (int i = 0, sources = root.SourceObjectCount(); i < sources; ++i)
            {
                FbxObject* source = root.SourceObjectAt(i);
                // Only sources of the layer that are curve nodes count; other objects connected to
                // the layer are skipped.
                if (!source || !source->RuntimeClassIsA(FbxAnimCurveNode::ClassId))
                    continue;
                ++curveNodes;
                CountCurvesOf(*static_cast<FbxAnimCurveNode*>(source), curves, keys);
            }
            std::printf(" anim_layer \"%s\" curve_nodes=%d curves=%d keys=%d\n",
                        layer->ReadName(), curveNodes, curves, keys);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    kit::RestartWithHugePageHeap(argv, kit::kHugePageHeapInputBytes);
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: scene_summary <file.fbx>\n");
        return 2;
    }
    // The importer, its settings and the scene are all made in this manager, which is disposed of
    // before each return from here on.
    FbxObjectManager* manager = FbxObjectManager::MakeManager();
    FbxImporter* importer = FbxImporter::MakeInstance(manager, "");
    importer->AttachIOSettings(FbxIOSettings::MakeInManager(manager, "IOSRoot"), false);
    FbxScene* scene = FbxScene::MakeInManager(manager, "scene");
    // A failed prepare or import prints the status message on stdout, where the summary would have
    // gone, and exits with 1; a wrong argument count exits with 2.
    if (!importer->PrepareFile(argv[1], -1, nullptr) || !importer->RunImport(scene))
    {
        std::printf("%s\n", importer->Status().MessageText());
        manager->DisposeManager();
        return 1;
    }

    int major = 0, minor = 0, revision = 0;
    importer->FormatVersion(major, minor, revision);
    std::printf("version %d.%d.%d\n", major, minor, revision);

    // nodes counts what the walk reaches from the root node, not the scene's node members.
    const int nodes = PrintNodeTree(scene->RootNodeOf());

    int vertices = 0, indices = 0, faces = 0;
    // Each count walks the scene's members: taken once, not once a member.
    const int meshCount = Count<FbxMesh>(*scene);
    for (int m = 0; m < meshCount; ++m)
    {
        const FbxMesh* mesh = MemberAt<FbxMesh>(*scene, m);
        std::printf("mesh \"%s\" control_points=%d polygons=%d corners=%d\n", mesh->ReadName(),
                    mesh->ControlPointCount(), mesh->PolygonCount(), mesh->CornerCount());
        PrintLayerElements(*mesh);
        vertices += mesh->ControlPointCount();
        indices += mesh->CornerCount();
        faces += mesh->PolygonCount();
    }
    const int materialCount = Count<FbxSurfaceMaterial>(*scene);
    for (int m = 0; m < materialCount; ++m)
    {
        const FbxSurfaceMaterial* material = MemberAt<FbxSurfaceMaterial>(*scene, m);
        std::printf("material \"%s\" shading=\"%s\"\n", material->ReadName(),
                    material->ShadingModel().ValueAsString().ConstChars());
    }
    const int textureCount = Count<FbxFileTexture>(*scene);
    for (int t = 0; t < textureCount; ++t)
    {
        const FbxFileTexture* texture = MemberAt<FbxFileTexture>(*scene, t);
        std::printf("texture \"%s\" file=\"%s\"\n", texture->ReadName(), texture->FileName());
    }
    PrintAnimation(*scene);

    int keyframes = 0;
    // keyframes totals the keys of every curve in the scene, whereas the anim_layer lines count
    // only the curves reached through a layer's curve nodes.
    const int curveCount = Count<FbxAnimCurve>(*scene);
    for (int c = 0; c < curveCount; ++c)
        keyframes += MemberAt<FbxAnimCurve>(*scene, c)->KeyTotal();

    // Cameras, lights, skins, blend shapes, nurbs and videos appear only in this line. The nurbs
    // figure adds plain nurbs and nurbs surfaces together.
    std::printf("nodes=%d meshes=%d materials=%d anim_stacks=%d vertices=%d indices=%d faces=%d "
                "cameras=%d lights=%d skins=%d blend_shapes=%d nurbs=%d textures=%d videos=%d "
                "anim_curves=%d keyframes=%d\n",
                nodes, meshCount, materialCount,
                Count<FbxAnimStack>(*scene), vertices, indices, faces, Count<FbxCamera>(*scene),
                Count<FbxLight>(*scene), Count<FbxSkin>(*scene), Count<FbxBlendShape>(*scene),
                Count<FbxNurbs>(*scene) + Count<FbxNurbsSurface>(*scene),
                textureCount, Count<FbxVideo>(*scene), curveCount,
                keyframes);
    manager->DisposeManager();
    return 0;
}
