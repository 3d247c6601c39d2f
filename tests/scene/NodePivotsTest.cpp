/*
 * Tests a node's two pivot sets, how set 0 (kSourcePivotSet) is mirrored into the node's transform
 * record, and how SyncPivotsFromProperties fills both from the node's properties. A set gets its
 * own record only once a non-default value is written, and until then reads give the defaults. The
 * quaternion mode set by a sync is also handed to every animation stack of the node's scene
 * through an installable hook. Copying, cloning with look-at targets, and the NodeLimitsView
 * wrapper are checked last.
 */
#include "SceneTestClasses.h"

#include "objects/FbxDocument.h"
#include "scene/EulerOrderMath.h"
#include "scene/FbxNode.h"
#include "scene/NodeLimitsView.h"

using namespace kit;
using kit_test::D3;
using kit_test::SceneTest;

namespace
{

// Fixture giving each test a fresh node named "node".
class NodePivotsTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        node = Node("node");
    }
    FbxNode* node = nullptr;
};

} // namespace

TEST_F(NodePivotsTest, DefaultValuesAllocateNothing)
{
    // Zero pivot, unit scaling and order 0 are all defaults, so none of these writes makes a set
    // record.
    node->WriteRotationPivot(kSourcePivotSet, Vec4d(0, 0, 0, 0));
    node->WriteGeometricScaling(kDestinationPivotSet, Vec4d(1, 1, 1, 5)); // w is not compared
    node->WriteRotationOrderOf(kSourcePivotSet, 0);
    EXPECT_FALSE(node->HasPivotSetRecord(kSourcePivotSet));
    EXPECT_FALSE(node->HasPivotSetRecord(kDestinationPivotSet));
    EXPECT_FALSE(node->TransformData().HasRotationPivot());
    // With no record the read still gives a point with w of 1.
    const Vec4d& pivot = node->RotationPivotOf(kSourcePivotSet);
    EXPECT_DOUBLE_EQ(pivot.w, 1.0);
    EXPECT_EQ(node->GeometricScalingOf(kSourcePivotSet), Vec4d(1, 1, 1));

    // A non-default value makes the set's record.
    node->WriteGeometricScaling(kDestinationPivotSet, Vec4d(2, 1, 1, 0));
    EXPECT_TRUE(node->HasPivotSetRecord(kDestinationPivotSet));
    EXPECT_EQ(node->GeometricScalingOf(kDestinationPivotSet), Vec4d(2, 1, 1));

    // Once the set holds values, the default is stored too.
    node->WriteGeometricScaling(kDestinationPivotSet, Vec4d(1, 1, 1));
    EXPECT_EQ(node->GeometricScalingOf(kDestinationPivotSet), Vec4d(1, 1, 1));
}

TEST_F(NodePivotsTest, SetZeroIsMirroredIntoTheTransformRecord)
{
    // A set-0 write also lands in the transform record, while the set-1 write below does not.
    node->WriteRotationOffset(kSourcePivotSet, Vec4d(1, 2, 3));
    node->WriteScalingPivot(kDestinationPivotSet, Vec4d(4, 5, 6));
    EXPECT_TRUE(node->TransformData().HasRotationOffset());
    EXPECT_FALSE(node->TransformData().HasScalingPivot());
    EXPECT_EQ(node->RotationOffsetOf(kSourcePivotSet), Vec4d(1, 2, 3));
    EXPECT_EQ(node->ScalingPivotOf(kDestinationPivotSet), Vec4d(4, 5, 6));
    // Fields never written read as zero.
    EXPECT_EQ(node->ScalingPivotOf(kSourcePivotSet), Vec4d(0, 0, 0));

    node->WritePreRotation(kSourcePivotSet, Vec4d(0, 0, 90));
    EXPECT_TRUE(node->TransformData().Rotation().HasPreRotation());
    // The set keeps the spheric order, but the transform record keeps 0 for it.
    node->WriteRotationOrderOf(kSourcePivotSet, kSphericXYZ);
    EXPECT_EQ(node->RotationOrderOf(kSourcePivotSet), kSphericXYZ);
    EXPECT_EQ(node->TransformData().RotationOrder(), 0);
}

