/*
 * Tests PropertyStore pages on the fixture's class page, which holds Visibility, Translation and a
 * Compound with children A and B, and on the object pages that instance it. An object page starts
 * empty and reads names, types, values and flags through its instanced page. Writes, flag changes,
 * pins and removals make own entries, fold them back or drop them. Removing an instanced page
 * copies into its instances what they need to stand alone, promotion moves a first object's
 * properties up to its class root, and a derived type copies its base's children. Tests that
 * remove a fixture object themselves clear its slot in objects so TearDown skips it, and they
 * remove the extra pages they made.
 */
#include "PropertyPageFixture.h"

#include "foundation/AffineMatrix.h"
#include "foundation/KitString.h"
#include "objects/ClassBuildRecord.h"
#include "objects/PropertyDefinition.h"
#include "objects/PropertyHandle.h"
#include "objects/ValueBox.h"

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace kit::testing
{
namespace
{

using PropertyStoreTest = PropertyPageFixture;

// A fresh object has no own entries, yet it answers value, name and type for every id from the
// class, and ValueSource reports each id below IdBound as inherited.
TEST_F(PropertyStoreTest, NewObjectHoldsNothingAndReadsItsClass)
{
    PropertyStore* object = NewObject();
    EXPECT_EQ(object->OwnEntryCount(), 0);
    EXPECT_EQ(ReadDouble(object, visibility), 1.0);
    EXPECT_STREQ(object->NameOf(translation), "Translation");
    EXPECT_EQ(object->TypeCodeOf(compoundB), TypeCode::Integer);
    for (int32_t id = 0; id < object->IdBound(); ++id)
        EXPECT_TRUE(object->ValueSource(id, false)) << id;
    EXPECT_EQ(object->Family(), classPage->Family());
}

TEST_F(PropertyStoreTest, CompareFirstWritesKeepTheInheritedValueInherited)
{
    PropertyStore* object = NewObject();
    PropertyStore* other = NewObject();
    double one = 1.0, two = 2.0;

    // Equal to the inherited value: nothing stored.
    EXPECT_FALSE(object->WriteValue(visibility, &one, TypeCode::Double, true));
    EXPECT_EQ(object->OwnEntryCount(), 0);
    // Compared in the writer's code: the inherited 1.0 reads as the integer 1.
    int32_t oneAsInt = 1;
    EXPECT_FALSE(object->WriteValue(visibility, &oneAsInt, TypeCode::Integer, true));
    EXPECT_EQ(object->OwnEntryCount(), 0);

    // A different value: an own entry with its own box.
    EXPECT_TRUE(object->WriteValue(visibility, &two, TypeCode::Double, true));
    ASSERT_NE(object->OwnEntry(visibility), nullptr);
    // The object gets a box of its own, separate from the class's box, so the class and a sibling
    // object still read 1.0.
    EXPECT_NE(object->OwnEntry(visibility)->value, classPage->OwnEntry(visibility)->value);
    EXPECT_FALSE(object->ValueSource(visibility, false));
    EXPECT_EQ(ReadDouble(object, visibility), 2.0);
    EXPECT_EQ(ReadDouble(classPage, visibility), 1.0);
    EXPECT_EQ(ReadDouble(other, visibility), 1.0);

    // The inherited value again: the own value and the emptied entry go.
    EXPECT_TRUE(object->WriteValue(visibility, &one, TypeCode::Double, true));
    // Writing the inherited value back drops the whole entry, not just its value.
    EXPECT_EQ(object->OwnEntry(visibility), nullptr);
    EXPECT_EQ(ReadDouble(object, visibility), 1.0);

    // Without compare-first every write leaves an own copy.
    EXPECT_TRUE(object->WriteValue(visibility, &one, TypeCode::Double, false));
    ASSERT_NE(object->OwnEntry(visibility), nullptr);
    // The own entry holds a box even though its value equals the class's.
    EXPECT_NE(object->OwnEntry(visibility)->value, nullptr);
}

TEST_F(PropertyStoreTest, FirstWriteGivesAnOwnValueOfWhatWasWritten)
{
    // Values of the box's own code and of another code, onto a page without an entry for the
    // id and onto one whose entry states only a flag.
    const int32_t name = classPage->AddChildOfCode(0, "Name", TypeCode::String);
    const KitString classText("class");
    ASSERT_TRUE(classPage->WriteValue(name, &classText, TypeCode::String, false));
    // Each case writes the box's own code (Double, Double3, String) and another code (a Float into
    // the Double A).
    for (bool flagFirst : {false, true})
    {
        SCOPED_TRACE(flagFirst);
        PropertyStore* object = NewObject();
        for (int32_t id : {visibility, translation, compoundA, name})
            ASSERT_TRUE(!flagFirst || object->ChangeFlag(id, PropertyFlags::Hidden, true));
        const double two = 2.0;
        const double xyz[3] = {4, 5, 6};
        const float half = 0.5f;
        const KitString text("own");
        // Every value differs from the class's, so each compare-first write has to create an own
        // box.
        EXPECT_TRUE(object->WriteValue(visibility, &two, TypeCode::Double, true));
        EXPECT_TRUE(object->WriteValue(translation, xyz, TypeCode::Double3, true));
        EXPECT_TRUE(object->WriteValue(compoundA, &half, TypeCode::Float, true));
        EXPECT_TRUE(object->WriteValue(name, &text, TypeCode::String, true));

        EXPECT_EQ(ReadDouble(object, visibility), 2.0);
        EXPECT_EQ(ReadDouble(object, compoundA), 0.5);
        double read[3] = {};
        ASSERT_TRUE(object->ReadValue(translation, read, TypeCode::Double3));
        EXPECT_EQ(read[0], 4.0);
        EXPECT_EQ(read[2], 6.0);
        KitString readText;
        ASSERT_TRUE(object->ReadValue(name, &readText, TypeCode::String));
        EXPECT_STREQ(readText.ConstChars(), "own");
        for (int32_t id : {visibility, translation, compoundA, name})
        {
            ASSERT_NE(object->OwnEntry(id), nullptr);
            EXPECT_NE(object->OwnEntry(id)->value, classPage->OwnEntry(id)->value);
            // The own box takes the property's code, not the writer's: the Float written into A is
            // held as the class's type.
            EXPECT_EQ(object->OwnEntry(id)->value->Code(), classPage->TypeCodeOf(id));
            // A flag set before the write survives the value being localized.
            EXPECT_EQ((object->FlagsWord(id) & PropertyFlags::Hidden) != 0, flagFirst);
        }
        // The class keeps its values.
        EXPECT_EQ(ReadDouble(classPage, visibility), 1.0);
        ASSERT_TRUE(classPage->ReadValue(name, &readText, TypeCode::String));
        EXPECT_STREQ(readText.ConstChars(), "class");
    }
}

TEST_F(PropertyStoreTest, FailedConversionLeavesOwnCopyOfInheritedValue)
{
    PropertyStore* object = NewObject();
    uint64_t reference = 0x1234;
    // Reference does not convert to Double, so the write answers false, yet the own entry made for
    // it stays and still reads the class's 1.0.
    EXPECT_FALSE(object->WriteValue(visibility, &reference, TypeCode::Reference, false));
    ASSERT_NE(object->OwnEntry(visibility), nullptr);
    EXPECT_NE(object->OwnEntry(visibility)->value, nullptr);
    EXPECT_EQ(ReadDouble(object, visibility), 1.0);
}

TEST_F(PropertyStoreTest, CompareFirstStoresWhenInheritedValueDoesNotConvertToWriterCode)
{
    // A vector does not convert to an integer; read as the integer's zero value it would look
    // equal to 0 and the write would be dropped.
    PropertyStore* object = NewObject();
    int32_t zero = 0;
    // The Integer 0 is stored, and read back as Double3 it gives zeros in place of the class's 1
    // and 3.
    EXPECT_TRUE(object->WriteValue(translation, &zero, TypeCode::Integer, true));
    double xyz[3] = {9, 9, 9};
    ASSERT_TRUE(object->ReadValue(translation, xyz, TypeCode::Double3));
    EXPECT_EQ(xyz[0], 0.0);
    EXPECT_EQ(xyz[2], 0.0);
}

TEST_F(PropertyStoreTest, FirstWriteOfReferenceClonesZero)
{
    int32_t reference = classPage->AddChildOfCode(0, "Target", TypeCode::Reference);
    ValueBox* classValue = classPage->OwnEntry(reference)->value;
    uint64_t address = 0xABCD;
    memcpy(classValue->Value(), &address, sizeof(address));

    PropertyStore* object = NewObject();
    // LocalizeValue gives the object its own box, and for a reference it starts at zero instead of
    // taking the class's 0xABCD.
    ValueBox* own = object->LocalizeValue(reference, 0);
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, classValue);
    uint64_t copied = 1;
    memcpy(&copied, own->Value(), sizeof(copied));
    EXPECT_EQ(copied, 0u);
}

TEST_F(PropertyStoreTest, ValueInheritStateAndDepth)
{
    PropertyStore* object = NewObject();
    // With true, ValueSource also asks whether the value comes from the class default; without it,
    // only whether the page inherits.
    EXPECT_TRUE(object->ValueSource(visibility, true)); // the class default

    // State 0 gives the object its own value; state 1 drops it together with the emptied entry;
    // state 2 is refused.
    EXPECT_TRUE(object->ForceValueInherit(visibility, 0));
    EXPECT_FALSE(object->ValueSource(visibility, false));
    EXPECT_FALSE(object->ValueSource(visibility, true));

    PropertyStore* instance = NewObject(object);
    EXPECT_TRUE(instance->ValueSource(visibility, false));
    // Inherited, but from a page that overrides the class.
    EXPECT_FALSE(instance->ValueSource(visibility, true));
    // DeepestValuePage still answers the class page for an instance of an overriding object.
    EXPECT_EQ(instance->DeepestValuePage(visibility), classPage);

    EXPECT_TRUE(object->ForceValueInherit(visibility, 1));
    EXPECT_EQ(object->OwnEntryCount(), 0);
    EXPECT_FALSE(object->ForceValueInherit(visibility, 2));
    // The class page's own value never goes: every property keeps a value.
    EXPECT_FALSE(classPage->ForceValueInherit(visibility, 1));
    EXPECT_NE(classPage->OwnEntry(visibility)->value, nullptr);
}

TEST_F(PropertyStoreTest, FlagsInheritThroughTheSetMask)
{
    using namespace PropertyFlags;
    PropertyStore* object = NewObject();
    ASSERT_TRUE(classPage->ChangeFlag(visibility, Animatable, true));
    // The class's Animatable shows through on the object, and FlagInheritState reports it
    // inherited from the class.
    EXPECT_EQ(object->FlagsWord(visibility), uint32_t(Animatable));
    EXPECT_TRUE(object->FlagInheritState(visibility, Animatable, true));

    // Clearing an inherited flag gives the object its own record.
    ASSERT_TRUE(object->ChangeFlag(visibility, Animatable, false));
    ASSERT_NE(object->OwnEntry(visibility), nullptr);
    EXPECT_EQ(object->FlagsWord(visibility), 0u);
    EXPECT_EQ(classPage->FlagsWord(visibility), uint32_t(Animatable));
    // With its own record, the bit is inherited neither from the instanced page nor from the
    // class.
    EXPECT_FALSE(object->FlagInheritState(visibility, Animatable, false));
    EXPECT_FALSE(object->FlagInheritState(visibility, Animatable, true));

    // Setting it back to the inherited state folds the bit out; Hidden keeps the record.
    ASSERT_TRUE(object->ChangeFlag(visibility, Hidden, true));
    ASSERT_TRUE(object->ChangeFlag(visibility, Animatable, true));
    ASSERT_NE(object->OwnEntry(visibility), nullptr);
    // Only Hidden stays stated in setMask; Animatable was folded back to inheriting.
    EXPECT_EQ(object->OwnEntry(visibility)->flags.setMask, uint32_t(Hidden));
    EXPECT_TRUE(object->FlagInheritState(visibility, Animatable, false));

    // The folded bit follows the class again.
    ASSERT_TRUE(classPage->ChangeFlag(visibility, Animatable, false));
    EXPECT_EQ(object->FlagsWord(visibility), uint32_t(Hidden));

    // Nothing left to state: the record and the entry go.
    ASSERT_TRUE(object->ChangeFlag(visibility, Hidden, false));
    EXPECT_EQ(object->OwnEntry(visibility), nullptr);

    // Asking for the state it already inherits stores nothing.
    ASSERT_TRUE(object->ChangeFlag(visibility, Animatable, false));
    EXPECT_EQ(object->OwnEntry(visibility), nullptr);
    // An id the page does not know is refused.
    EXPECT_FALSE(object->ChangeFlag(999, Animatable, true));
}

TEST_F(PropertyStoreTest, NewPropertyStatesEveryFlagClear)
{
    PropertyStore* object = NewObject();
    // A property added on the object itself has nothing above to inherit from, so its record
    // states every stored flag, all clear, and FlagInheritState reports no inheritance.
    int32_t extra = object->AddChildOfCode(0, "Extra", TypeCode::Bool);
    ASSERT_NE(extra, -1);
    EXPECT_EQ(object->OwnEntry(extra)->flags.setMask, uint32_t(PropertyFlags::StoredMask));
    EXPECT_EQ(object->FlagsWord(extra), 0u);
    EXPECT_FALSE(object->FlagInheritState(extra, PropertyFlags::Hidden, true));
}

// A child made from a pooled name with flags holds what AddChild and a ChangeFlag setting the
// flags give, a type's children included.
TEST_F(PropertyStoreTest, PooledChildTakesItsFlagsAsAChangeWouldGiveThem)
{
    using namespace PropertyFlags;
    PropertyStore* vector = PropertyStore::MakeTyped("Vector", TypeCode::Double3);
    vector->AddChildOfCode(0, "X", TypeCode::Double);
    // The check runs once untyped and once with a type page carrying child X, so the typed child
    // also gets X expanded below it.
    for (PropertyStore* typePage : {static_cast<PropertyStore*>(nullptr), vector})
    {
        SCOPED_TRACE(typePage ? "typed" : "untyped");
        PropertyStore* made = NewObject();
        PropertyStore* changed = NewObject();
        // Among the flags are bits beyond the named ones, the top bit included; the test compares
        // the resulting values and setMask, not the raw input.
        const uint32_t flags = CreatedWhileReading | Animatable | Hidden | 0x380u | 0x80000000u;
        const int32_t pooled =
            made->AddPooledChild(0, PropertyNamePool::Intern("Extra"), typePage, flags);
        const int32_t added = changed->AddChild(0, "Extra", typePage);
        ASSERT_NE(pooled, -1);
        ASSERT_TRUE(changed->ChangeFlag(added, flags, true));
        EXPECT_EQ(made->NameOf(pooled), changed->NameOf(added));
        EXPECT_EQ(made->TypePageOf(pooled), typePage);
        EXPECT_EQ(made->TypeCodeOf(pooled), changed->TypeCodeOf(added));
        // The pooled name is found by the ordinary name look-up.
        EXPECT_EQ(made->FindChildId(0, "Extra", nullptr, true), pooled);
        const PropertyFlagsRecord& madeFlags = made->OwnEntry(pooled)->flags;
        const PropertyFlagsRecord& changedFlags = changed->OwnEntry(added)->flags;
        EXPECT_EQ(madeFlags.values, changedFlags.values);
        EXPECT_EQ(madeFlags.setMask, changedFlags.setMask);
        // Only the typed run expands a first child.
        EXPECT_EQ(made->FirstChildId(pooled) != -1, typePage != nullptr);
    }
    PropertyStore::Remove(vector, 0);
}

TEST_F(PropertyStoreTest, PinnedFlagsIgnoreTheClassUntilReleased)
{
    using namespace PropertyFlags;
    PropertyStore* object = NewObject();
    ASSERT_TRUE(classPage->ChangeFlag(translation, Animatable, true));
    // Pin state 0 holds the flag at the value it inherits now, so the class clearing Animatable
    // afterwards does not reach the object.
    ASSERT_TRUE(object->PinOrReleaseFlags(translation, 0, Animatable));
    ASSERT_TRUE(classPage->ChangeFlag(translation, Animatable, false));
    EXPECT_EQ(object->FlagsWord(translation) & Animatable, uint32_t(Animatable));

    // State 1 releases the pin, so the object follows the cleared class flag and its entry goes;
    // state 2 is refused, and so is pinning on the class page itself.
    ASSERT_TRUE(object->PinOrReleaseFlags(translation, 1, Animatable));
    EXPECT_EQ(object->FlagsWord(translation) & Animatable, 0u);
    EXPECT_EQ(object->OwnEntry(translation), nullptr);
    EXPECT_FALSE(object->PinOrReleaseFlags(translation, 2, Animatable));
    EXPECT_FALSE(classPage->PinOrReleaseFlags(translation, 0, Animatable));
}

TEST_F(PropertyStoreTest, DestroyingAnInstancedPageLeavesInstancesSelfContained)
{
    using namespace PropertyFlags;
    ASSERT_TRUE(classPage->ChangeFlag(visibility, Animatable, true));
    ASSERT_TRUE(classPage->SetLabel(visibility, "Shown"));
    PropertyStore* changed = NewObject();
    PropertyStore* plain = NewObject();
    double five = 5.0;
    ASSERT_TRUE(changed->WriteValue(visibility, &five, TypeCode::Double, true));
    ASSERT_TRUE(changed->ChangeFlag(visibility, Hidden, true));
    // Captured before the removal, to show afterwards that the plain object keeps the flags it
    // showed then.
    uint32_t plainFlags = plain->FlagsWord(visibility);

    // Id 0 removes the whole class page; the pointer is cleared so TearDown skips it.
    ASSERT_TRUE(PropertyStore::Remove(classPage, 0));
    classPage = nullptr;

    for (PropertyStore* object : {changed, plain})
    {
        EXPECT_EQ(object->InstancedPage(), nullptr);
        // Every id now has an own entry, holding a reduced definition, child links, name look-up
        // and the values and flags that were in effect.
        EXPECT_EQ(object->OwnEntryCount(), object->IdBound());
        EXPECT_STREQ(object->NameOf(visibility), "Visibility");
        EXPECT_EQ(object->TypeCodeOf(translation), TypeCode::Double3);
        // Reduced definitions keep name and type only.
        EXPECT_STREQ(object->LabelOf(visibility), "");
        EXPECT_EQ(object->FirstChildId(compound), compoundA);
        // Their names are theirs now as well.
        EXPECT_EQ(object->FindChildId(compound, "B", nullptr, true), compoundB);
        EXPECT_EQ(object->FindChildId(0, "Visibility", nullptr, true), visibility);
        double xyz[3] = {};
        ASSERT_TRUE(object->ReadValue(translation, xyz, TypeCode::Double3));
        EXPECT_EQ(xyz[1], 2.0);
    }
    EXPECT_EQ(ReadDouble(changed, visibility), 5.0);
    EXPECT_EQ(ReadDouble(plain, visibility), 1.0);
    EXPECT_EQ(changed->FlagsWord(visibility), uint32_t(Animatable | Hidden));
    EXPECT_EQ(plain->FlagsWord(visibility), plainFlags);
    // The copies are the instances' own: writing one changes nothing else.
    EXPECT_TRUE(plain->WriteValue(visibility, &five, TypeCode::Double, true));
    EXPECT_EQ(ReadDouble(plain, visibility), 5.0);
}

TEST_F(PropertyStoreTest, DestroyingAnObjectThatOthersInstance)
{
    PropertyStore* source = NewObject();
    double seven = 7.0;
    ASSERT_TRUE(source->WriteValue(visibility, &seven, TypeCode::Double, true));
    PropertyStore* clone = NewObject(source);
    // The clone instances source, so the class counts only source and source counts the clone.
    EXPECT_EQ(classPage->InstanceCount(), 1);
    EXPECT_EQ(source->InstanceCount(), 1);

    ASSERT_TRUE(PropertyStore::Remove(source, 0));
    // Slot 0 held source; clearing it keeps TearDown from removing it again.
    objects[0] = nullptr;
    EXPECT_EQ(classPage->InstanceCount(), 0);
    EXPECT_EQ(clone->InstancedPage(), nullptr);
    // The detached clone keeps source's own 7.0 and the class's names.
    EXPECT_EQ(ReadDouble(clone, visibility), 7.0);
    EXPECT_STREQ(clone->NameOf(compoundA), "A");
}

TEST_F(PropertyStoreTest, InstancesLeaveTheirClassInAnyOrder)
{
    PropertyStore* made[5];
    for (PropertyStore*& page : made)
        page = NewObject();
    ASSERT_EQ(classPage->InstanceCount(), 5);
    // Removals from the middle, the end and the start of the class's instance list.
    for (int gone : {1, 4, 0})
    {
        ASSERT_TRUE(PropertyStore::Remove(made[gone], 0));
        objects[gone] = nullptr;
    }
    ASSERT_EQ(classPage->InstanceCount(), 2);
    // The two survivors may sit in either order, hence the set comparison; an index past the count
    // answers null.
    std::set<PropertyStore*> left = {classPage->InstanceAt(0), classPage->InstanceAt(1)};
    EXPECT_EQ(left, (std::set<PropertyStore*>{made[2], made[3]}));
    EXPECT_EQ(classPage->InstanceAt(2), nullptr);
    // The survivors still leave cleanly after the slots moved.
    ASSERT_TRUE(PropertyStore::Remove(made[3], 0));
    objects[3] = nullptr;
    // After made[3] goes, made[2] is the only instance and sits at index 0.
    EXPECT_EQ(classPage->InstanceAt(0), made[2]);
}

// A page answers the building marked on it by the innermost scope for it, also while an object
// made during another's building marks its own page; none once the scopes end.
TEST_F(PropertyStoreTest, BuildScopesNest)
{
    PropertyStore* outerPage = NewObject();
    PropertyStore* innerPage = NewObject();
    // The sessions mark nothing until a BuildScope for their page is open.
    ClassBuildSession outerSession(nullptr, outerPage);
    ClassBuildSession innerSession(nullptr, innerPage);
    ClassBuildSession* outerBuild = &outerSession;
    ClassBuildSession* innerBuild = &innerSession;
    EXPECT_EQ(outerPage->Build(), nullptr);
    {
        const PropertyStore::BuildScope outer(outerPage, outerBuild);
        {
            const PropertyStore::BuildScope inner(innerPage, innerBuild);
            EXPECT_EQ(outerPage->Build(), outerBuild);
            EXPECT_EQ(innerPage->Build(), innerBuild);
            // A page with no scope open for it answers none.
            EXPECT_EQ(classPage->Build(), nullptr);
        }
        EXPECT_EQ(outerPage->Build(), outerBuild);
        EXPECT_EQ(innerPage->Build(), nullptr);
    }
    EXPECT_EQ(outerPage->Build(), nullptr);
}

TEST_F(PropertyStoreTest, RemovingThroughAnInstancingPage)
{
    PropertyStore* object = NewObject();
    PropertyStore* other = NewObject();

    // Held only by the class: one object may not take it from the whole class.
    EXPECT_FALSE(PropertyStore::Remove(object, translation));
    EXPECT_NE(classPage->OwnEntry(translation), nullptr);
    EXPECT_STREQ(other->NameOf(translation), "Translation");

    // An own entry goes; the property stays as the class defines it.
    double two = 2.0;
    ASSERT_TRUE(object->WriteValue(visibility, &two, TypeCode::Double, true));
    // Removing an own entry falls back to the class: Visibility reads 1.0 again.
    EXPECT_TRUE(PropertyStore::Remove(object, visibility));
    EXPECT_EQ(object->OwnEntry(visibility), nullptr);
    EXPECT_EQ(ReadDouble(object, visibility), 1.0);

    // A property of the object's own is removed outright.
    int32_t extra = object->AddChildOfCode(0, "Extra", TypeCode::Double);
    EXPECT_TRUE(PropertyStore::Remove(object, extra));
    // After removal the id is not found in the chain, and a second removal of it, or a removal on
    // a null page, is refused.
    EXPECT_EQ(object->FindInChain(extra), nullptr);
    EXPECT_FALSE(PropertyStore::Remove(object, extra));
    EXPECT_FALSE(PropertyStore::Remove(nullptr, 1));
}

TEST_F(PropertyStoreTest, PromoteMovesFirstObjectsPropertiesToTheClass)
{
    PropertyStore* root = PropertyStore::MakeTyped("FbxOther", TypeCode::None);
    ASSERT_NE(root, nullptr);
    PropertyStore* first = NewObject(root);
    first->PushNameIndex();
    int32_t size = first->AddChildOfCode(0, "Size", TypeCode::Double);
    double three = 3.0;
    ASSERT_TRUE(first->WriteValue(size, &three, TypeCode::Double, false));
    ASSERT_TRUE(first->ChangeFlag(size, PropertyFlags::Animatable, true));
    ASSERT_TRUE(first->SetLabel(size, "Bigness"));
    first->PopNameIndex();

    // Promotion works only from the object's root id 0; asked for a child id it fails and leaves
    // the object's entry in place.
    EXPECT_FALSE(PropertyHandle(first, size).PromoteToClassRoot());
    EXPECT_EQ(first->OwnEntryCount(), 1);
    ASSERT_TRUE(PropertyHandle(first, 0).PromoteToClassRoot());

    // The object now holds nothing; the class root carries value, flag and label, and a second
    // object made afterwards sees them as the first does.
    EXPECT_EQ(first->OwnEntryCount(), 0);
    ASSERT_NE(root->OwnEntry(size), nullptr);
    PropertyStore* second = NewObject(root);
    for (PropertyStore* object : {first, second})
    {
        EXPECT_EQ(ReadDouble(object, size), 3.0);
        EXPECT_EQ(object->FlagsWord(size), uint32_t(PropertyFlags::Animatable));
        EXPECT_STREQ(object->LabelOf(size), "Bigness");
        EXPECT_EQ(object->FindChildId(0, "Size", nullptr, true), size);
    }
    // Objects go before their root, and slots 0 and 1 are cleared so TearDown skips them.
    PropertyStore::Remove(first, 0);
    PropertyStore::Remove(second, 0);
    objects[0] = objects[1] = nullptr;
    PropertyStore::Remove(root, 0);
}

TEST_F(PropertyStoreTest, PromotionLeavesTheFirstObjectOnlyItsLinkPoints)
{
    // Many properties, siblings sharing names, and two that hold a link point: the object keeps
    // just those two entries, in id order, and still finds every name through the class.
    PropertyStore* root = PropertyStore::MakeTyped("FbxMany", TypeCode::None);
    ASSERT_NE(root, nullptr);
    PropertyStore* first = NewObject(root);
    std::vector<int32_t> ids;
    for (int i = 0; i < 40; ++i)
    {
        // Forty properties named P0 to P29, so P0 to P9 each appear twice among siblings.
        const std::string name = "P" + std::to_string(i % 30);
        ids.push_back(first->AddChildOfCode(0, name.c_str(), TypeCode::Double));
        double value = i;
        ASSERT_TRUE(first->WriteValue(ids.back(), &value, TypeCode::Double, false));
    }
    // A static int's address serves as a non-null marker for the holder field.
    static int token;
    ConnectionHolder* holder = reinterpret_cast<ConnectionHolder*>(&token);
    // The entries at positions 7 and 31 hold a link point, so they must stay with the object
    // through promotion.
    for (int i : {7, 31})
        first->OwnEntry(ids[i])->holder = holder;

    ASSERT_TRUE(PropertyHandle(first, 0).PromoteToClassRoot());

    ASSERT_EQ(first->OwnEntryCount(), 2);
    // The kept entries stay in id order, each holding only its holder, with no definition or
    // value; every value still reads through the root.
    EXPECT_EQ(first->OwnEntryAt(0)->id, ids[7]);
    EXPECT_EQ(first->OwnEntryAt(1)->id, ids[31]);
    for (int i = 0; i < 40; ++i)
    {
        const PropertyEntry* own = first->OwnEntry(ids[i]);
        EXPECT_EQ(own != nullptr, i == 7 || i == 31) << i;
        if (own)
        {
            EXPECT_TRUE(own->holder == holder && !own->definition && !own->value) << i;
        }
        EXPECT_EQ(ReadDouble(first, ids[i]), double(i)) << i;
        ASSERT_NE(root->OwnEntry(ids[i]), nullptr) << i;
    }
    // Each distinct name finds its first sibling, which is ids[i] for i below 30.
    for (int i = 0; i < 30; ++i)
    {
        const std::string name = "P" + std::to_string(i);
        EXPECT_EQ(first->FindChildId(0, name.c_str(), nullptr, true), ids[i]) << name;
    }
    // The entries the promotion freed serve the object's next properties.
    int32_t later = first->AddChildOfCode(0, "Later", TypeCode::Double);
    EXPECT_EQ(first->OwnEntryCount(), 3);
    EXPECT_EQ(first->OwnEntryAt(2)->id, later);
    EXPECT_EQ(first->FindChildId(0, "Later", nullptr, true), later);
    // The markers are cleared before removal, as they are not ConnectionHolders made by the
    // installed hooks.
    for (int i : {7, 31})
        first->OwnEntry(ids[i])->holder = nullptr;
    PropertyStore::Remove(first, 0);
    objects[0] = nullptr;
    PropertyStore::Remove(root, 0);
}

TEST_F(PropertyStoreTest, PromotedValuesOfEveryKindOutliveTheFirstObject)
{
    // A text, a matrix and a reference: the class keeps each kind after the first object that
    // made it is gone.
    PropertyStore* root = PropertyStore::MakeTyped("FbxKinds", TypeCode::None);
    ASSERT_NE(root, nullptr);
    PropertyStore* first = NewObject(root);
    int32_t name = first->AddChildOfCode(0, "Name", TypeCode::String);
    int32_t frame = first->AddChildOfCode(0, "Frame", TypeCode::Matrix);
    int32_t target = first->AddChildOfCode(0, "Target", TypeCode::Reference);
    KitString text("a name long enough to live on the heap");
    ASSERT_TRUE(first->WriteValue(name, &text, TypeCode::String, false));
    AffineMatrix matrix;
    matrix.SetRowVector(3, Vec4d(0.0, 7.0, 0.0, 1.0));
    ASSERT_TRUE(first->WriteValue(frame, &matrix, TypeCode::Matrix, false));
    uint64_t address = 0xABCD;
    memcpy(first->ValueOf(target)->Value(), &address, sizeof(address));

    // Promoting and then removing the first object must leave the root its own string, matrix and
    // reference, readable from a second object.
    ASSERT_TRUE(PropertyHandle(first, 0).PromoteToClassRoot());
    PropertyStore::Remove(first, 0);
    objects[0] = nullptr;

    PropertyStore* second = NewObject(root);
    KitString read;
    ASSERT_TRUE(second->ReadValue(name, &read, TypeCode::String));
    EXPECT_STREQ(read.ConstChars(), text.ConstChars());
    AffineMatrix readMatrix;
    ASSERT_TRUE(second->ReadValue(frame, &readMatrix, TypeCode::Matrix));
    EXPECT_EQ(readMatrix.Row(3).y, 7.0);
    uint64_t readAddress = 0;
    memcpy(&readAddress, second->ValueOf(target)->Value(), sizeof(readAddress));
    EXPECT_EQ(readAddress, address);

    // A write gives the object its own copy; the class keeps its value.
    KitString other("other");
    ASSERT_TRUE(second->WriteValue(name, &other, TypeCode::String, false));
    ASSERT_TRUE(root->ReadValue(name, &read, TypeCode::String));
    EXPECT_STREQ(read.ConstChars(), text.ConstChars());
    PropertyStore::Remove(second, 0);
    objects[1] = nullptr;
    PropertyStore::Remove(root, 0);
}

TEST_F(PropertyStoreTest, PromotionSharesNoValueWithAPageBelowTheClassRoot)
{
    // A class root instancing a lower page whose first object has no entry of its own: the
    // properties promotion finds below the root must not hand their boxes to the class.
    int32_t color = classPage->AddChildOfCode(0, "Color", TypeCode::Double4);
    int32_t frame = classPage->AddChildOfCode(0, "Frame", TypeCode::Matrix);
    double lowColor[4] = {1, 2, 3, 4};
    ASSERT_TRUE(classPage->WriteValue(color, lowColor, TypeCode::Double4, false));
    PropertyStore* root = NewObject();
    PropertyStore* first = NewObject(root);
    // Root is itself an instance of classPage, and first has no own entries, so everything
    // promotion finds lies below the root.
    ASSERT_TRUE(PropertyHandle(first, 0).PromoteToClassRoot());

    double classColor[4] = {5, 6, 7, 8};
    // These writes to the promoted root must go to boxes of its own: classPage keeps 2 in Color
    // component 1 and a default frame, while first sees 6 and 9.
    ASSERT_TRUE(root->WriteValue(color, classColor, TypeCode::Double4, false));
    AffineMatrix matrix;
    matrix.SetRowVector(3, Vec4d(0.0, 9.0, 0.0, 1.0));
    ASSERT_TRUE(root->WriteValue(frame, &matrix, TypeCode::Matrix, false));

    double read[4] = {};
    ASSERT_TRUE(classPage->ReadValue(color, read, TypeCode::Double4));
    EXPECT_EQ(read[1], 2.0);
    AffineMatrix readMatrix;
    ASSERT_TRUE(classPage->ReadValue(frame, &readMatrix, TypeCode::Matrix));
    EXPECT_EQ(readMatrix.Row(3).y, 0.0);
    ASSERT_TRUE(first->ReadValue(color, read, TypeCode::Double4));
    EXPECT_EQ(read[1], 6.0);
    ASSERT_TRUE(first->ReadValue(frame, &readMatrix, TypeCode::Matrix));
    EXPECT_EQ(readMatrix.Row(3).y, 9.0);
}

TEST_F(PropertyStoreTest, DerivedTypeStartsWithCopiesOfTheChildren)
{
    // MakeDerivedType makes a page in a new family, typed by base, taking base's code and holding
    // its own copies of base's children, values included.
    PropertyStore* base = PropertyStore::MakeTyped("Base", TypeCode::Double3);
    int32_t x = base->AddChildOfCode(0, "X", TypeCode::Double);
    double seven = 7.0;
    ASSERT_TRUE(base->WriteValue(x, &seven, TypeCode::Double, false));
    base->AddChildOfCode(0, "Y", TypeCode::Integer);

    PropertyStore* derived = PropertyStore::MakeDerivedType("Derived", base);
    ASSERT_NE(derived, nullptr);
    EXPECT_EQ(derived->TypePageOf(0), base);
    EXPECT_EQ(derived->TypeCodeOf(0), TypeCode::Double3);
    EXPECT_NE(derived->Family(), base->Family());
    int32_t copyX = derived->FindChildId(0, "X", nullptr, true);
    int32_t copyY = derived->FindChildId(0, "Y", nullptr, true);
    ASSERT_NE(copyX, -1);
    ASSERT_NE(copyY, -1);
    EXPECT_NE(derived->OwnEntry(copyX)->value, base->OwnEntry(x)->value);
    EXPECT_EQ(ReadDouble(derived, copyX), 7.0);
    EXPECT_EQ(derived->TypeCodeOf(copyY), TypeCode::Integer);

    // A property of the derived type expands the same way under its own id.
    int32_t typed = classPage->AddChild(0, "Typed", derived);
    EXPECT_EQ(classPage->TypeCodeOf(typed), TypeCode::Double3);
    int32_t typedX = classPage->FindChildId(typed, "X", nullptr, true);
    ASSERT_NE(typedX, -1);
    EXPECT_EQ(ReadDouble(classPage, typedX), 7.0);

    PropertyStore::Remove(derived, 0);
    // Removing both type pages leaves typed properties that still answer the cached code.
    PropertyStore::Remove(base, 0);
    // The definitions cached their code: still answered after the type pages went.
    EXPECT_EQ(classPage->TypeCodeOf(typed), TypeCode::Double3);
}

// Counts of the hook calls, kept as globals because the hook lambdas below capture nothing.
int gHoldersMade = 0;
int gHoldersReleased = 0;

TEST_F(PropertyStoreTest, ConnectionHoldersGoThroughTheInstalledHooks)
{
    // The connection layer's hooks come back for the tests that link real ends.
    struct RestoreHooks
    {
        // Takes the installed hooks on entry and reinstalls them in its destructor, which runs
        // even when an assertion ends the test early.
        ConnectionHolderHooks saved = CurrentConnectionHolderHooks();
        ~RestoreHooks() { InstallConnectionHolderHooks(saved); }
    } restore;
    // The hooks in order: one that does nothing, a release that counts calls, and a maker that
    // counts calls and returns the address of a static marker.
    InstallConnectionHolderHooks(ConnectionHolderHooks{
        [](ConnectionHolder*) {}, [](ConnectionHolder*) { ++gHoldersReleased; },
        [](PropertyStore*, int32_t)
        {
            ++gHoldersMade;
            static int token;
            return reinterpret_cast<ConnectionHolder*>(&token);
        }});
    PropertyStore* base = PropertyStore::MakeTyped("Linked", TypeCode::None);
    int32_t child = base->AddChildOfCode(0, "Port", TypeCode::Double);
    // The base's port gets its holder through the make hook, which counts once; deriving the type
    // makes the second.
    base->OwnEntry(child)->holder = CurrentConnectionHolderHooks().make(base, child);

    PropertyStore* derived = PropertyStore::MakeDerivedType("LinkedToo", base);
    EXPECT_EQ(gHoldersMade, 2);
    int32_t port = derived->FindChildId(0, "Port", nullptr, true);
    EXPECT_NE(derived->HolderOf(port), nullptr);
    PropertyStore::Remove(derived, 0);
    PropertyStore::Remove(base, 0);
    // Removing both pages releases both holders through the hook.
    EXPECT_EQ(gHoldersReleased, 2);
}

TEST(PropertyNamePoolTest, PoolsEachTextOnce)
{
    // Without the fixture the pool starts absent: Find answers null, and Intern creates the pool
    // on demand.
    EXPECT_FALSE(PropertyNamePool::Exists());
    EXPECT_EQ(PropertyNamePool::Find("Lcl Translation"), nullptr);
    PooledName a = PropertyNamePool::Intern("Lcl Translation");
    EXPECT_TRUE(PropertyNamePool::Exists());
    std::string copy = "Lcl Translation";
    EXPECT_EQ(PropertyNamePool::Intern(copy.c_str()), a);
    EXPECT_NE(PropertyNamePool::Intern("Lcl Rotation"), a);
    // Matching is case-sensitive, and a null text pools nothing.
    EXPECT_EQ(PropertyNamePool::Find("lcl translation"), nullptr);
    EXPECT_EQ(PropertyNamePool::Intern(nullptr), nullptr);
    // By bytes that run on past the name: the same pooled text, new texts ending where asked.
    EXPECT_EQ(PropertyNamePool::Intern(copy.data(), 3), PropertyNamePool::Intern("Lcl"));
    EXPECT_EQ(PropertyNamePool::Intern(copy.data(), copy.size()), a);
    PooledName part = PropertyNamePool::Intern(copy.data() + 4, 5);
    ASSERT_NE(part, nullptr);
    EXPECT_STREQ(part, "Trans");
    EXPECT_EQ(PropertyNamePool::Find("Trans"), part);
    // Zero length pools the empty text.
    EXPECT_STREQ(PropertyNamePool::Intern(copy.data(), 0), "");
    // Enough texts to grow the table and the text blocks.
    for (int i = 0; i < 5000; ++i)
        ASSERT_NE(PropertyNamePool::Intern(std::to_string(i).c_str()), nullptr);
    EXPECT_EQ(PropertyNamePool::Find("Lcl Translation"), a);
    // Destroying the pool forgets every text.
    PropertyNamePool::Destroy();
    EXPECT_EQ(PropertyNamePool::Find("Lcl Translation"), nullptr);
}

TEST(PooledPairIdsTest, NumbersPairsInOrderOfFirstSight)
{
    // Ordered pairs are numbered from 0 in the order first seen, assuming no earlier NumberOf call
    // in the process; a repeat answers its old number and swapping the texts makes a new pair.
    EXPECT_EQ(PooledPairIds::NumberOf("map1", "uv"), 0);
    EXPECT_EQ(PooledPairIds::NumberOf("map2", "uv"), 1);
    EXPECT_EQ(PooledPairIds::NumberOf("map1", "uv"), 0);
    EXPECT_EQ(PooledPairIds::NumberOf("uv", "map1"), 2);
    EXPECT_EQ(PooledPairIds::NumberOf("ab", "c"), 3);
    EXPECT_EQ(PooledPairIds::NumberOf("b", "ca"), 4);
}

} // namespace
} // namespace kit::testing
