/*
 * Exercises the null and skeleton node attributes, each made in the fixture's manager. The checks
 * cover their defaults, their registration under a file subtype, what CopyFrom and cloning carry
 * over, and how a skeleton's type decides its subtype name, kind tags and whether a limb-node
 * colour is accepted. The last test checks that a skeleton counts as a root only through the node
 * that holds it and that node's parent. Each test builds its own objects, so no test depends on
 * another's writes.
 */
#include "SceneTestClasses.h"

#include "objects/PropertyEntry.h"
#include "scene/FbxNull.h"
#include "scene/FbxSkeleton.h"

#include <string>
#include <vector>

using namespace kit;
using kit_test::SceneTest;

namespace
{

class NullAndSkeletonTest : public SceneTest
{
protected:
    // Every skeleton is made through this helper, so all of them share the fixture's manager.
    FbxSkeleton* Skeleton(const char* name) { return FbxSkeleton::MakeInManager(manager, name); }
    // A clone whose page instances the source's.
    template <class T> T* CloneOf(T* source)
    {
        // The cast relies on CreateObject making an object of T's class; callers assert non-null
        // before use.
        return static_cast<T*>(manager->CreateObject(T::ClassId, "clone", nullptr, source));
    }
};

// Copies each list entry into a std::string, so whole lists compare with EXPECT_EQ and print on
// failure; an empty list gives an empty vector.
std::vector<std::string> Texts(const KitStringList& list)
{
    std::vector<std::string> texts;
    for (int i = 0; i < list.Count(); ++i)
        texts.emplace_back(list.TextAt(i));
    return texts;
}

// Spreads a colour into a Vec4d with alpha last, so the default limb-node colour reads (0.8, 0.8,
// 0.8, 1).
Vec4d Rgb(const Color4d& colour)
{
    return Vec4d(colour.r, colour.g, colour.b, colour.a);
}

} // namespace

// A fresh null must show the class defaults and a two-entry look enum, and the manager must find
// its class under file type "NodeAttribute" and subtype "Null".
TEST_F(NullAndSkeletonTest, FreshNull)
{
    FbxNull* null = FbxNull::MakeInManager(manager, "null");
    ASSERT_NE(null, nullptr);
    EXPECT_EQ(null->size.ValueAsDouble(), 100);
    EXPECT_EQ(null->look.ValueAsInteger(), FbxNull::kCross);
    EXPECT_STREQ(null->look.EnumLabelAt(0), "None");
    EXPECT_STREQ(null->look.EnumLabelAt(1), "Cross");
    EXPECT_EQ(null->look.EnumLabelCount(), 2);
    EXPECT_EQ(null->AttributeKind(), kNullAttribute);
    EXPECT_EQ(Texts(null->KindTags()), std::vector<std::string>{"Null"});
    EXPECT_STREQ(null->FileSubTypeName().ConstChars(), "Null");
    EXPECT_TRUE(manager->FindClassByFileType("NodeAttribute", "Null").SameAs(FbxNull::ClassId));
}

TEST_F(NullAndSkeletonTest, NullCopyAndClone)
{
    FbxNull* source = FbxNull::MakeInManager(manager, "source");
    // Both values differ from the defaults (7 against 100, no look against cross), so a matching
    // result can only come from the source.
    source->size.AssignAsDouble(7);
    source->look.AssignAsInteger(FbxNull::kNoLook);

    // A clone keeps the source's values: its set-up writes nothing.
    FbxNull* clone = CloneOf(source);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->size.ValueAsDouble(), 7);
    EXPECT_EQ(clone->look.ValueAsInteger(), FbxNull::kNoLook);

    FbxNull* copy = FbxNull::MakeInManager(manager, "copy");
    // CopyFrom hands back the target and also carries the name: "copy" reads "source" afterwards.
    EXPECT_EQ(copy->CopyFrom(*source), copy);
    EXPECT_EQ(copy->size.ValueAsDouble(), 7);
    EXPECT_STREQ(copy->ReadName(), "source");

    FbxSkeleton* skeleton = Skeleton("skeleton");
    // Copying from a skeleton, another class, still returns the target but must leave its size of
    // 3 and its name unchanged.
    FbxNull* untouched = FbxNull::MakeInManager(manager, "untouched");
    untouched->size.AssignAsDouble(3);
    EXPECT_EQ(untouched->CopyFrom(*skeleton), untouched);
    EXPECT_EQ(untouched->size.ValueAsDouble(), 3);
    EXPECT_STREQ(untouched->ReadName(), "untouched");
}