TEST_F(NodePivotsTest, StatesFlagsAndModes)
{
    node->WritePivotStateOf(kSourcePivotSet, 0);
    EXPECT_EQ(node->PivotStateOf(kSourcePivotSet), 0);
    // After 0, a write of 1 leaves the state at 0.
    node->WritePivotStateOf(kSourcePivotSet, 1); // ignored
    EXPECT_EQ(node->PivotStateOf(kSourcePivotSet), 0);

    // Writing false, the default, to set 1 still makes its record.
    node->WriteRotationSpaceForLimitOnlyOf(kDestinationPivotSet, false);
    EXPECT_TRUE(node->HasPivotSetRecord(kDestinationPivotSet));

    // Only the set-0 write reaches the node's quaternionInterpolate property.
    node->WriteQuaternionInterpolationOf(kDestinationPivotSet, 3);
    EXPECT_EQ(node->quaternionInterpolate.ValueAsInteger(), 0);
    node->WriteQuaternionInterpolationOf(kSourcePivotSet, 3);
    EXPECT_EQ(node->quaternionInterpolate.ValueAsInteger(), 3);
    EXPECT_EQ(node->QuaternionInterpolationOf(kSourcePivotSet), 3);

    // This write turns on the transform record's rotation limits, while the property-only write
    // below leaves them on.
    EXPECT_TRUE(node->WriteRotationActive(true));
    EXPECT_TRUE(node->TransformData().RotationLimits().IsActive());
    EXPECT_TRUE(node->RotationActiveOf());
    node->WriteRotationActiveProperty(false);
    EXPECT_TRUE(node->TransformData().RotationLimits().IsActive());

    // Inherit type 2 maps to kInheritRrs in the transform record.
    node->WriteInheritType(2);
    EXPECT_EQ(node->InheritTypeOf(), 2);
    EXPECT_EQ(node->TransformData().InheritTypeOf(), kInheritRrs);

    // The three stiffness values go to separate properties and read back with w at 0.
    node->WriteRotationStiffness(1, 2, 3);
    const Vec4d stiffness = node->RotationStiffnessOf();
    EXPECT_EQ(stiffness, Vec4d(1, 2, 3));
    EXPECT_DOUBLE_EQ(stiffness.w, 0.0);
    EXPECT_DOUBLE_EQ(node->rotationStiffnessY.ValueAsDouble(), 2.0);
}

TEST_F(NodePivotsTest, SyncTakesSphericOrderIntoSetZeroOnly)
{
    // Order 6 is spheric, so set 0 keeps it while the transform record keeps 0.
    node->rotationOrder.AssignAsInteger(6);
    node->SyncPivotsFromProperties();
    EXPECT_EQ(node->RotationOrderOf(kSourcePivotSet), 6);
    EXPECT_EQ(node->TransformData().RotationOrder(), 0);
}

TEST_F(NodePivotsTest, SyncBringsPivotsAndLimitsFromTheProperties)
{
    node->rotationOffset.AssignAsDouble3(D3(1, 2, 3));
    node->geometricTranslation.AssignAsDouble3(D3(0, 7, 0));
    node->scalingActive.AssignAsBool(true);
    node->scalingMinX.AssignAsBool(true);
    node->scalingMin.AssignAsDouble3(D3(0.5, 0, 0));
    node->rotationSpaceForLimitOnly.AssignAsBool(true);
    // A set-1 value written before the sync, to show that the sync resets set 1.
    node->WriteGeometricScaling(kDestinationPivotSet, Vec4d(3, 3, 3));
    node->SyncPivotsFromProperties();

    EXPECT_TRUE(node->HasPivotSetRecord(kSourcePivotSet));
    EXPECT_EQ(node->RotationOffsetOf(kSourcePivotSet), Vec4d(1, 2, 3));
    EXPECT_TRUE(node->TransformData().HasRotationOffset());
    EXPECT_FALSE(node->TransformData().HasRotationPivot());
    EXPECT_EQ(node->GeometricTranslationOf(kSourcePivotSet), Vec4d(0, 7, 0));
    EXPECT_TRUE(node->RotationSpaceForLimitOnlyOf(kSourcePivotSet));
    EXPECT_TRUE(node->TransformData().RotationSpaceForLimitOnlyOf());

    // Only the x minimum was enabled, and the maximum keeps its property default.
    const TransformLimit& scaling = node->TransformData().ScalingLimits();
    EXPECT_TRUE(scaling.IsActive());
    EXPECT_TRUE(scaling.MinEnabled(0));
    EXPECT_FALSE(scaling.MinEnabled(1));
    EXPECT_DOUBLE_EQ(scaling.MinOf().x, 0.5);
    EXPECT_EQ(scaling.MaxOf(), Vec4d(1, 1, 1)); // "ScalingMax" default
    // No translation-limit property was touched, so those limits stay off.
    EXPECT_FALSE(node->TransformData().TranslationLimits().IsActive());

    // Pivot set 1 always ends at its defaults.
    EXPECT_EQ(node->GeometricScalingOf(kDestinationPivotSet), Vec4d(1, 1, 1));
}

