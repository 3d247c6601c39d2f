/*
 * Tests animation stacks and layers in the AnimationTest fixture's scene. It checks the order of
 * layers in a stack and their default properties, and the per-type bit set of blend-mode bypasses.
 * It also checks how take records fill a stack's description and spans, and how a document
 * creates, applies records to and destroys stacks by name. The last tests cover how dropping
 * stacks moves the scene's current stack, and when a layer will create a curve node for a
 * property.
 */
#include "AnimationTestKit.h"

#include "foundation/KitStatus.h"
#include "objects/PropertyEntry.h"
#include "scene/FbxScene.h"

using namespace kit;
using animtest::AnimationTest;
using animtest::Sec;

namespace
{

class AnimStackLayerTest : public AnimationTest
{
protected:
    // The fixture's scene is made from the class named FbxScene under FbxDocument's class id, so
    // the document calls below reach it through this cast.
    FbxDocument* Document() { return static_cast<FbxDocument*>(scene); }
};

// Local span 1–5 s and reference span 0–6 s differ, so a test can tell which record field fed
// which stack span.
TakeRecord TakeNamed(const char* name)
{
    TakeRecord record;
    record.name = name;
    record.comments = "walk cycle";
    record.localSpan = TimeSpan(Sec(1), Sec(5));
    record.referenceSpan = TimeSpan(Sec(0), Sec(6));
    return record;
}

} // namespace

TEST_F(AnimStackLayerTest, AStackWithTwoLayersAndTheirDefaults)
{
    FbxAnimStack* stack = Stack("take");
    FbxAnimLayer* base = Layer(stack, "base");
    FbxAnimLayer* second = Layer(stack, "second");
    // Layers keep their creation order, and an index past the last gives null rather than failing.
    EXPECT_EQ(stack->LayerCount(), 2);
    EXPECT_EQ(stack->LayerAt(0), base);
    EXPECT_EQ(stack->LayerAt(1), second);
    EXPECT_EQ(stack->LayerAt(2), nullptr);
    // A stack never fed from a take record has an empty description and empty local and reference
    // spans.
    EXPECT_STREQ(stack->description.ValueAsString().Chars(), "");
    EXPECT_EQ(stack->LocalSpan(), TimeSpan());
    EXPECT_EQ(stack->ReferenceSpan(), TimeSpan());

    for (FbxAnimLayer* layer : {base, second})
    {
        // Every layer starts at weight 100, and weight is animatable while mute is not.
        EXPECT_EQ(layer->weight.ValueAsDouble(), 100.0);
        EXPECT_TRUE(layer->weight.HasFlag(PropertyFlags::Animatable));
        EXPECT_FALSE(layer->mute.ValueAsBool());
        EXPECT_FALSE(layer->solo.ValueAsBool());
        EXPECT_FALSE(layer->lock.ValueAsBool());
        EXPECT_EQ(Vec4d(layer->color.ValueAsDouble3()), Vec4d(0.8, 0.8, 0.8));
        EXPECT_EQ(layer->blendMode.ValueAsInteger(), FbxAnimLayer::kBlendAdditive);
        EXPECT_EQ(layer->rotationAccumulationMode.ValueAsInteger(), FbxAnimLayer::kRotationByLayer);
        EXPECT_EQ(layer->scaleAccumulationMode.ValueAsInteger(), FbxAnimLayer::kScaleMultiply);
        // The bypass set starts with no bits and is stored as an unsigned 64-bit value, which
        // leaves room for one bit per type code.
        EXPECT_EQ(layer->blendModeBypass.ValueAsULongLong(), 0u);
        EXPECT_EQ(layer->blendModeBypass.BaseTypeCode(), TypeCode::ULongLong);
        EXPECT_FALSE(layer->mute.HasFlag(PropertyFlags::Animatable));
    }
    EXPECT_EQ(CastToAnimLayer(base), base);
    // The casts check the object's class, so a stack cast to a layer gives null.
    EXPECT_EQ(CastToAnimLayer(stack), nullptr);
    EXPECT_EQ(CastToAnimStack(stack), stack);

    base->weight.AssignAsDouble(40.0);
    base->mute.AssignAsBool(true);
    base->SetBlendModeBypass(3, true);
    // ResetDefaults must undo all three changes made just before: weight back to 100, mute off and
    // no bypass bits.
    base->ResetDefaults();
    EXPECT_EQ(base->weight.ValueAsDouble(), 100.0);
    EXPECT_FALSE(base->mute.ValueAsBool());
    EXPECT_EQ(base->blendModeBypass.ValueAsULongLong(), 0u);
}

