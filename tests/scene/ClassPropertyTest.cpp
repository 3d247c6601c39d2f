/*
 * Tests that objects made after a class's first one share its class property entries instead of
 * owning copies, and how a later object's build mends a class property that was changed through an
 * existing object (flag cleared, enum labels removed or replaced, property destroyed). The fixture
 * registers a runtime class Stepped before each test and clears its id afterwards, so every test
 * starts from a fresh registration. Stepped's build can skip a property depending on a static
 * switch, which MakeStepped sets right before creation. OwnsEntry tells an object's own entry from
 * the class entry it reads through.
 */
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

// A class whose building leaves out its middle property while sSkipMiddle is set.
class Stepped : public ObjectClass<Stepped, FbxObject>
{
public:
    // Static and read during the build, so it must be set before each creation; SetUp puts it back
    // to false so a test starts with the three-property build.
    static inline bool sSkipMiddle = false;

    Stepped(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}

    // When the middle step is skipped, middle stays default-constructed, and the test expects its
    // Id to be -1.
    PropertyRef first, middle, last;

protected:
    void BuildClassProperties(bool firstObject) override
    {
        // The base class's properties are built first, so RootProperty below already exists.
        FbxObject::BuildClassProperties(firstObject);
        const PropertyRef& root = RootProperty();
        first = BuildClassProperty(
            root, {"First", StandardDataType::Number, ClassDefault::Number(1)}, firstObject);
        if (!sSkipMiddle)
            middle = BuildClassProperty(
                root, {"Middle", StandardDataType::Number, ClassDefault::Number(2)}, firstObject);
        last = BuildClassProperty(root, {"Last", StandardDataType::Number, ClassDefault::Number(3)},
                                  firstObject);
    }
};

class ClassPropertyTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        // Paired with TearDown's ClassId.Clear(), so each SetUp registers the class anew under the
        // test's manager.
        Stepped::ClassId = manager->RegisterRuntimeClass("Stepped", FbxObject::ClassId,
                                                         &Stepped::Allocate, nullptr, nullptr);
        Stepped::sSkipMiddle = false;
    }
    void TearDown() override
    {
        SceneTest::TearDown();
        Stepped::ClassId.Clear();
    }

    // MakeInManager runs BuildClassProperties, which reads sSkipMiddle, so the switch must be set
    // just before the call to choose the build path.
    Stepped* MakeStepped(bool skipMiddle)
    {
        Stepped::sSkipMiddle = skipMiddle;
        return Stepped::MakeInManager(manager, "stepped");
    }

    // False means the object reads the class's shared entry for this property rather than holding
    // its own.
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
    // Without own entries, the flag, value and labels checked below come from the class entry.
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
    // The flag is cleared on the class page, and the first node reads that entry, so it loses the
    // flag too.
    ASSERT_TRUE(classPage->Page()->ChangeFlag(id, PropertyFlags::ClassDefined, false));
    EXPECT_FALSE(first->show.HasFlag(PropertyFlags::ClassDefined));

    FbxNode* second = Node("second");
    EXPECT_TRUE(second->show.HasFlag(PropertyFlags::ClassDefined));
    // The second node restates the flag on its own entry and leaves the class entry and the first
    // node unchanged.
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
    // Removing "Euler XYZ" through the first node edited the class labels; the second build
    // appends it back, giving 6 + 1 = 7 with "Euler XZY" now first.
    ASSERT_EQ(second->rotationOrder.EnumLabelCount(), 7);
    EXPECT_STREQ(second->rotationOrder.EnumLabelAt(0), "Euler XZY");
    EXPECT_STREQ(second->rotationOrder.EnumLabelAt(6), "Euler XYZ");

    FbxNode* third = Node("third");
    ASSERT_EQ(third->rotationOrder.EnumLabelCount(), 7);
    EXPECT_STREQ(third->rotationOrder.EnumLabelAt(6), "Euler XYZ");
    // The second build restored the class entry itself, so the third node needs no own entry.
    EXPECT_FALSE(OwnsEntry(third->rotationOrder));
}

// Labels edited after later objects found them as the class states them are compared again:
// the next object adds back the one that went missing.
TEST_F(ClassPropertyTest, LabelsEditedAfterLaterObjectsAreComparedAgain)
{
    struct Case
    {
        const char* what;
        void (*edit)(const PropertyRef& order);
        int32_t countAfter;
    };
    // Removed: 6 labels plus "Euler XYZ" appended back makes 7; replaced: all 7 kept with
    // "Changed" at 0, plus "Euler XYZ" appended makes 8.
    const Case cases[] = {
        {"removed", [](const PropertyRef& order) { order.RemoveEnumLabelAt(0); }, 7},
        {"replaced", [](const PropertyRef& order) { order.ReplaceEnumLabel(0, "Changed"); }, 8},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Node("first");
        FbxNode* second = Node("second");
        c.edit(second->rotationOrder);
        FbxNode* third = Node("third");
        ASSERT_EQ(third->rotationOrder.EnumLabelCount(), c.countAfter);
        EXPECT_STREQ(third->rotationOrder.EnumLabelAt(c.countAfter - 1), "Euler XYZ");
        // TearDown then SetUp give each case a fresh manager and class registration; gtest still
        // calls TearDown once after the last case.
        TearDown();
        SetUp();
    }
}

// A class property taken away through the class root page: later objects make their own.
TEST_F(ClassPropertyTest, LaterObjectsMakeAClassPropertyTakenAway)
{
    FbxNode* first = Node("first");
    Node("second");
    PropertyRef show = first->ClassPage().FindChild("Show", true);
    ASSERT_TRUE(show.DestroyProperty());

    FbxNode* third = Node("third");
    ASSERT_TRUE(third->show.Exists());
    // The class property was destroyed, so the third node builds a new one with a new id.
    EXPECT_NE(third->show.Id(), first->show.Id());
    EXPECT_TRUE(OwnsEntry(third->show));
    EXPECT_TRUE(third->show.ValueAsBool());
    // Other class properties are still shared.
    EXPECT_EQ(third->rotationOrder.Id(), first->rotationOrder.Id());
    FbxNode* fourth = Node("fourth");
    EXPECT_TRUE(OwnsEntry(fourth->show));
    EXPECT_FALSE(OwnsEntry(fourth->rotationOrder));
}

// Objects whose building leaves a step out, or takes it again, still get the class's properties.
TEST_F(ClassPropertyTest, BuildingsThatGoAnotherWayTakeTheClassProperties)
{
    const Stepped* model = MakeStepped(false);
    for (bool skipMiddle : {false, true, true, false, false})
    {
        Stepped* object = MakeStepped(skipMiddle);
        EXPECT_EQ(object->first.Id(), model->first.Id());
        EXPECT_EQ(object->last.Id(), model->last.Id());
        EXPECT_EQ(object->middle.Id(), skipMiddle ? -1 : model->middle.Id());
        // Zero own entries even after a skipped or resumed step: the properties that were built
        // map onto the class's entries.
        EXPECT_EQ(object->RootProperty().Page()->OwnEntryCount(), 0);
        EXPECT_EQ(object->last.ValueAsDouble(), 3.0);
        EXPECT_TRUE(object->last.HasFlag(PropertyFlags::ClassDefined));
    }
}