// A node at the class values keeps no own value (set 0 still takes its record: the limit-only
// flag always makes one); an own mode equal to the class's is written back and so dropped, as a
// compare-first write does.
TEST_F(NodePivotsTest, SyncOfClassValuesKeepsNoOwnValue)
{
    // A fresh node holds only class values.
    node->SyncPivotsFromProperties();
    EXPECT_TRUE(node->HasPivotSetRecord(kSourcePivotSet));
    EXPECT_FALSE(node->HasPivotSetRecord(kDestinationPivotSet));
    EXPECT_FALSE(node->RotationSpaceForLimitOnlyOf(kSourcePivotSet));
    EXPECT_FALSE(node->TransformData().RotationSpaceForLimitOnlyOf());
    EXPECT_EQ(node->GeometricScalingOf(kSourcePivotSet), Vec4d(1, 1, 1));
    EXPECT_EQ(node->TransformData().ScalingLimits().MaxOf(), Vec4d(1, 1, 1));
    EXPECT_EQ(node->quaternionInterpolate.ValueSourceState(), 1);

    const int32_t classMode = 0;
    // Writing the class value as an own value leaves state 0, and the sync below writes it back,
    // returning the state to 1.
    ASSERT_TRUE(node->quaternionInterpolate.WriteTyped(&classMode, TypeCode::Integer, false));
    ASSERT_EQ(node->quaternionInterpolate.ValueSourceState(), 0);
    node->SyncPivotsFromProperties();
    EXPECT_EQ(node->quaternionInterpolate.ValueSourceState(), 1);
    EXPECT_EQ(node->QuaternionInterpolationOf(kSourcePivotSet), 0);
}

TEST_F(NodePivotsTest, SyncHandsQuaternionModeToEveryStack)
{
    struct Call
    {
        FbxObject* stack;
        int32_t mode;
    };
    // The lambda captures nothing, so it records calls through this static, which must be cleared
    // because it outlives the test.
    static KitArray<Call> calls;
    calls.Clear();
    FbxNode::InstallRotationCurveModeSetter(
        [](FbxObject* stack, const PropertyRef& rotation, int32_t mode)
        {
            EXPECT_STREQ(rotation.NameChars(), "Lcl Rotation");
            calls.Append({stack, mode});
        });
    // Classes looked up by name, so the scene and stacks are made through the generic factory.
    ClassRef stackClass = ClassNamed("FbxAnimStack", FbxObject::ClassId);
    ClassRef sceneClass = ClassNamed("FbxScene", FbxDocument::ClassId);
    FbxObject* scene = Make(sceneClass, "scene");
    FbxObject* first = Make(stackClass, "first", scene);
    FbxObject* second = Make(stackClass, "second", scene);
    FbxNode* member = FbxNode::MakeInContainer(scene, "member");

    // A non-zero mode on a node inside a scene with two stacks reaches the hook once per stack, in
    // the order the stacks were made.
    member->quaternionInterpolate.AssignAsInteger(3);
    member->SyncPivotsFromProperties();
    ASSERT_EQ(calls.Count(), 2);
    EXPECT_EQ(calls[0].stack, first);
    EXPECT_EQ(calls[1].stack, second);
    EXPECT_EQ(calls[1].mode, 3);

    // Mode 0, or a node outside a scene, reaches no curve.
    calls.Clear();
    // The fixture node belongs to no scene.
    node->quaternionInterpolate.AssignAsInteger(3);
    node->SyncPivotsFromProperties();
    member->quaternionInterpolate.AssignAsInteger(0);
    member->SyncPivotsFromProperties();
    EXPECT_EQ(calls.Count(), 0);
    // Removing the hook keeps later tests from calling into this one's lambda.
    FbxNode::InstallRotationCurveModeSetter(nullptr);
}

