#include "SceneTestClasses.h"

#include "objects/ClassInfo.h"
#include "objects/PropertyEntry.h"
#include "objects/PropertyHandle.h"
#include "objects/PropertyStore.h"

#include <string>

using namespace kit;
using kit_test::SceneTest;

namespace
{

class ClassPropertyTest : public SceneTest
{
protected:
    static bool OwnsEntry(const PropertyRef& property)
    {
        return property.Page()->OwnEntry(property.Id()) != nullptr;
    }
};

} // namespace

TEST_F(ClassPropertyTest, LaterObjectsTakeTheClassPropertiesAsTheyAre)
{
    FbxNode* first = Node("first");
    FbxNode* second = Node("second");
    EXPECT_EQ(second->rotationOrder.Id(), first->rotationOrder.Id());
    EXPECT_EQ(second->show.Id(), first->show.Id());
    EXPECT_FALSE(OwnsEntry(second->rotationOrder));
    EXPECT_FALSE(OwnsEntry(second->show));
    EXPECT_TRUE(second->show.HasFlag(PropertyFlags::ClassDefined));
    EXPECT_TRUE(second->show.ValueAsBool());
    EXPECT_EQ(second->rotationOrder.EnumLabelCount(), 7);
    EXPECT_STREQ(second->rotationOrder.EnumLabelAt(0), "Euler XYZ");
}

// A later object's step still gives flag 1 when the class lost it: on an own entry, as ever.
TEST_F(ClassPropertyTest, LaterObjectRestatesAFlagTheClassLost)
{
    FbxNode* first = Node("first");
    PropertyHandle* classPage = ClassInfo::ClassPage(FbxNode::ClassId);
    ASSERT_TRUE(classPage && classPage->Exists());
    const int32_t id = first->show.Id();
    ASSERT_TRUE(classPage->Page()->ChangeFlag(id, PropertyFlags::ClassDefined, false));
    EXPECT_FALSE(first->show.HasFlag(PropertyFlags::ClassDefined));

    FbxNode* second = Node("second");
    EXPECT_TRUE(second->show.HasFlag(PropertyFlags::ClassDefined));
    EXPECT_TRUE(OwnsEntry(second->show));
    EXPECT_FALSE(first->show.HasFlag(PropertyFlags::ClassDefined));
}

// Labels are the class's: one removed through an object comes back, at the end, with the next
// object, and a reordered list is left in its order.
TEST_F(ClassPropertyTest, LaterObjectAddsBackEnumLabelsTheClassLost)
{
    FbxNode* first = Node("first");
    first->rotationOrder.RemoveEnumLabelAt(0);
    ASSERT_EQ(first->rotationOrder.EnumLabelCount(), 6);

    FbxNode* second = Node("second");
    ASSERT_EQ(second->rotationOrder.EnumLabelCount(), 7);
    EXPECT_STREQ(second->rotationOrder.EnumLabelAt(0), "Euler XZY");
    EXPECT_STREQ(second->rotationOrder.EnumLabelAt(6), "Euler XYZ");

    FbxNode* third = Node("third");
    ASSERT_EQ(third->rotationOrder.EnumLabelCount(), 7);
    EXPECT_STREQ(third->rotationOrder.EnumLabelAt(6), "Euler XYZ");
    EXPECT_FALSE(OwnsEntry(third->rotationOrder));
}
