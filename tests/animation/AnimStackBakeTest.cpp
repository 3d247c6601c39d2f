#include "AnimationTestKit.h"

#include "animation/FbxAnimCurve.h"
#include "animation/FbxAnimEvaluator.h"
#include "foundation/KitMemory.h"
#include "objects/ValueBox.h"
#include "scene/FbxScene.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace kit;
using animtest::AnimationTest;
using animtest::Sec;

namespace
{

class StackBakeTest : public AnimationTest
{
protected:
    FbxScene* Scene() { return static_cast<FbxScene*>(scene); }
    FbxAnimEvaluator* Evaluator() { return static_cast<FbxAnimEvaluator*>(Scene()->EvaluatorOf()); }
    FbxNode* Child(const char* name, FbxNode* parent)
    {
        FbxNode* node = Node(name);
        (parent ? parent : Scene()->RootNodeOf())->AttachChild(node);
        return node;
    }
    // A curve on every channel of the property in the layer, channel c running through
    // (0 s, a + c), (1 s, b - c), (3 s, a * c).
    void Animate(FbxAnimLayer* layer, const PropertyRef& property, float a, float b)
    {
        FbxAnimCurveNode* curveNode = layer->NewCurveNodeForProperty(property);
        ASSERT_NE(curveNode, nullptr);
        for (int c = 0; c < curveNode->CountChannels(); ++c)
            curveNode->AttachCurve(
                CurveWithKeys({{0, a + float(c)}, {1, b - float(c)}, {3, a * float(c)}}), c, false);
    }
    // The property's components at the time as the bake reads them.
    std::vector<float> Sampled(FbxNode* node, const PropertyRef& property, TimeValue time)
    {
        FbxAnimEvaluator* evaluator = Evaluator();
        const NodeEvalRecord& local =
            evaluator->NodeStateAt(node, time, kSourcePivotSet, false, false);
        const Vec4d* trs = property.SameAs(node->lclTranslation) ? &local.translation
                           : property.SameAs(node->lclRotation)  ? &local.rotation
                           : property.SameAs(node->lclScaling)   ? &local.scaling
                                                                 : nullptr;
        if (trs)
            return {float(trs->x), float(trs->y), float(trs->z)};
        double value = 0.0;
        const PropertyEvalRecord& state = evaluator->PropertyStateAt(property, time, false);
        if (state.Value())
            state.Value()->ReadAs(&value, TypeCode::Double);
        return {float(value)};
    }
};

} // namespace

