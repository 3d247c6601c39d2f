// How the records of the "Objects" section of 6.x files become objects: the class a model
// without subtype gets, materials named twice, poses that come to nothing and the records that
// only a scene takes.
#include "Fbx6ReadFixture.h"

#include "foundation/KitStatus.h"
#include "geometry/FbxMesh.h"
#include "geometry/FbxSkin.h"
#include "geometry/FbxSurfaceMaterial.h"
#include "objects/ObjectCast.h"
#include "scene/FbxCameraSwitcher.h"
#include "scene/FbxNode.h"
#include "scene/FbxPose.h"
#include "scene/LegacyCameraSettings.h"

#include <string>

using namespace kit;
using namespace kit_test;

namespace
{

// The objects of the class that the manager holds, wherever they are.
int LiveObjectsOf(FbxObjectManager& manager, ClassRef classRef)
{
    // Counts across the whole manager, not one document, so an object that was merely detached
    // still counts while a destroyed one does not.
    int count = 0;
    for (int i = 0; i < manager.ObjectCount(); ++i)
        count += manager.ObjectAt(i)->RuntimeClassIsA(classRef) ? 1 : 0;
    return count;
}

// A null model "A" and a bind pose naming the node given.
template <class Writer> void WriteNullAndPose(Writer& w, const std::string& poseNode)
{
    BeginObject(w, "Model", "A", "Null").Begin("Version").Int(232).End().End();
    // A bind pose with exactly one entry, "NbPoseNodes" 1, naming poseNode with an identity
    // matrix.
    BeginObject(w, "Pose", "Bind", "BindPose");
    w.Begin("NbPoseNodes").Int(1).End();
    w.Begin("PoseNode");
    w.Begin("Node").String(poseNode).End();
    w.Begin("Matrix").DoubleArray({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}).End();
    w.End();
    w.End();
}

} // namespace

using Fbx6ObjectTableTest = Fbx6ReadTest;
FBX6_ENCODINGS(Fbx6ObjectTableTest);

TEST_P(Fbx6ObjectTableTest, AModelWithoutSubtypeIsAMeshUnlessItIsTheCameraSwitcher)
{
    ASSERT_TRUE(ReadFile(
        [](auto& w)
        {
            WriteDefinitions(w, {"Model"});
            w.Begin("Objects");
            // No subtype here; only the name "Camera Switcher" makes this model a switcher instead
            // of a mesh.
            BeginObject(w, "Model", "Camera Switcher", "");
            w.Begin("Version").Int(232).End();
            // Read back below as the switcher's default camera index, 3.
            w.Begin("CameraId").Int(3).End();
            w.End();
            BeginObject(w, "Model", "Box", "").Begin("Version").Int(232).End().End();
            w.End();
        }))
        << status.MessageText();
    FbxNode* box = scene->FindNodeNamed("Box");
    ASSERT_NE(box, nullptr);
    EXPECT_NE(box->MeshAttribute(), nullptr);
    // The switcher's node leaves the tree for the scene's camera settings.
    ASSERT_NE(scene->CameraSettings(), nullptr);
    auto* switcher = ObjectCast<FbxCameraSwitcher>(scene->CameraSettings()->CameraSwitcher());
    ASSERT_NE(switcher, nullptr);
    EXPECT_EQ(switcher->DefaultCameraIndexOf(), 3);
}

TEST_P(Fbx6ObjectTableTest, ASecondMaterialOfOneNameIsPassedOver)
{
    ASSERT_TRUE(ReadFile(
        [](auto& w)
        {
            WriteDefinitions(w, {"Material"});
            w.Begin("Objects");
            // Two materials named "Wood": the first has an emissive factor of 0.25, the second
            // 0.75.
            for (double emissive : {0.25, 0.75})
            {
                BeginObject(w, "Material", "Wood", "");
                w.Begin("Version").Int(102).End();
                w.Begin("ShadingModel").String("phong").End();
                w.Begin("Properties60");
                BeginProperty(w, "EmissiveFactor", "double", nullptr, "").Double(emissive).End();
                w.End();
                w.End();
            }
            w.End();
        }))
        << status.MessageText();
    EXPECT_EQ(scene->CountMembersOf(FbxSurfaceMaterial::ClassId), 1);
    // Also one in the whole manager, so the second record creates no object at all rather than one
    // left detached.
    EXPECT_EQ(LiveObjectsOf(*manager, FbxSurfaceMaterial::ClassId), 1);
    FbxObject* wood = ObjectNamed("Material::Wood");
    ASSERT_NE(wood, nullptr);
    // The surviving object holds 0.25, so the first record is the one kept.
    EXPECT_EQ(wood->FindPropertyByPath("EmissiveFactor", true).ValueAsDouble(), 0.25);
}

TEST_P(Fbx6ObjectTableTest, ABindPoseWhoseNodesDoNotReadIsDestroyed)
{
    const struct
    {
        const char* node;
        bool kept;
    } kCases[] = {{"Model::A", true}, {"Model::Nowhere", false}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.node);
        // A full teardown and setup per case, so the manager-wide count below sees only this
        // case's objects.
        TearDown();
        SetUp();
        ASSERT_TRUE(ReadFile(
            [&](auto& w)
            {
                WriteDefinitions(w, {"Model", "Pose"});
                w.Begin("Objects");
                WriteNullAndPose(w, c.node);
                w.End();
            }))
            << status.MessageText();
        EXPECT_EQ(scene->MemberOfNamed(FbxPose::ClassId, "Bind") != nullptr, c.kept);
        // The manager holds no pose in the failing case, so the pose is destroyed, not only
        // detached from the scene.
        EXPECT_EQ(LiveObjectsOf(*manager, FbxPose::ClassId), c.kept ? 1 : 0);
    }
}

TEST_P(Fbx6ObjectTableTest, DeformersAndPosesAreReadIntoScenesOnly)
{
    for (bool intoScene : {true, false})
    {
        SCOPED_TRACE(intoScene);
        TearDown();
        SetUp();
        // For the second pass a plain document replaces the scene as the read target.
        if (!intoScene)
            document = FbxDocument::MakeInManager(manager, "library");
        ASSERT_TRUE(ReadFile(
            [](auto& w)
            {
                WriteDefinitions(w, {"Model", "Deformer", "Pose"});
                w.Begin("Objects");
                WriteNullAndPose(w, "Model::A");
                BeginObject(w, "Deformer", "Skin", "Skin").Begin("Version").Int(101).End().End();
                BeginObject(w, "Deformer", "Bend", "Bender").Begin("Version").Int(100).End().End();
                w.End();
            }))
            << status.MessageText();
        // Models are read into either kind of document.
        EXPECT_NE(ObjectNamed("Model::A"), nullptr);
        EXPECT_EQ(ObjectNamed("Deformer::Skin") != nullptr, intoScene);
        EXPECT_EQ(ObjectNamed("Deformer::Bend") != nullptr, intoScene);
        EXPECT_EQ(LiveObjectsOf(*manager, FbxSkin::ClassId), intoScene ? 1 : 0);
        // The count of 2 includes the skin, since RuntimeClassIsA matches subclasses and the skin
        // is counted once as FbxSkin.
        EXPECT_EQ(LiveObjectsOf(*manager, FbxDeformer::ClassId), intoScene ? 2 : 0);
        EXPECT_EQ(LiveObjectsOf(*manager, FbxPose::ClassId), intoScene ? 1 : 0);
    }
}
