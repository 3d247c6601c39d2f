/*
 * Checks, with a real object manager, that the "objects only" unlink calls on an object's root
 * property remove links to other objects' roots but keep a link to a plain child property of
 * another object. Both the source and the destination side are tested.
 */
#include "ObjectManagerFixture.h"

#include "objects/ObjectFilter.h"

using namespace kit;

TEST_F(ObjectManagerTest, UnlinkingObjectsLeavesTheLinksToPlainProperties)
{
    ClassRef nodeClass = ClassNamed("UnlinkNode", FbxObject::ClassId);
    ClassRef otherClass = ClassNamed("UnlinkOther", FbxObject::ClassId);
    FbxObject* hub = Make(nodeClass, "hub");
    FbxObject* node = Make(nodeClass, "node");
    FbxObject* other = Make(otherClass, "other");
    PropertyRef root = hub->RootProperty();
    PropertyRef plain = node->RootProperty().CreateChild(DataTypeRef(), "Plain", nullptr, true);
    ASSERT_TRUE(plain.Exists());

    ASSERT_TRUE(root.LinkSourceObject(node, 0));
    ASSERT_TRUE(root.LinkSourceProperty(plain));
    ASSERT_TRUE(root.LinkSourceObject(other, 0));
    // Sources are node, plain and other in that order; the class filter takes only other, so two
    // remain.
    EXPECT_TRUE(root.UnlinkSourceObjectsOf(ObjectFilter::ForClass(otherClass)));
    ASSERT_EQ(root.SourceCount(), 2);
    EXPECT_TRUE(root.HasSourceObject(node));
    // This removes node's link but not plain's, so one source is left and it is the plain
    // property.
    EXPECT_TRUE(root.UnlinkAllSourceObjects());
    ASSERT_EQ(root.SourceCount(), 1);
    EXPECT_TRUE(root.SourcePropertyAt(0).SameAs(plain));

    ASSERT_TRUE(root.LinkDestinationObject(node, 0));
    ASSERT_TRUE(root.LinkDestinationProperty(plain));
    ASSERT_TRUE(root.LinkDestinationObject(other, 0));
    // The empty filter takes both object links, node's and other's, and the plain property's link
    // stays.
    EXPECT_TRUE(root.UnlinkDestinationObjectsOf(ObjectFilter())); // empty: every object
    ASSERT_EQ(root.DestinationCount(), 1);
    EXPECT_TRUE(root.DestinationPropertyAt(0).SameAs(plain));
    // Only plain is left, so nothing is removed; the call still returns true and the count stays
    // 1.
    EXPECT_TRUE(root.UnlinkAllDestinationObjects());
    EXPECT_EQ(root.DestinationCount(), 1);
}