// Properties of two nodes animated over three layers of each blend mode: the baked keys are what
// the evaluator gave for each property at each time before the bake, property by property.
TEST_F(StackBakeTest, BakingSeveralPropertiesOverSeveralLayersKeepsEveryValue)
{
    FbxAnimStack* stack = Stack("take");
    FbxAnimLayer* base = Layer(stack, "base");
    FbxAnimLayer* additive = Layer(stack, "additive");
    FbxAnimLayer* override = Layer(stack, "override");
    additive->weight.AssignAsDouble(60.0);
    override->weight.AssignAsDouble(30.0);
    override->blendMode.AssignAsInteger(FbxAnimLayer::kBlendOverride);
    FbxNode* parent = Child("parent", nullptr);
    FbxNode* child = Child("child", parent);
    parent->lclRotation.AssignAsDouble3(double3{{10, 20, 30}});
    Animate(base, parent->lclTranslation, 1.0f, 4.0f);
    Animate(additive, parent->lclTranslation, 2.0f, -1.0f);
    Animate(additive, parent->lclRotation, 15.0f, 45.0f);
    Animate(base, parent->lclScaling, 1.0f, 2.0f);
    Animate(override, parent->lclScaling, 3.0f, 0.5f);
    Animate(override, child->lclTranslation, -2.0f, 5.0f);
    Animate(base, child->visibility, 0.0f, 1.0f);
    Animate(additive, child->visibility, 0.5f, 0.25f);
    Animate(base, child->lclRotation, 5.0f, 6.0f); // on the base layer only: left as it is

    struct Baked
    {
        FbxNode* node;
        const PropertyRef& property;
    } baked[] = {{parent, parent->lclTranslation},
                 {parent, parent->lclRotation},
                 {parent, parent->lclScaling},
                 {child, child->lclTranslation},
                 {child, child->visibility}};
    const TimeValue start = Sec(-0.5);
    const TimeValue period = Sec(1.0 / 7.0);
    const int count = 26; // from -0.5 s up to 3 s and one period past it
    std::vector<std::vector<std::vector<float>>> expected;
    for (const Baked& b : baked)
    {
        expected.emplace_back();
        for (int i = 0; i < count; ++i)
            expected.back().push_back(Sampled(b.node, b.property, start + period * i));
    }

    ASSERT_TRUE(stack->BakeLayers(Evaluator(), start, Sec(3), period));
    ASSERT_EQ(stack->LayerCount(), 1);
    for (size_t p = 0; p < std::size(baked); ++p)
    {
        FbxAnimCurveNode* node = Evaluator()->CachedPropertyCurveNode(baked[p].property, base);
        ASSERT_NE(node, nullptr) << p;
        const int channels = int(expected[p][0].size());
        ASSERT_EQ(node->CountChannels(), channels) << p;
        for (int c = 0; c < channels; ++c)
        {
            FbxAnimCurve* curve = node->CurveOnChannel(c, 0, nullptr);
            ASSERT_NE(curve, nullptr) << p << " " << c;
            ASSERT_EQ(curve->KeyTotal(), count) << p << " " << c;
            for (int i = 0; i < count; ++i)
                EXPECT_EQ(curve->ValueOfKey(i), expected[p][i][c]) << p << " " << c << " " << i;
        }
    }
    // The base layer's own curves on a property no other layer animates stay.
    FbxAnimCurveNode* kept = Evaluator()->CachedPropertyCurveNode(child->lclRotation, base);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->CurveOnChannel(0, 0, nullptr)->KeyTotal(), 3);
}

namespace
{

// The largest request made of the kit's heap while watched; requests over the refusal size fail.
size_t gLargestRequest = 0;
constexpr size_t kRefusedSize = size_t(1) << 20;

void* WatchedMalloc(size_t size)
{
    gLargestRequest = std::max(gLargestRequest, size);
    return size > kRefusedSize ? nullptr : MemoryHooks::RuntimeMalloc()(size);
}

void* WatchedRealloc(void* block, size_t size)
{
    gLargestRequest = std::max(gLargestRequest, size);
    return size > kRefusedSize ? nullptr : MemoryHooks::RuntimeRealloc()(block, size);
}

} // namespace

// Samples times sampled channels have one budget, since the file sets both: 2^24 frames of
// about 100 animated channels are refused at once, with a status and nothing sampled or changed.
TEST_F(StackBakeTest, TheSamplesOfAllChannelsShareOneBudget)
{
    FbxAnimStack* stack = Stack("take");
    Layer(stack, "base");
    FbxAnimLayer* upper = Layer(stack, "upper");
    for (int n = 0; n < 34; ++n)
        Animate(upper, Child(("node" + std::to_string(n)).c_str(), nullptr)->lclTranslation, 1.0f, 2.0f);
    const TimeValue period = Sec(1.0 / 30.0);
    const TimeValue stop = period * int32_t((1 << 24) - 1);
    KitStatus status;
    {
        const MallocHandler malloc = MemoryHooks::CurrentMalloc();
        const ReallocHandler realloc = MemoryHooks::CurrentRealloc();
        gLargestRequest = 0;
        MemoryHooks::SetMalloc(WatchedMalloc);
        MemoryHooks::SetRealloc(WatchedRealloc);
        EXPECT_FALSE(stack->BakeLayers(Evaluator(), Sec(0), stop, period, &status));
        MemoryHooks::SetMalloc(malloc);
        MemoryHooks::SetRealloc(realloc);
    }
    EXPECT_LE(gLargestRequest, kRefusedSize);
    EXPECT_STREQ(status.MessageText(),
                 "Baking 16777216 samples of 102 animated channels would exceed 67108864 values.");
    EXPECT_EQ(stack->LayerCount(), 2);
    EXPECT_TRUE(stack->BakeLayers(Evaluator(), Sec(0), Sec(3), period, &status));
    EXPECT_TRUE(status.IsSuccess());
    EXPECT_EQ(stack->LayerCount(), 1);
}
