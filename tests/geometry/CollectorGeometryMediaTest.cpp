/*
 * Checks that the object collector, walking down from a root node, reports the nodes whose
 * materials, textures or videos repeat a name seen earlier. Each of two child meshes has a
 * material layer and a texture layer. Each node is connected to its own Lambert called "Wood", and
 * both texture layers point to one shared texture that has a video linked. Only the second node is
 * reported, and the Seen and Matched lists give per-kind counts.
 */
#include "geometry/FbxFileTexture.h"
#include "geometry/FbxMesh.h"
#include "geometry/FbxSurfaceLambert.h"
#include "geometry/FbxVideo.h"
#include "geometry/LayerElementMaterial.h"
#include "geometry/LayerElementTexture.h"
#include "geometry/MeshLayer.h"
#include "geometry/NodeMaterials.h"
#include "objects/ObjectManagerFixture.h"
#include "scene/FbxNode.h"
#include "scene/ObjectCollector.h"

using namespace kit;

namespace
{

class CollectorGeometryMediaTest : public ObjectManagerTest
{
};

} // namespace

// Two nodes whose meshes show materials of one name and one texture with a video.
TEST_F(CollectorGeometryMediaTest, NodesWhoseMediaRepeatANameAreFound)
{
    FbxNode* root = FbxNode::MakeInManager(manager, "root");
    FbxTexture* bark = FbxFileTexture::MakeInManager(manager, "Bark");
    FbxVideo* video = FbxVideo::MakeInManager(manager, "BarkClip");
    // The video becomes a source of the texture, and the collector reaches it through the texture.
    bark->RootProperty().LinkSourceObject(video, 0);
    for (const char* name : {"left", "right"})
    {
        FbxNode* node = FbxNode::MakeInManager(manager, name);
        root->AttachChild(node);
        FbxMesh* mesh = FbxMesh::MakeInManager(manager, name);
        node->ConnectNodeAttribute(mesh);
        mesh->AddLayer();
        NodeMaterials::ConnectMaterial(node, FbxSurfaceLambert::MakeInManager(manager, "Wood"));
        LayerElementMaterial* materials = LayerElementMaterial::Create(mesh, "");
        mesh->LayerAt(0)->AssignMaterials(materials);
        LayerElementTexture* textures = LayerElementTexture::Create(mesh, "");
        mesh->LayerAt(0)->AssignTextures(LayerKind::FirstChannel, textures);
        // The direct array is given the address of the texture pointer, with the Reference type
        // code.
        textures->DirectArray()->Append(&bark, TypeCode::Reference);
    }

    ObjectCollector collector;
    collector.SetKindFlag(ObjectCollector::kMaterials, true);
    collector.SetKindFlag(ObjectCollector::kTextures, true);
    collector.SetKindFlag(ObjectCollector::kVideos, true);
    // The right node's "Wood" repeats the name of the left node's.
    const KitArray<FbxNode*>& found = collector.Run(root);
    // The left node's Wood is the first of that name, so it is not reported. The shared texture is
    // one object, so it is seen once and never matched.
    ASSERT_EQ(found.Count(), 1);
    EXPECT_STREQ(found[0]->ReadName(), "right");
    EXPECT_EQ(collector.Seen(ObjectCollector::kMaterials).Count(), 2);
    EXPECT_EQ(collector.Matched(ObjectCollector::kMaterials).Count(), 1);
    EXPECT_EQ(collector.Seen(ObjectCollector::kTextures).Count(), 1);
    ASSERT_EQ(collector.Seen(ObjectCollector::kVideos).Count(), 1);
    EXPECT_EQ(collector.Seen(ObjectCollector::kVideos)[0], video);
}