TEST_F(NodePivotsTest, CopyBringsPivotsTransformAndValues)
{
    FbxNode* source = Node("source");
    source->visibility.AssignAsDouble(0.25);
    source->WriteShadingMode(2);
    source->WriteCullingMode(1);
    source->WriteRotationPivot(kSourcePivotSet, Vec4d(1, 1, 1));
    source->WriteGeometricRotation(kSourcePivotSet, Vec4d(0, 45, 0));
    source->WriteScalingOffset(kDestinationPivotSet, Vec4d(2, 0, 0));
    source->WriteQuaternionInterpolationOf(kDestinationPivotSet, 4);
    source->WriteRotationOrderOf(kSourcePivotSet, 3);
    source->WritePostTargetRotation(Vec4d(0, 0, 10));
    source->WriteInheritType(1);
    FbxNode* child = Node("child");
    source->AttachChild(child);

    // CopyFrom takes the name, property values, pivot sets and transform record, but not the
    // children.
    node->CopyFrom(*source);
    EXPECT_STREQ(node->ReadName(), "source");
    EXPECT_DOUBLE_EQ(node->visibility.ValueAsDouble(), 0.25);
    EXPECT_EQ(node->ShadingModeOf(), 2);
    EXPECT_EQ(node->CullingModeOf(), 1);
    EXPECT_EQ(node->RotationPivotOf(kSourcePivotSet), Vec4d(1, 1, 1));
    EXPECT_EQ(node->GeometricRotationOf(kSourcePivotSet), Vec4d(0, 45, 0));
    EXPECT_EQ(node->ScalingOffsetOf(kDestinationPivotSet), Vec4d(2, 0, 0));
    EXPECT_EQ(node->QuaternionInterpolationOf(kDestinationPivotSet), 4);
    EXPECT_EQ(node->RotationOrderOf(kSourcePivotSet), 0); // orders are not copied
    EXPECT_EQ(node->TransformData().RotationOrder(), 3);  // but the transform record is
    EXPECT_TRUE(node->TransformData().HasRotationPivot());
    EXPECT_EQ(node->TransformData().InheritTypeOf(), kInheritRSrs);
    EXPECT_EQ(node->PostTargetRotationOf(), Vec4d(0, 0, 10));
    // The child stays attached to source.
    EXPECT_EQ(node->CountChildren(), 0);

    // Objects of another class copy nothing.
    FbxObject* plain = manager->CreateObject(FbxObject::ClassId, "plain");
    // From an object of another class, CopyFrom returns the node unchanged, keeping even its name.
    EXPECT_EQ(node->CopyFrom(*plain), node);
    EXPECT_STREQ(node->ReadName(), "source");
}

TEST_F(NodePivotsTest, CloneWithTargetsClonesAttributesAndTargets)
{
    FbxNode* target = Node("target");
    node->ConnectLookAtTargetNode(target);
    node->ConnectNodeAttribute(FbxNodeAttribute::MakeInManager(manager, "attribute"));
    node->lclTranslation.AssignAsDouble3(D3(1, 2, 3));
    // The clone gets a new look-at target named like the old one and its own copy of the
    // attribute.
    FbxNode* clone = node->CloneWithTargets();
    ASSERT_NE(clone, nullptr);
    ASSERT_NE(clone, node);
    EXPECT_EQ(Vec4d(clone->lclTranslation.ValueAsDouble3()), Vec4d(1, 2, 3));
    ASSERT_NE(clone->LookAtTargetNode(), nullptr);
    EXPECT_NE(clone->LookAtTargetNode(), target);
    EXPECT_STREQ(clone->LookAtTargetNode()->ReadName(), "target");
    ASSERT_EQ(clone->CountNodeAttributes(), 1);
    EXPECT_NE(clone->NodeAttributeAt(0), node->NodeAttributeAt(0));
}

TEST_F(NodePivotsTest, LimitsViewSpeaksInAutoAndDefaultTerms)
{
    // On a fresh node, rotation reads as auto.
    NodeLimitsView view(node);
    EXPECT_TRUE(view.AutoOf(kRotationLimit));
    // Turning auto off for rotation activates the rotation limits and sets the limit-only flag of
    // set 0.
    view.WriteAuto(kRotationLimit, false);
    EXPECT_TRUE(node->TransformData().RotationLimits().IsActive());
    EXPECT_TRUE(node->RotationSpaceForLimitOnlyOf(kSourcePivotSet));

    // Enabling min and max for translation turns on the maximum for every axis, z being index 2.
    view.WriteMinMaxEnabled(kTranslationLimit, true);
    EXPECT_TRUE(node->TransformData().TranslationLimits().MaxEnabled(2));
    // The translation default is read back through the maximum as well.
    view.WriteDefault(kTranslationLimit, Vec4d(1, 2, 3));
    EXPECT_EQ(view.MaxOf(kTranslationLimit), Vec4d(1, 2, 3));
    EXPECT_EQ(view.DefaultOf(kTranslationLimit), Vec4d(1, 2, 3));
    // The rotation default goes to set 0's pre-rotation.
    view.WriteDefault(kRotationLimit, Vec4d(0, 90, 0));
    EXPECT_EQ(node->PreRotationOf(kSourcePivotSet), Vec4d(0, 90, 0));

    // A false flag reads as the spheric order, and the scale reads 1.
    view.WriteRotationOrderFlag(false);
    EXPECT_TRUE(view.IsSphericOrder());
    EXPECT_DOUBLE_EQ(view.ScaleOf(), 1.0);

    // Kinds outside the three read as zero and change nothing.
    const NodeLimitKind other = NodeLimitKind(7);
    // Kind 7 is none of the translation, rotation or scaling limits.
    view.WriteMin(other, Vec4d(1, 1, 1));
    EXPECT_TRUE(view.AutoOf(other));
    EXPECT_FALSE(view.MinMaxEnabledOf(other));
    EXPECT_EQ(view.MinOf(other), Vec4d(0, 0, 0));
}
