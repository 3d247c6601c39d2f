/*
 * Checks how a node turns an animation track name into the node or component it animates and the
 * attribute name it leaves for it. It also checks that a recursive look-up by name reaches the
 * bottom of a very deep chain, while a direct look-up does not.
 */
#include "EngineFixture.h"

#include "engine/Light.h"
#include "engine/StaticModel.h"

using namespace Urho3D;

using AnimatableTest = EngineFixture;

TEST_F(AnimatableTest, TrackNamesResolveToNodesAndComponents)
{
    SharedPtr<Scene> scene(new Scene(context_));
    Node* root = scene->CreateChild("Root");
    Node* arm = root->CreateChild("Arm");
    Node* hand = arm->CreateChild("Hand");
    root->CreateChild("Leg");
    Node* twin = root->CreateChild("Twin");
    twin->CreateChild("Hand"); // a later node of the same name
    auto* first = hand->CreateComponent<Light>();
    // The StaticModel between the two lights does not count toward light indices: the second light
    // is @light#1. So the index after a type name counts only components of that type, and the
    // type matches in either case.
    hand->CreateComponent<StaticModel>();
    auto* second = hand->CreateComponent<Light>();

    // Each case is a track name, the object it must resolve to (null when it must fail) and the
    // attribute name it must leave. The failing rows cover a bad or out-of-range index, a missing
    // type, an unprefixed or empty node segment and a component segment that is not last.
    const struct
    {
        const char* name;
        Animatable* target;
        const char* attribute;
    } cases[] = {
        {"Position", root, "Position"},
        {"#0/Rotation", arm, "Rotation"},
        {"#0/#0/Scale", hand, "Scale"},
        {"#Hand/Position", hand, "Position"}, // descendants by name, depth first
        {"#Arm/#0/Position", hand, "Position"},
        {"#0/#0/@Light/Color", first, "Color"},
        {"#Hand/@light#1/Color", second, "Color"},
        {"#0/#0/@Light#0/Color", first, "Color"},
        {"#0/#0/@Light#2/Color", nullptr, ""},
        {"#0/#0/@Light#x/Color", nullptr, ""},
        {"#0/#0/@Camera/FOV", nullptr, ""},
        {"#7/Position", nullptr, ""},
        {"#Nobody/Position", nullptr, ""},
        {"Arm/Position", nullptr, ""},
        {"#/Position", nullptr, ""},
        {"@Light/#0/Position", nullptr, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The sentinel shows that a failed resolution leaves the attribute argument as it was.
        String attribute = "untouched";
        EXPECT_EQ(root->FindAttributeAnimationTarget(c.name, attribute), c.target);
        EXPECT_EQ(attribute, c.target ? c.attribute : "untouched");
    }
    // A component resolves every name to one of its own attributes.
    String attribute;
    EXPECT_EQ(first->FindAttributeAnimationTarget("Color", attribute), first);
    EXPECT_EQ(attribute, "Color");
}

TEST_F(AnimatableTest, DescendantLookUpHandlesDeepTrees)
{
    SharedPtr<Node> root(new Node(context_));
    Node* node = root;
    // One hundred thousand nested nodes all named n, with only the innermost renamed, so the
    // recursive search must walk the whole chain.
    for (int i = 0; i < 100000; ++i)
        node = node->CreateChild("n");
    node->SetName("deepest");
    EXPECT_EQ(root->GetChild("deepest", true), node);
    EXPECT_EQ(root->GetChild("deepest"), nullptr);
}
