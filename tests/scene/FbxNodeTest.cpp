/*
 * Checks the scene node class: its 71 class-defined properties and their defaults, which of them
 * are animatable, parent and child links, the child name list, name searches, loop-tolerant tree
 * walks, recursive deletion, visibility, look-at and up targets, and the subtype name taken from
 * the default attribute. Nodes and attributes come from the SceneTest helpers Node and Attribute
 * in the shared manager. Most tests build a small tree with AttachChild and then read it back
 * through the query methods. Triple widens a three-component property into a Vec4d so it can be
 * compared with EXPECT_EQ.
 */
#include "SceneTestClasses.h"

#include "objects/PropertyEntry.h"
#include "scene/FbxNode.h"

#include <cstring>
#include <vector>

using namespace kit;
using kit_test::SceneTest;

namespace
{

class NodeTest : public SceneTest
{
};

Vec4d Triple(const PropertyRef& property)
{
    return Vec4d(property.ValueAsDouble3());
}

} // namespace

TEST_F(NodeTest, FreshNodeDefaults)
{
    FbxNode* node = Node("node");
    ASSERT_NE(node, nullptr);
    // Seventy-one matches the count found by walking the properties in the next test.
    EXPECT_EQ(node->PropertyCount(), 71);
    // An index of -1 together with a null default attribute is the state of a node with no
    // attributes.
    EXPECT_EQ(node->DefaultAttributeIndexOf(), -1);
    EXPECT_EQ(node->DefaultNodeAttribute(), nullptr);
    EXPECT_EQ(node->CountNodeAttributes(), 0);
    EXPECT_EQ(node->ParentNode(), nullptr);
    EXPECT_TRUE(node->IsVisible());
    EXPECT_EQ(node->ShadingModeOf(), 3);
    EXPECT_EQ(node->LookAtTargetNode(), nullptr);
    EXPECT_EQ(node->UpTargetNode(), nullptr);
    EXPECT_FALSE(node->HasPivotSetRecord(kSourcePivotSet));
    EXPECT_FALSE(node->HasPivotSetRecord(kDestinationPivotSet));

    EXPECT_EQ(Triple(node->lclScaling), Vec4d(1, 1, 1));
    EXPECT_EQ(Triple(node->scalingMax), Vec4d(1, 1, 1));
    EXPECT_EQ(Triple(node->geometricScaling), Vec4d(1, 1, 1));
    EXPECT_EQ(Triple(node->lclTranslation), Vec4d(0, 0, 0));
    EXPECT_DOUBLE_EQ(node->visibility.ValueAsDouble(), 1.0);
    EXPECT_DOUBLE_EQ(node->axisLen.ValueAsDouble(), 10.0);
    EXPECT_TRUE(node->visibilityInheritance.ValueAsBool());
    EXPECT_TRUE(node->show.ValueAsBool());
    EXPECT_TRUE(node->negativePercentShapeSupport.ValueAsBool());
    EXPECT_FALSE(node->rotationActive.ValueAsBool());
    EXPECT_EQ(node->rotationOrder.ValueAsInteger(), 0);
    // Index 6 has a label, so the rotation order enum has at least seven entries.
    EXPECT_STREQ(node->rotationOrder.EnumLabelAt(6), "Spheric XYZ");
    EXPECT_EQ(node->inheritType.ValueAsInteger(), 0);
    EXPECT_STREQ(node->inheritType.EnumLabelAt(0), "RrSs");
    EXPECT_EQ(node->quaternionInterpolate.EnumLabelCount(), 5);
    EXPECT_EQ(node->InheritTypeOf(), 0);
}