TEST_F(AnimStackLayerTest, BlendModeBypassBits)
{
    FbxAnimLayer* layer = Layer(Stack("take"), "layer");
    layer->SetBlendModeBypass(FbxAnimLayer::kBypassAllTypes, true);
    // (1 << 24) - 1 = 16777215 has one bit for each of the positions 0 to 23.
    EXPECT_EQ(layer->blendModeBypass.ValueAsULongLong(), (uint64_t(1) << 24) - 1);
    EXPECT_TRUE(layer->IsBlendModeBypassed(TypeCode::Double3));
    // 23 is the highest code that answers true.
    EXPECT_TRUE(layer->IsBlendModeBypassed(23));
    // kBypassAllTypes only selects every bit when setting, and asking about it as if it were a
    // type gives false.
    EXPECT_FALSE(layer->IsBlendModeBypassed(FbxAnimLayer::kBypassAllTypes));
    // Code 0 answers false even though bit 0 is set.
    EXPECT_FALSE(layer->IsBlendModeBypassed(0));
    // Clearing code 0 or the out-of-range 25 changes nothing, so all 24 bits stay set.
    layer->SetBlendModeBypass(0, false);
    layer->SetBlendModeBypass(25, false);
    EXPECT_EQ(layer->blendModeBypass.ValueAsULongLong(), (uint64_t(1) << 24) - 1);
    // Clearing one type drops only its own bit.
    layer->SetBlendModeBypass(TypeCode::Double3, false);
    EXPECT_FALSE(layer->IsBlendModeBypassed(TypeCode::Double3));
    layer->SetBlendModeBypass(FbxAnimLayer::kBypassAllTypes, false);
    EXPECT_EQ(layer->blendModeBypass.ValueAsULongLong(), 0u);
    layer->SetBlendModeBypass(TypeCode::Bool, true);
    // After everything is cleared, setting one type leaves exactly the bit at its type code.
    EXPECT_EQ(layer->blendModeBypass.ValueAsULongLong(), uint64_t(1) << TypeCode::Bool);
}

TEST_F(AnimStackLayerTest, StacksTakeTheirSpansFromTakeRecords)
{
    FbxAnimStack* stack = Stack("take");
    const TakeRecord record = TakeNamed("take");
    // The record's comments become the description, and both of its spans are copied.
    stack->ResetFromTakeRecord(&record);
    EXPECT_STREQ(stack->description.ValueAsString().Chars(), "walk cycle");
    EXPECT_EQ(stack->LocalSpan(), record.localSpan);
    EXPECT_EQ(stack->ReferenceSpan(), record.referenceSpan);
    // A null record resets the stack to the state of a fresh one.
    stack->ResetFromTakeRecord(nullptr);
    EXPECT_STREQ(stack->description.ValueAsString().Chars(), "");
    EXPECT_EQ(stack->LocalSpan(), TimeSpan());
    EXPECT_EQ(stack->ReferenceSpan(), TimeSpan());
    stack->SetLocalSpan(TimeSpan(Sec(2), Sec(3)));
    // SetLocalSpan also writes the stop into the localStop property, so the span and the property
    // agree at 3 s.
    EXPECT_EQ(stack->localStop.ValueAsTime(), Sec(3));
}

