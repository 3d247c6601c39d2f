/*
 * Tests PropertyHandle, a (page, id) reference into a PropertyStore, on the fixture's class page
 * and object pages that NewObject makes inheriting from it. The fixture supplies ids such as
 * visibility, translation and compound with its children compoundA and compoundB. Attributes and
 * enum labels written through an object's handle change the shared class definition, while links
 * and removal work on the object's own entries. The tests also cover ordering, children,
 * instancing, connection ends found along the inheritance chain and name index counting.
 */
#include "PropertyPageFixture.h"

#include "foundation/KitString.h"
#include "objects/ConnectionHolder.h"
#include "objects/DataTypeRef.h"
#include "objects/PropertyHandle.h"

namespace kit::testing
{
namespace
{

using PropertyHandleTest = PropertyPageFixture;

// A default handle has no page: queries give empty strings, zero, null or TypeCode::None, changes
// give false or -1, and FlagInheritState gives true.
TEST(PropertyHandleNullTest, NullPageGivesNeutralResults)
{
    PropertyHandle handle;
    EXPECT_FALSE(handle.Exists());
    EXPECT_STREQ(handle.NameOf(), "");
    EXPECT_STREQ(handle.LabelOf(), "");
    EXPECT_STREQ(handle.EnumLabelAt(0), "");
    EXPECT_EQ(handle.TypeCodeOf(), TypeCode::None);
    EXPECT_EQ(handle.FlagsWord(), 0u);
    EXPECT_EQ(handle.UserIntOf(), 0);
    EXPECT_EQ(handle.EnumLabelCount(), 0);
    EXPECT_EQ(handle.InstanceCount(), 0);
    EXPECT_FALSE(handle.HasBound(0));
    EXPECT_TRUE(handle.FlagInheritState(PropertyFlags::Hidden, true));
    EXPECT_EQ(handle.AddEnumLabel("a"), -1);
    EXPECT_EQ(handle.UserPointerOf(), nullptr);
    EXPECT_EQ(handle.OwnerObject(), nullptr);
    EXPECT_EQ(handle.InstancedObject(), nullptr);
    EXPECT_FALSE(handle.FirstChild().Exists());
    EXPECT_EQ(handle.FindChild("a", true).Page(), nullptr);
    EXPECT_FALSE(handle.CreateChild("a", DataTypeRef()).Exists());
    EXPECT_EQ(handle.DataType().Page(), nullptr);
    double value = 3;
    EXPECT_FALSE(handle.ReadValue(&value, TypeCode::Double));
    EXPECT_EQ(value, 3);
    EXPECT_FALSE(handle.WriteValue(&value, TypeCode::Double, false));
    EXPECT_FALSE(handle.SetLabel("x"));
    EXPECT_FALSE(handle.StoreBound(0, &value, TypeCode::Double));
    EXPECT_FALSE(handle.ChangeFlag(PropertyFlags::Hidden, true));
    EXPECT_FALSE(handle.ValueSource(false));
    EXPECT_FALSE(handle.IsInstance());
    EXPECT_FALSE(handle.IsDescendantOf(PropertyHandle()));
    EXPECT_FALSE(handle.Remove());
    EXPECT_FALSE(handle.PromoteToClassRoot());
    // These calls return nothing; they are made only to show that a handle with no page accepts
    // them.
    handle.PushNameIndex();
    handle.PopNameIndex();
    handle.RemoveEnumLabelAt(0);
}

TEST_F(PropertyHandleTest, OrderingAndIdentity)
{
    PropertyStore* object = NewObject();
    // a and b share a page and differ in id; c has the same id as a on another page.
    PropertyHandle a(object, 1), b(object, 2), c(classPage, 1);
    EXPECT_TRUE(a.LessThan(b));
    EXPECT_FALSE(b.LessThan(a));
    EXPECT_TRUE(b.GreaterThan(a));
    // Across pages, the order follows the page addresses, not the ids.
    EXPECT_EQ(a.LessThan(c),
              reinterpret_cast<uintptr_t>(object) < reinterpret_cast<uintptr_t>(classPage));
    EXPECT_TRUE(a.SameAs(PropertyHandle(object, 1)));
    EXPECT_FALSE(a.SameAs(c));
    // Id -1 names no property, while id 0 is the page's root.
    EXPECT_FALSE(PropertyHandle(object, -1).Exists());
    EXPECT_TRUE(PropertyHandle(object, 0).Exists());
}

TEST_F(PropertyHandleTest, AttributesAreSharedWithTheClass)
{
    PropertyStore* object = NewObject();
    PropertyStore* other = NewObject();
    PropertyHandle mine(object, visibility);
    ASSERT_TRUE(mine.SetLabel("Shown"));
    ASSERT_TRUE(mine.SetUserInt(42));
    int marker = 0;
    ASSERT_TRUE(mine.SetUserPointer(&marker));
    double low = -1.5;
    ASSERT_TRUE(mine.StoreBound(0, &low, TypeCode::Double));
    // Bound slot 4 is refused, while slot 0 was stored.
    EXPECT_FALSE(mine.StoreBound(4, &low, TypeCode::Double));
    // Attribute changes made no own entry: the definition is the class's.
    EXPECT_EQ(object->OwnEntryCount(), 0);

    // The values set through the object show on the class page and on a second object alike.
    for (PropertyStore* page : {classPage, other})
    {
        PropertyHandle theirs(page, visibility);
        EXPECT_STREQ(theirs.LabelOf(), "Shown");
        EXPECT_EQ(theirs.UserIntOf(), 42);
        EXPECT_EQ(theirs.UserPointerOf(), &marker);
        EXPECT_TRUE(theirs.HasBound(0));
        EXPECT_FALSE(theirs.HasBound(2));
        int32_t asInt = 0;
        // The -1.5 stored as a Double reads back as the Integer -1.
        ASSERT_TRUE(theirs.ReadBound(0, &asInt, TypeCode::Integer));
        EXPECT_EQ(asInt, -1);
    }
    // A null label clears the shared label to "".
    ASSERT_TRUE(mine.SetLabel(nullptr));
    EXPECT_STREQ(PropertyHandle(classPage, visibility).LabelOf(), "");
}

TEST_F(PropertyHandleTest, BoundsOfEveryCodeAreConstructedValues)
{
    int32_t text = classPage->AddChildOfCode(0, "Text", TypeCode::String);
    PropertyHandle handle(NewObject(), text);
    double value = 2.5;
    // A Double stored as a bound of a String property reads back as the text "2.500000".
    ASSERT_TRUE(handle.StoreBound(2, &value, TypeCode::Double));
    KitString read;
    ASSERT_TRUE(handle.ReadBound(2, &read, TypeCode::String));
    EXPECT_EQ(read, "2.500000");
    int32_t reference = classPage->AddChildOfCode(0, "Ref", TypeCode::Reference);
    // Reference and None properties take no bounds.
    EXPECT_FALSE(PropertyHandle(classPage, reference).StoreBound(0, &value, TypeCode::Double));
    int32_t none = classPage->AddChildOfCode(0, "None", TypeCode::None);
    EXPECT_FALSE(PropertyHandle(classPage, none).StoreBound(0, &value, TypeCode::Double));
}

TEST_F(PropertyHandleTest, EnumLabels)
{
    int32_t plain = classPage->AddChildOfCode(0, "Plain", TypeCode::Enum);
    int32_t list = classPage->AddChildOfCode(0, "List", TypeCode::StringList);
    PropertyStore* object = NewObject();
    PropertyHandle enumHandle(object, plain), listHandle(object, list);

    // Adding gives the new label's index, and a repeated label gives -1.
    EXPECT_EQ(enumHandle.AddEnumLabel("Off"), 0);
    EXPECT_EQ(enumHandle.AddEnumLabel("On"), 1);
    EXPECT_EQ(enumHandle.AddEnumLabel("Off"), -1);
    // Inserting a label that already exists returns its present index instead of adding it.
    EXPECT_EQ(enumHandle.InsertEnumLabel(0, "On"), 1);
    // Labels are now Auto, Off, On.
    EXPECT_EQ(enumHandle.InsertEnumLabel(0, "Auto"), 0);
    // Index 5 is past the end and returns 0, while replacing index 2 returns 1; the labels become
    // Auto, Off, Maybe.
    EXPECT_EQ(enumHandle.ReplaceEnumLabel(5, "Never"), 0);
    EXPECT_EQ(enumHandle.ReplaceEnumLabel(2, "Maybe"), 1);
    // The labels live in the class definition, so the class handle sees all three.
    EXPECT_EQ(PropertyHandle(classPage, plain).EnumLabelCount(), 3);
    EXPECT_STREQ(PropertyHandle(classPage, plain).EnumLabelAt(2), "Maybe");
    // Past the last label the result is null; for an id with no property it is "".
    EXPECT_EQ(enumHandle.EnumLabelAt(3), nullptr);
    enumHandle.RemoveEnumLabelAt(0);
    EXPECT_STREQ(enumHandle.EnumLabelAt(0), "Off");

    // A StringList property accepts the same label twice.
    EXPECT_EQ(listHandle.AddEnumLabel("x"), 0);
    EXPECT_EQ(listHandle.AddEnumLabel("x"), 1);

    PropertyHandle number(object, visibility);
    EXPECT_EQ(number.AddEnumLabel("x"), -1);
    EXPECT_EQ(number.InsertEnumLabel(0, "x"), TypeCode::Double);
    EXPECT_EQ(number.EnumLabelCount(), 0);
    EXPECT_EQ(number.EnumLabelAt(0), nullptr);
    EXPECT_STREQ(PropertyHandle(object, 999).EnumLabelAt(0), "");
}

TEST_F(PropertyHandleTest, ChildrenNavigationAndRemoval)
{
    PropertyStore* numberType = PropertyStore::MakeTyped("Number", TypeCode::Double);
    PropertyStore* object = NewObject();
    PropertyHandle root(object, 0);

    // The child takes both its data-type page and its code from numberType.
    PropertyHandle created = root.CreateChild("Speed", DataTypeRef(numberType, 0));
    ASSERT_TRUE(created.Exists());
    EXPECT_EQ(created.DataType().Page(), numberType);
    EXPECT_EQ(created.TypeCodeOf(), TypeCode::Double);
    EXPECT_TRUE(root.FindChildOfType("Speed", DataTypeRef(numberType, 0), true).SameAs(created));
    // Lookup is case sensitive: "speed" misses, giving id -1 on the same page.
    EXPECT_EQ(root.FindChild("speed", true).Id(), -1);
    EXPECT_EQ(root.FindChild("speed", true).Page(), object);
    EXPECT_TRUE(root.FindByPath("Compound|A", "|", true).SameAs(PropertyHandle(object, compoundA)));
    // A property made from a code has no data-type page.
    EXPECT_EQ(PropertyHandle(object, visibility).DataType().Page(), nullptr);

    PropertyHandle a(object, compoundA);
    EXPECT_TRUE(a.Parent().SameAs(PropertyHandle(object, compound)));
    EXPECT_TRUE(a.IsChildOf(PropertyHandle(object, compound)));
    EXPECT_TRUE(a.IsDescendantOf(root));
    EXPECT_FALSE(a.IsDescendantOf(PropertyHandle(classPage, 0)));
    EXPECT_TRUE(a.NextSibling().SameAs(PropertyHandle(object, compoundB)));
    EXPECT_TRUE(PropertyHandle(object, compound).FirstChild().SameAs(a));
    // The first descendant of the root is visibility, and the next is translation.
    PropertyHandle first = root.FirstDescendant();
    EXPECT_EQ(first.Id(), visibility);
    EXPECT_EQ(root.NextDescendant(first).Id(), translation);

    // Inherited only: refused, the handle stays.
    PropertyHandle inherited(object, translation);
    // translation is only inherited from the class, so the object cannot remove it.
    EXPECT_FALSE(inherited.Remove());
    EXPECT_TRUE(inherited.Exists());
    // A removed handle no longer exists and its page is null.
    EXPECT_TRUE(created.Remove());
    EXPECT_FALSE(created.Exists());
    EXPECT_EQ(created.Page(), nullptr);

    // The typed page is made by MakeTyped in this test, so it is removed here as well.
    PropertyStore::Remove(numberType, 0);
}

TEST_F(PropertyHandleTest, InstancesAndOwners)
{
    int ownerA = 0, ownerB = 0;
    FbxObject* objectA = reinterpret_cast<FbxObject*>(&ownerA);
    FbxObject* objectB = reinterpret_cast<FbxObject*>(&ownerB);
    PropertyStore* pageA = NewObject();
    PropertyHandle(pageA, 0).SetOwner(objectA);
    // pageB is made from pageA.
    PropertyStore* pageB = NewObject(pageA);
    PropertyHandle(pageB, 0).SetOwner(objectB);

    EXPECT_EQ(PropertyHandle(pageA, visibility).OwnerObject(), objectA);
    // Instancing a class root page does not make an instance of an object.
    EXPECT_FALSE(PropertyHandle(pageA, 0).IsInstance());
    EXPECT_TRUE(PropertyHandle(pageB, 0).IsInstance());
    // pageB is an instance of pageA, so its instanced object is pageA's owner.
    EXPECT_EQ(PropertyHandle(pageB, 0).InstancedObject(), objectA);
    EXPECT_EQ(PropertyHandle(pageA, 0).InstanceCount(), 1);
    EXPECT_EQ(PropertyHandle(pageA, 0).InstanceAt(0), objectB);
    // Indexes past the end and negative indexes both give null.
    EXPECT_EQ(PropertyHandle(pageA, 0).InstanceAt(1), nullptr);
    EXPECT_EQ(PropertyHandle(pageA, 0).InstanceAt(-1), nullptr);
    // The class root counts only pageA, the page made directly from it.
    EXPECT_EQ(PropertyHandle(classPage, 0).InstanceCount(), 1);
}

TEST_F(PropertyHandleTest, ConnectionEndsAreFoundAlongTheChain)
{
    InstallConnectionHolderHooks(
        {&ConnectionHolder::Retain, &ConnectionHolder::Release, &ConnectionHolder::Make});
    PropertyStore* object = NewObject();
    ConnectionHolder* classEnd = ConnectionHolder::Make(classPage, visibility);
    ConnectionHolder* objectEnd = ConnectionHolder::Make(object, translation);
    // The class holder is attached to the class page's visibility entry, and the object's own
    // local entry for translation gets its own holder.
    classPage->OwnEntry(visibility)->holder = classEnd;
    object->MakeLocalEntry(translation, 0)->holder = objectEnd;
    ASSERT_TRUE(classEnd->End().LinkSourceEnd(&objectEnd->End(), 6));
    // The object has no entry of its own for visibility, so the class page's holder is found
    // through inheritance.
    EXPECT_EQ(object->HolderOf(visibility), classEnd);

    // Dropping through the object's handle clears the class end's link, but the partner end keeps
    // its destination.
    PropertyHandle(object, visibility).DropEndLinks();
    EXPECT_EQ(classEnd->End().SourceCount(), 0);
    EXPECT_EQ(objectEnd->End().DestinationCount(), 1); // partners are not touched
    PropertyHandle(object, translation).DropEndLinks();
    EXPECT_EQ(objectEnd->End().DestinationCount(), 0);
    PropertyHandle(object, visibility).DestroyEndViews();
    // compound has no end, and a handle with no page has no views.
    PropertyHandle(object, compound).DropEndLinks(); // no end: nothing happens
    PropertyHandle().DestroyEndViews();
}

TEST_F(PropertyHandleTest, NameIndexCounting)
{
    PropertyStore* object = NewObject();
    PropertyHandle root(object, 0);
    // Popping at zero leaves the count at zero.
    root.PopNameIndex();
    EXPECT_EQ(object->NameIndexUsers(), 0);
    root.PushNameIndex();
    EXPECT_EQ(object->NameIndexUsers(), 1);
    // While the count is above zero, this lookup with false misses visibility; after the count
    // returns to zero it finds it.
    EXPECT_EQ(root.FindChild("visibility", false).Id(), -1);
    root.PopNameIndex();
    EXPECT_EQ(root.FindChild("visibility", false).Id(), visibility);
}

} // namespace
} // namespace kit::testing