TEST_F(NodeTest, OnlyTheFourLocalPropertiesAreAnimatable)
{
    FbxNode* node = Node("node");
    const char* animatable[] = {"Lcl Translation", "Lcl Rotation", "Lcl Scaling", "Visibility"};
    int count = 0;
    // The walk starts at PropertyWalkStart and ends when PropertyWalkNext returns a reference for
    // which Exists is false.
    for (PropertyRef p = node->PropertyWalkStart(); p.Exists(); p = node->PropertyWalkNext(p))
    {
        bool expected = false;
        for (const char* name : animatable)
            expected = expected || std::strcmp(p.NameChars(), name) == 0;
        EXPECT_EQ(p.HasFlag(PropertyFlags::Animatable), expected) << p.NameChars();
        // Every property the walk returns is class-defined, so a fresh node has no dynamically
        // added properties.
        EXPECT_TRUE(p.HasFlag(PropertyFlags::ClassDefined)) << p.NameChars();
        ++count;
    }
    // The walk visits the same 71 properties that PropertyCount reports.
    EXPECT_EQ(count, 71);
}

TEST_F(NodeTest, SecondNodeReadsTheClassValuesWithoutOwnCopies)
{
    // Making a first node must not leave the second with per-instance copies of the class values.
    Node("first");
    FbxNode* second = Node("second");
    EXPECT_EQ(Triple(second->lclScaling), Vec4d(1, 1, 1));
    EXPECT_EQ(second->defaultAttributeIndex.ValueAsInteger(), -1);
    for (PropertyRef p = second->PropertyWalkStart(); p.Exists(); p = second->PropertyWalkNext(p))
        EXPECT_FALSE(p.IsValueOverridden()) << p.NameChars();
}

TEST_F(NodeTest, ChildrenParentsAndAttach)
{
    FbxNode* root = Node("root");
    FbxNode* a = Node("a");
    FbxNode* b = Node("b");
    ASSERT_TRUE(root->AttachChild(a));
    ASSERT_TRUE(root->AttachChild(b));
    EXPECT_EQ(root->CountChildren(), 2);
    EXPECT_EQ(root->ChildAt(1), b);
    // Index 2 with two children and index -1 both return null, not an error.
    EXPECT_EQ(root->ChildAt(2), nullptr);
    EXPECT_EQ(root->ChildAt(-1), nullptr);
    EXPECT_EQ(b->ParentNode(), root);

    // Attaching under another parent takes the child away from the first one.
    ASSERT_TRUE(a->AttachChild(b));
    // root keeps only a, and b's parent link now points at a.
    EXPECT_EQ(root->CountChildren(), 1);
    EXPECT_EQ(b->ParentNode(), a);
    // The recursive count walks root to a to b and finds 2, even though root has only one direct
    // child.
    EXPECT_EQ(root->CountChildren(true), 2);
    EXPECT_FALSE(root->AttachChild(nullptr));

    EXPECT_EQ(a->DetachChild(b), b);
    EXPECT_EQ(b->ParentNode(), nullptr);
    EXPECT_EQ(a->DetachChild(root), root); // not a child: nothing changes
    EXPECT_EQ(root->ChildAt(0), a);
}

// Parent and children are the nodes among all of a node's links, in link order, whether the
// node has a few links on that side or more than a scan of them takes.
TEST_F(NodeTest, ParentAndChildrenAreTheNodesAmongTheOtherLinks)
{
    // With 1 and then 12 repetitions, both a short link list and a long one are checked.
    for (int others : {1, 12})
    {
        FbxNode* node = Node("node");
        FbxNode* parent = Node("parent");
        std::vector<FbxNode*> children;
        for (int i = 0; i < others; ++i)
        {
            // An attribute and a plain property before each child, a mesh the node feeds.
            node->ConnectNodeAttribute(Attribute<kit_test::ProbeMesh>("attribute"));
            node->RootProperty().LinkSourceProperty(parent->lclTranslation);
            children.push_back(Node("child"));
            ASSERT_TRUE(node->AttachChild(children.back()));
            Attribute<kit_test::ProbeMesh>("fed")->RootProperty().LinkSourceObject(node, 0);
        }
        // parent is attached after all of node's other links exist, so ParentNode must pick it out
        // from among them.
        ASSERT_TRUE(parent->AttachChild(node));
        EXPECT_EQ(node->ParentNode(), parent) << others;
        for (int i = 0; i < others; ++i)
            EXPECT_EQ(node->ChildAt(i), children[size_t(i)]) << others << " " << i;
        EXPECT_EQ(node->ChildAt(others), nullptr);
        EXPECT_EQ(node->ChildAt(-1), nullptr);
        EXPECT_EQ(children[0]->ParentNode(), node);
        // parent's translation is a source of node's root property, but that property link does
        // not make node parent's parent.
        EXPECT_EQ(parent->ParentNode(), nullptr);
    }
}

