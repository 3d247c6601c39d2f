/*
 * Exercises ObjectCollector, which walks a node tree from a start node and keeps, per kind, the
 * objects it has seen and the ones it matched. It also exercises ListCollectedNames, which appends
 * each repeated node name to a text. A geometry-media hook, installed through a static on the
 * collector and fed from the two global arrays, lets a test supply materials and textures for each
 * geometry node. TearDown removes the hook, empties the arrays and clears the probe class id, so
 * the next test starts with none of them in place.
 */
#include "SceneTestClasses.h"

#include "scene/FbxScene.h"
#include "scene/ObjectCollector.h"

using namespace kit;
using kit_test::SceneTest;

namespace
{

// The geometry layer stands in: every geometry's node uses the objects of gMaterials in one
// layer group, and the textures in one channel group.
KitArray<FbxObject*> gMaterials;
using GeometryMesh = kit_test::ProbeAttribute<kMeshAttribute, 1>;
KitArray<FbxObject*> gTextures;

// Appends the whole array for the asked kind as one group and records where that group ends: two
// materials appended to an empty list give group ends {2}. Other kinds and empty arrays add
// nothing, so no empty group is recorded.
void ProbeGeometryMedia(const FbxNodeAttribute*, const FbxNode*, ObjectCollector::Kind kind,
                        KitArray<FbxObject*>& objects, KitArray<int>& groupEnds)
{
    const KitArray<FbxObject*>* group = kind == ObjectCollector::kMaterials  ? &gMaterials
                                        : kind == ObjectCollector::kTextures ? &gTextures
                                                                             : nullptr;
    if (!group || group->IsEmpty())
        return;
    objects.AppendArray(*group);
    groupEnds.Append(objects.Count());
}

class ObjectCollectorTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        // The name "start" matters: a later node of the same name counts as a repeat.
        root = Node("start");
    }
    void TearDown() override
    {
        ObjectCollector::InstallGeometryMedia(nullptr);
        gMaterials.Clear();
        gTextures.Clear();
        SceneTest::TearDown();
        GeometryMesh::ClassId.Clear();
    }
    // Returns the new child so calls can nest.
    FbxNode* Under(FbxNode* parent, const char* name)
    {
        FbxNode* node = Node(name);
        parent->AttachChild(node);
        return node;
    }
    FbxNode* root = nullptr;
};

} // namespace

TEST_F(ObjectCollectorTest, RepeatedNamesAreListedOnceInOrder)
{
    FbxNode* a = Under(root, "A");
    Under(a, "B");
    Under(a, "A");
    Under(root, "C");
    Under(root, "B");
    Under(root, "A");
    KitString text("names:");
    // Names under start are A, B, A, C, B, A, so A and B repeat. The return is false and each
    // repeated name is appended once, on its own indented line, in first-seen order.
    EXPECT_FALSE(ListCollectedNames(root, text));
    EXPECT_STREQ(text, "names:\n    A\n    B");

    ObjectCollector collector;
    // All seven nodes are seen, and a name seen before matches: the second and third A plus the
    // second B give the three results.
    const KitArray<FbxNode*>& results = collector.Run(root);
    EXPECT_EQ(results.Count(), 3);
    EXPECT_EQ(collector.Matched(ObjectCollector::kNodes).Count(), 3);
    EXPECT_EQ(collector.Seen(ObjectCollector::kNodes).Count(), 7);
}

TEST_F(ObjectCollectorTest, NoRepeatLeavesTheTextAlone)
{
    // With no repeated name the call returns true and leaves the text as it was.
    Under(Under(root, "A"), "B");
    KitString text("unchanged");
    EXPECT_TRUE(ListCollectedNames(root, text));
    EXPECT_STREQ(text, "unchanged");

    // The start node takes part.
    Under(root, "start");
    EXPECT_FALSE(ListCollectedNames(root, text));
    EXPECT_STREQ(text, "unchanged\n    start");
}

TEST_F(ObjectCollectorTest, ReferenceSceneNamesMatch)
{
    FbxScene* reference = FbxScene::MakeInManager(manager, "reference");
    FbxNode* arm = FbxNode::MakeInContainer(reference, "Arm");
    reference->RootNodeOf()->AttachChild(arm);
    Under(root, "Arm");
    // Only "Arm" matches, because the reference root is not searched.
    Under(root, "RootNode"); // the reference root itself is not searched
    ObjectCollector collector(reference);
    EXPECT_EQ(collector.Run(root).Count(), 1);
    EXPECT_STREQ(collector.Matched(ObjectCollector::kNodes)[0]->ReadName(), "Arm");
}

TEST_F(ObjectCollectorTest, GeometryMediaAreCollected)
{
    ObjectCollector::InstallGeometryMedia(ProbeGeometryMedia);
    // A mesh of the geometry class stands in for the geometry layer's.
    GeometryMesh::ClassId = manager->RegisterRuntimeClass(
        "ProbeGeometryMesh", ClassNamed("FbxGeometry", FbxNodeAttribute::ClassId),
        &GeometryMesh::Allocate, nullptr, nullptr);
    ClassRef materialClass = ClassNamed("ProbeMaterial", FbxObject::ClassId);
    ClassRef textureClass = ClassNamed("ProbeTexture", FbxObject::ClassId);
    FbxObject* wood = Make(materialClass, "Wood");
    // Same name as wood but a separate object, kept out of the groups until the second run.
    FbxObject* otherWood = Make(materialClass, "Wood");
    FbxObject* bark = Make(textureClass, "Bark");
    gMaterials.Append(wood);
    gTextures.Append(bark);

    for (const char* name : {"left", "right"})
    {
        FbxNode* node = Under(root, name);
        ASSERT_TRUE(node->ConnectNodeAttribute(GeometryMesh::MakeInManager(manager, "mesh")));
    }

    // With the material flag clear, a shared material is seen once per use.
    ObjectCollector plain;
    plain.Run(root);
    // Each node reports wood once, giving two sightings; with the flag clear nothing matches.
    EXPECT_EQ(plain.Seen(ObjectCollector::kMaterials).Count(), 2);
    EXPECT_EQ(plain.Matched(ObjectCollector::kMaterials).Count(), 0);

    // With the flags set, a material of a name seen before matches, and the nodes that use it
    // are results.
    gMaterials.Append(otherWood);
    ObjectCollector media;
    media.SetKindFlag(ObjectCollector::kMaterials, true);
    media.SetKindFlag(ObjectCollector::kTextures, true);
    EXPECT_EQ(media.Run(root).Count(), 2);
    EXPECT_EQ(media.Seen(ObjectCollector::kMaterials).Count(), 2);
    EXPECT_EQ(media.Matched(ObjectCollector::kMaterials).Count(), 2);
    EXPECT_EQ(media.Matched(ObjectCollector::kTextures).Count(), 1);
    EXPECT_EQ(media.Seen(ObjectCollector::kTextures).Count(), 1);
}

TEST_F(ObjectCollectorTest, GenericNodeNames)
{
    ObjectCollector collector;
    // No match for a null name or for "generic", whether the kind flag keeps its default or is
    // cleared.
    EXPECT_FALSE(collector.MatchGenericNodeName(nullptr));
    EXPECT_FALSE(collector.MatchGenericNodeName("generic"));
    collector.SetKindFlag(ObjectCollector::kGenericNodes, false);
    EXPECT_FALSE(collector.MatchGenericNodeName("generic"));
}
