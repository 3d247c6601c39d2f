/*
 * Registers a small class family through one class table: Gadget derived from FbxCollection, Gizmo
 * derived from Gadget, and an abstract Blueprint. The tests then check what the rows give: class
 * ids, parents, name prefixes and allocators; objects made through the manager or inside a
 * container; and the lifetime of the class page shared by a class's objects. The fixture's SetUp
 * runs the manager fixture's SetUp and then registers the table, so every test body starts with
 * the three classes known to the manager.
 */
#include "objects/ObjectClass.h"
#include "ObjectManagerFixture.h"
#include "objects/FbxCollection.h"

using namespace kit;

namespace
{
// A small family declared the way every scene class is: one base-class line and one table row.
class Gadget : public ObjectClass<Gadget, FbxCollection>
{
public:
    Gadget(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}
};

class Gizmo : public ObjectClass<Gizmo, Gadget>
{
public:
    Gizmo(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}
};

class Blueprint : public ObjectClass<Blueprint, FbxObject>
{
public:
    Blueprint(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}
};

// Gizmo's row gives no last text, yet Gizmo's name prefix is expected to be the Gadget:: given in
// Gadget's row; the abstract row registers Blueprint without an allocator, which is why its
// Allocator is null and it makes no objects.
const ClassTableRow kRows[] = {
    ClassRow<Gadget>("Gadget", "Gadget", "", "Gadget::"),
    ClassRow<Gizmo>("Gizmo", "Gadget", "Gizmo", nullptr),
    AbstractClassRow<Blueprint>("Blueprint", nullptr, nullptr, nullptr),
};

class ObjectClassTest : public ObjectManagerTest
{
protected:
    void SetUp() override
    {
        ObjectManagerTest::SetUp();
        ClassRegistry::RegisterTable(kRows, nullptr);
    }
};
} // namespace

TEST_F(ObjectClassTest, RowsTakeTheClassIdParentAndAllocatorFromTheClass)
{
    // The ClassId is filled in by registering the table, so a null id here means the rows were not
    // taken.
    ASSERT_FALSE(Gizmo::ClassId.IsNull());
    EXPECT_TRUE(manager->FindClassByName("Gizmo").SameAs(Gizmo::ClassId));
    EXPECT_TRUE(ClassInfo::Parent(Gizmo::ClassId).SameAs(Gadget::ClassId));
    EXPECT_TRUE(ClassInfo::Parent(Gadget::ClassId).SameAs(FbxCollection::ClassId));
    EXPECT_STREQ(ClassInfo::NamePrefix(Gizmo::ClassId), "Gadget::");
    // The allocator stored for a row is the static Allocate that the ObjectClass base gives the
    // class.
    EXPECT_EQ(ClassInfo::Allocator(Gizmo::ClassId), &Gizmo::Allocate);
    EXPECT_EQ(ClassInfo::Allocator(Blueprint::ClassId), nullptr);
}

TEST_F(ObjectClassTest, MakesObjectsOfItsOwnClassThroughTheManager)
{
    Gizmo* gizmo = Gizmo::MakeInManager(manager, "gizmo");
    ASSERT_NE(gizmo, nullptr);
    EXPECT_TRUE(gizmo->ClassOf().SameAs(Gizmo::ClassId));
    EXPECT_TRUE(gizmo->RuntimeClassIsA(FbxCollection::ClassId));
    // An object made through MakeInManager comes out with kConstructed already set.
    EXPECT_TRUE(gizmo->TestFlags(FbxObject::kConstructed));
    EXPECT_EQ(manager->ObjectCount(), 1);
    // The prefixed name is the class prefix followed by the object's own name: "Gadget::" plus
    // "gizmo".
    EXPECT_STREQ(gizmo->PrefixedName().ConstChars(), "Gadget::gizmo");

    Gadget* inside = Gadget::MakeInContainer(gizmo, "inside");
    ASSERT_NE(inside, nullptr);
    EXPECT_TRUE(inside->ClassOf().SameAs(Gadget::ClassId));
    // MakeInContainer puts the new object into the container as its first member, index 0.
    EXPECT_EQ(gizmo->MemberAt(0), inside);

    // A null manager or container gives null and makes no object.
    EXPECT_EQ(Gizmo::MakeInManager(nullptr, "none"), nullptr);
    EXPECT_EQ(Gizmo::MakeInContainer(nullptr, "none"), nullptr);
    // A class without allocator makes nothing.
    EXPECT_EQ(Blueprint::MakeInManager(manager, "none"), nullptr);
    // Two: gizmo and inside; none of the three null-returning calls added an object.
    EXPECT_EQ(manager->ObjectCount(), 2);
}

// The class page goes with the last object of its class, unless a hold keeps it while the
// objects are made again; a hold that ends with no object left removes it.
TEST_F(ObjectClassTest, AHoldKeepsTheClassPageUntilItEnds)
{
    // The handle is taken before any Gizmo exists and stays usable while the page it points to is
    // built and removed.
    const PropertyHandle* page = ClassInfo::ClassPage(Gizmo::ClassId);
    // Making and dropping one object builds the page and removes it again, since that object was
    // the last of its class.
    Gizmo::MakeInManager(manager, "first")->DropObject(false);
    EXPECT_FALSE(page->Exists());

    Gizmo* first = Gizmo::MakeInManager(manager, "first");
    const PropertyStore* built = page->Page();
    {
        // The hold lasts until the closing brace; when it ends, no Gizmo is left, so the page is
        // removed then.
        const ClassPageHold hold(Gizmo::ClassId);
        first->DropObject(false);
        EXPECT_EQ(page->Page(), built);
        Gizmo* again = Gizmo::MakeInManager(manager, "again");
        // The object made under the hold takes its root property page from the same held page
        // rather than from a newly built one.
        EXPECT_EQ(again->RootProperty().Page()->InstancedPage(), built);
        again->DropObject(false);
        EXPECT_EQ(page->Page(), built);
    }
    EXPECT_FALSE(page->Exists());
    // All objects are dropped and the hold has ended, so the class counts no instances.
    EXPECT_EQ(ClassInfo::InstanceCount(Gizmo::ClassId), 0);
}