TEST_F(NodeTest, ChildNamesKeepTheirAppendOrder)
{
    FbxNode* node = Node("node");
    // AppendChildName returns the index of the new name; names stay in append order, b before a,
    // and are not sorted.
    EXPECT_EQ(node->AppendChildName("b"), 0);
    EXPECT_EQ(node->AppendChildName("a"), 1);
    EXPECT_EQ(node->AppendChildName("c"), 2);
    EXPECT_EQ(node->CountChildNames(), 3);
    EXPECT_STREQ(node->ChildNameAt(0), "b");
    EXPECT_STREQ(node->ChildNameAt(2), "c");
    // Index 3 equals the count of 3, so it is past the end and returns null.
    EXPECT_EQ(node->ChildNameAt(3), nullptr);
}

TEST_F(NodeTest, FindChildByNameWalksDepthFirst)
{
    FbxNode* root = Node("root");
    FbxNode* first = Node("first");
    FbxNode* deep = Node("target");
    FbxNode* shallow = Node("target");
    root->AttachChild(first);
    first->AttachChild(deep);
    root->AttachChild(shallow);

    // A recursive search goes into first before reaching shallow, so the deeper node named target
    // is found first.
    EXPECT_EQ(root->FindChildByName("target", true), deep);
    // A non-recursive search sees only root's direct children, so only shallow matches.
    EXPECT_EQ(root->FindChildByName("target", false), shallow);
    EXPECT_EQ(root->FindChildByName("root", true), nullptr); // the start node is not a child
    // Target with a capital T does not match target, so the name match is case-sensitive.
    EXPECT_EQ(root->FindChildByName("Target", true), nullptr);

    // By initial name: a renamed node is still found under the name it was made with.
    deep->AssignName("renamed");
    EXPECT_EQ(root->FindChildByName("target", true), shallow);
    // After the rename, only a search that passes true as the third argument matches on the node's
    // initial name.
    EXPECT_EQ(root->FindChildByName("target", true, true), deep);
}

TEST_F(NodeTest, TreeWalksEndOnLoops)
{
    FbxNode* a = Node("a");
    FbxNode* b = Node("b");
    FbxNode* c = Node("c");
    a->AttachChild(b);
    b->AttachChild(c);
    // The link makes a a child of c as well, closing a loop from a through b and c back to a.
    ASSERT_TRUE(c->RootProperty().LinkSourceObject(a, 0)); // a file made a its own grandchild
    // The count is 2, b and c, so the walk does not visit a again after the loop returns to it.
    EXPECT_EQ(a->CountChildren(true), 2);
    EXPECT_EQ(a->FindChildByName("missing", true), nullptr);
    a->DropObject(true);
    // Recursive drop through the loop removes all three nodes and leaves the manager empty.
    EXPECT_EQ(manager->ObjectCount(), 0);
}

TEST_F(NodeTest, RecursiveDestructionTakesOwnedAttributesAlong)
{
    FbxNode* top = Node("top");
    FbxNode* child = Node("child");
    FbxNode* grandchild = Node("grandchild");
    FbxNode* outside = Node("outside");
    top->AttachChild(child);
    child->AttachChild(grandchild);
    grandchild->ConnectNodeAttribute(Attribute<kit_test::ProbeMesh>("own"));
    auto* shared = Attribute<kit_test::ProbeMesh>("shared");
    grandchild->ConnectNodeAttribute(shared);
    outside->ConnectNodeAttribute(shared);

    top->DropObject(true);
    // Only outside and shared remain: own goes with grandchild, and shared stays because outside
    // still holds it.
    ASSERT_EQ(manager->ObjectCount(), 2);
    EXPECT_EQ(manager->ObjectAt(0), outside);
    EXPECT_EQ(manager->ObjectAt(1), shared);
    // outside still lists the surviving shared attribute as its first attribute.
    EXPECT_EQ(outside->NodeAttributeAt(0), shared);
}