TEST_F(NullAndSkeletonTest, FreshSkeletonIsARoot)
{
    FbxSkeleton* skeleton = Skeleton("joint");
    ASSERT_NE(skeleton, nullptr);
    EXPECT_EQ(skeleton->SkeletonTypeOf(), FbxSkeleton::kRoot);
    EXPECT_EQ(skeleton->size.ValueAsDouble(), 100);
    EXPECT_EQ(skeleton->limbLength.ValueAsDouble(), 1);
    // Only limbLength is hidden; size stays visible.
    EXPECT_TRUE(skeleton->limbLength.HasFlag(PropertyFlags::Hidden));
    EXPECT_FALSE(skeleton->size.HasFlag(PropertyFlags::Hidden));
    EXPECT_EQ(Vec4d(skeleton->color.ValueAsDouble3()), Vec4d(0.8, 0.8, 0.8));
    // A root's colour is marked not written; the type table below shows this flag follows whether
    // the type takes a colour.
    EXPECT_TRUE(skeleton->color.HasFlag(PropertyFlags::NotWritten));
    // Both indicators start clear; only a write of the type or the colour sets them.
    EXPECT_FALSE(skeleton->TypeIndicatorOf());
    EXPECT_FALSE(skeleton->ColorIndicatorOf());
    EXPECT_EQ(skeleton->AttributeKind(), kSkeletonAttribute);
    // The count pins the property set, so adding a property to the class shows up here.
    EXPECT_EQ(skeleton->PropertyCount(), 3);
    EXPECT_EQ(Rgb(FbxSkeleton::DefaultLimbNodeColor()), Vec4d(0.8, 0.8, 0.8, 1));
}

TEST_F(NullAndSkeletonTest, SkeletonTypes)
{
    // Each row sets a type and gives the subtype name, kind tags and whether a limb-node colour is
    // accepted. An effector reads as a root, and the out-of-range 7 and -1 are stored as given but
    // get no subtype and no tags.
    const struct
    {
        int32_t type;
        const char* subType;
        std::vector<std::string> tags;
        bool takesColour;
    } rows[] = {
        {FbxSkeleton::kRoot, "Root", {"Null", "Skeleton", "Root"}, false},
        {FbxSkeleton::kLimb, "Limb", {"Skeleton"}, true},
        {FbxSkeleton::kLimbNode, "LimbNode", {"Skeleton"}, true},
        {FbxSkeleton::kEffector, "Root", {"Null", "Skeleton", "Root"}, false},
        {7, "", {}, false},
        {-1, "", {}, false},
    };
    for (const auto& row : rows)
    {
        // A fresh skeleton per row keeps one row's colour from leaking into the next.
        FbxSkeleton* skeleton = Skeleton("joint");
        skeleton->WriteSkeletonType(row.type);
        EXPECT_EQ(skeleton->SkeletonTypeOf(), row.type);
        // Any write sets the type indicator, out-of-range values included.
        EXPECT_TRUE(skeleton->TypeIndicatorOf());
        EXPECT_STREQ(skeleton->FileSubTypeName().ConstChars(), row.subType) << row.type;
        EXPECT_EQ(Texts(skeleton->KindTags()), row.tags) << row.type;
        EXPECT_EQ(skeleton->color.HasFlag(PropertyFlags::NotWritten), !row.takesColour);

        // The return tells whether the colour was taken, which happens only for Limb and LimbNode.
        // A refused write leaves the indicator clear and the default grey with alpha 1 in place.
        EXPECT_EQ(skeleton->WriteLimbNodeColor(Color4d(1, 0, 0, 1)), row.takesColour);
        EXPECT_EQ(skeleton->ColorIndicatorOf(), row.takesColour);
        const Vec4d expected = row.takesColour ? Vec4d(1, 0, 0, 1) : Vec4d(0.8, 0.8, 0.8, 1);
        EXPECT_EQ(Rgb(skeleton->LimbNodeColorOf()), expected) << row.type;
    }
}