TEST_F(AnimStackLayerTest, DocumentsMakeAndDropStacksAndApplyTakeRecords)
{
    KitStatus status;
    // CreateAnimStack also gives the stack one layer named Layer0, and the scene sees it as its
    // first source layer.
    ASSERT_TRUE(Document()->CreateAnimStack("Take 001", &status));
    FbxAnimStack* stack = CastToAnimStack(scene->SourceAnimStackAt(0));
    ASSERT_NE(stack, nullptr);
    ASSERT_EQ(stack->LayerCount(), 1);
    EXPECT_STREQ(stack->LayerAt(0)->ReadName(), "Layer0");
    EXPECT_EQ(scene->SourceAnimLayerAt(0), stack->LayerAt(0));

    // A second stack with a taken name is refused, and the status names the clash.
    EXPECT_FALSE(Document()->CreateAnimStack("Take 001", &status));
    EXPECT_STREQ(status.MessageText(), "An AnimStack with this name already exists: Take 001");

    // A record named like an existing stack is applied to it, so the description and the local
    // span change at once.
    EXPECT_TRUE(Document()->StoreTakeRecord(TakeNamed("Take 001")));
    EXPECT_STREQ(stack->description.ValueAsString().Chars(), "walk cycle");
    EXPECT_EQ(stack->LocalSpan(), TimeSpan(Sec(1), Sec(5)));

    EXPECT_TRUE(Document()->DestroyAnimStack("Take 001"));
    EXPECT_EQ(scene->SourceAnimStackAt(0), nullptr);
    // Once the stack is gone, destroying the same name again reports false.
    EXPECT_FALSE(Document()->DestroyAnimStack("Take 001"));
}

// A stack going clears the scene's current stack only when it is that one; the next read then
// chooses among the stacks left.
TEST_F(AnimStackLayerTest, ADroppedStackClearsOnlyItsOwnChoice)
{
    auto* owner = static_cast<FbxScene*>(scene);
    // The name property names the stack made last, so when second goes, third is both the only
    // stack left and the named one.
    owner->ActiveAnimStackNameProperty().AssignAsString(KitString("third"));
    FbxAnimStack* first = Stack("first");
    FbxAnimStack* second = Stack("second");
    FbxAnimStack* third = Stack("third");
    // second is made current directly, so dropping first must leave that choice in place.
    owner->WriteCurrentAnimStackMember(second);
    first->DropObject(false);
    EXPECT_EQ(owner->CurrentAnimStack(), second);
    second->DropObject(false);
    EXPECT_EQ(owner->CurrentAnimStack(), third);
    third->DropObject(false);
    EXPECT_EQ(owner->CurrentAnimStack(), nullptr);
}

// Every stack's tear-down asks whether it is its scene's current one: disposing a scene of many
// stacks must not choose a current one among those left again and again.
TEST_F(AnimStackLayerTest, ASceneOfManyStacksIsDisposedInOnePass)
{
    // The count is taken before the scene exists, so matching it afterwards means the scene and
    // all of its stacks are gone.
    const int before = manager->ObjectCount();
    FbxObject* many = Make(ClassNamed("FbxScene", FbxDocument::ClassId), "many");
    ASSERT_NE(many, nullptr);
    // The loop stops at the first stack that cannot be made.
    for (int i = 0; i < 8000; ++i)
        ASSERT_NE(FbxAnimStack::MakeInContainer(many, "take"), nullptr);
    many->DropObject(false);
    EXPECT_EQ(manager->ObjectCount(), before);
}

TEST_F(AnimStackLayerTest, NewCurveNodesNeedAnAnimatablePropertyAndAScene)
{
    FbxNode* node = Node("node");
    FbxAnimLayer* layer = Layer(Stack("take"), "layer");
    // inheritType is refused, and no connection is left behind on the property.
    EXPECT_EQ(layer->NewCurveNodeForProperty(node->inheritType), nullptr);
    EXPECT_EQ(node->inheritType.SourceObjectCount(), 0);
    // An empty property reference gives null as well.
    EXPECT_EQ(layer->NewCurveNodeForProperty(PropertyRef()), nullptr);

    // For an animatable property the layer holds the new node, the property takes it as a source
    // and gains the Animated flag.
    FbxAnimCurveNode* curveNode = layer->NewCurveNodeForProperty(node->lclTranslation);
    ASSERT_NE(curveNode, nullptr);
    EXPECT_TRUE(layer->HoldsMember(curveNode));
    EXPECT_TRUE(node->lclTranslation.HasSourceObject(curveNode));
    EXPECT_TRUE(node->lclTranslation.HasFlag(PropertyFlags::Animated));

    // A layer made straight in the manager has no scene, so it creates no curve node even for an
    // animatable property.
    FbxAnimLayer* loose = FbxAnimLayer::MakeInManager(manager, "loose");
    EXPECT_EQ(loose->NewCurveNodeForProperty(node->lclRotation), nullptr);
}