TEST_F(NodeTest, VisibilityFlagAndNonZeroValues)
{
    FbxNode* node = Node("node");
    node->visibility.AssignAsDouble(0.5);
    // A visibility of 0.5 counts as visible, so any non-zero value counts as visible, not only 1.
    EXPECT_TRUE(node->IsVisible());
    node->WriteVisibilityFlag(false);
    // Clearing the flag writes 0.0 into the visibility property itself.
    EXPECT_DOUBLE_EQ(node->visibility.ValueAsDouble(), 0.0);
    EXPECT_FALSE(node->IsVisible());
    node->visibility.AssignAsDouble(std::nan(""));
    // NaN is not equal to zero, so it also counts as visible.
    EXPECT_TRUE(node->IsVisible());
}

TEST_F(NodeTest, LookAtTargetMustBeTheFirstSourceAndANode)
{
    FbxNode* node = Node("node");
    FbxNode* target = Node("target");
    ASSERT_TRUE(node->ConnectLookAtTargetNode(target));
    EXPECT_EQ(node->LookAtTargetNode(), target);
    EXPECT_EQ(node->UpTargetNode(), nullptr);

    // Replacing with null drops the old target and fails.
    EXPECT_FALSE(node->ConnectLookAtTargetNode(nullptr));
    EXPECT_EQ(node->LookAtTargetNode(), nullptr);

    FbxObject* plain = manager->CreateObject(FbxObject::ClassId, "plain");
    node->lookAtProperty.LinkSourceObject(plain, 0);
    node->lookAtProperty.LinkSourceObject(target, 0);
    // With plain linked first and target second, the first source is not a node, so no look-at
    // target is returned even though a node is linked.
    EXPECT_EQ(node->LookAtTargetNode(), nullptr);

    ASSERT_TRUE(node->ConnectUpTargetNode(target));
    // The up target is read separately from the look-at links, so target can be the up target
    // after failing as the look-at target.
    EXPECT_EQ(node->UpTargetNode(), target);
}

TEST_F(NodeTest, SubtypeNameAndKindTagsComeFromTheDefaultAttribute)
{
    FbxNode* node = Node("node");
    // With no attribute attached, the subtype name and the single kind tag are both Null.
    EXPECT_STREQ(node->FileSubTypeName(), "Null");
    KitStringList tags = node->KindTags();
    ASSERT_EQ(tags.Count(), 1);
    EXPECT_STREQ(tags.TextAt(0), "Null");

    FbxNodeAttribute* attribute = FbxNodeAttribute::MakeInManager(manager, "attribute");
    node->ConnectNodeAttribute(attribute);
    // A plain attribute becomes the default attribute and supplies the subtype name, and it adds
    // no kind tags.
    EXPECT_STREQ(node->FileSubTypeName(), "NodeAttribute");
    EXPECT_EQ(node->KindTags().Count(), 0);
}

TEST_F(NodeTest, AttributeColourDefaultAndOwners)
{
    FbxNodeAttribute* attribute = FbxNodeAttribute::MakeInManager(manager, "attribute");
    EXPECT_EQ(Triple(attribute->color), Vec4d(0.8, 0.8, 0.8));
    EXPECT_FALSE(attribute->color.HasFlag(PropertyFlags::Animatable));
    EXPECT_EQ(attribute->AttributeKind(), kUnknownAttribute);
    FbxNode* a = Node("a");
    FbxNode* b = Node("b");
    a->ConnectNodeAttribute(attribute);
    b->ConnectNodeAttribute(attribute);
    // The attribute lists both nodes as owners, in the order they connected it, so index 1 is b
    // and index 2 is past the end.
    EXPECT_EQ(attribute->OwnerNodeCount(), 2);
    EXPECT_EQ(attribute->OwnerNodeAt(1), b);
    EXPECT_EQ(attribute->OwnerNodeAt(2), nullptr);
}