TEST_F(NullAndSkeletonTest, SkeletonCopyTakesTypeColourAndIndicators)
{
    FbxSkeleton* limbNode = Skeleton("limbNode");
    limbNode->WriteSkeletonType(FbxSkeleton::kLimbNode);
    limbNode->WriteLimbNodeColor(Color4d(0, 0.5, 1, 1));
    limbNode->size.AssignAsDouble(12);

    FbxSkeleton* copy = Skeleton("copy");
    // The copy takes the type, the colour, the size, and both indicators.
    EXPECT_EQ(copy->CopyFrom(*limbNode), copy);
    EXPECT_EQ(copy->SkeletonTypeOf(), FbxSkeleton::kLimbNode);
    EXPECT_EQ(Rgb(copy->LimbNodeColorOf()), Vec4d(0, 0.5, 1, 1));
    EXPECT_EQ(copy->size.ValueAsDouble(), 12);
    EXPECT_FALSE(copy->color.HasFlag(PropertyFlags::NotWritten));
    EXPECT_TRUE(copy->ColorIndicatorOf());
    EXPECT_TRUE(copy->TypeIndicatorOf());

    // The type indicator ends set even when the source's was clear.
    FbxSkeleton* root = Skeleton("root");
    FbxSkeleton* target = Skeleton("target");
    target->CopyFrom(*root);
    EXPECT_FALSE(root->TypeIndicatorOf());
    EXPECT_TRUE(target->TypeIndicatorOf());
    EXPECT_FALSE(target->ColorIndicatorOf());
    // The root's not-written colour flag carries over too.
    EXPECT_TRUE(target->color.HasFlag(PropertyFlags::NotWritten));

    // Another class changes nothing.
    FbxNull* null = FbxNull::MakeInManager(manager, "null");
    copy->CopyFrom(*null);
    EXPECT_EQ(copy->SkeletonTypeOf(), FbxSkeleton::kLimbNode);
    // This name came from the copy at the top, since the object was made as "copy"; the null's
    // name does not replace it.
    EXPECT_STREQ(copy->ReadName(), "limbNode");
}

// A clone keeps the property values, but its type falls back to root with the type indicator
// clear.
TEST_F(NullAndSkeletonTest, SkeletonCloneKeepsValuesButNotTheType)
{
    FbxSkeleton* source = Skeleton("source");
    source->WriteSkeletonType(FbxSkeleton::kLimb);
    source->WriteLimbNodeColor(Color4d(0.2, 0.3, 0.4, 1));
    source->limbLength.AssignAsDouble(5);

    FbxSkeleton* clone = CloneOf(source);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->limbLength.ValueAsDouble(), 5);
    EXPECT_EQ(Vec4d(clone->color.ValueAsDouble3()), Vec4d(0.2, 0.3, 0.4));
    EXPECT_EQ(clone->SkeletonTypeOf(), FbxSkeleton::kRoot);
    EXPECT_FALSE(clone->TypeIndicatorOf());

    // A reset puts the properties back to the class defaults: a limb length of 1 and a grey of
    // 0.8.
    clone->ResetToDefaults();
    EXPECT_EQ(clone->limbLength.ValueAsDouble(), 1);
    EXPECT_EQ(Vec4d(clone->color.ValueAsDouble3()), Vec4d(0.8, 0.8, 0.8));
}

TEST_F(NullAndSkeletonTest, SkeletonRootFollowsTheParentNode)
{
    FbxSkeleton* loose = Skeleton("loose");
    // Without a node it is not a root, even though its type is kRoot.
    EXPECT_FALSE(loose->IsSkeletonRoot());

    FbxNode* hips = Node("hips");
    FbxNode* spine = Node("spine");
    FbxNode* prop = Node("prop");
    FbxSkeleton* hipsJoint = Skeleton("hips");
    FbxSkeleton* spineJoint = Skeleton("spine");
    FbxSkeleton* propJoint = Skeleton("prop");
    ASSERT_TRUE(hips->ConnectNodeAttribute(hipsJoint));
    ASSERT_TRUE(spine->ConnectNodeAttribute(spineJoint));
    ASSERT_TRUE(prop->ConnectNodeAttribute(propJoint));
    ASSERT_TRUE(hips->AttachChild(spine));
    // The group carries no skeleton attribute, so the prop joint below it still counts as a root,
    // while spine sits under the skeleton on hips.
    FbxNode* group = Node("group");
    ASSERT_TRUE(group->AttachChild(prop));

    EXPECT_TRUE(hipsJoint->IsSkeletonRoot());
    EXPECT_FALSE(spineJoint->IsSkeletonRoot());
    EXPECT_TRUE(propJoint->IsSkeletonRoot());
}
