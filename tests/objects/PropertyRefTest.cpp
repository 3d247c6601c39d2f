/*
 * Exercises PropertyRef, a handle naming one property on an owner object, through an owner fixture
 * that supplies owners, data types, a class page and a log of owner events. Each test makes owners
 * with NewOwner and builds child properties under the owner's root, either with CreateChild or
 * with the static CreateOnObject, CreateCopyOnObject and InitDouble. It then checks names and
 * paths, typed reads and writes with their conversions, values inherited from the class page,
 * owner events and their vetoes, bounds, enum labels, copying and removal. An empty PropertyRef()
 * is probed throughout: it never creates, stores or finds anything.
 */
#include "TestPropertyOwner.h"

#include "foundation/StandardHashCollisions.h"

#include "foundation/KitStringList.h"
#include "objects/PropertyEntry.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

using namespace kit;
using kit::testing::PropertyOwnerFixture;
using kit::testing::TestOwner;

using PropertyRefTest = PropertyOwnerFixture;

// With reuse true, CreateOnObject returns the existing child of the same name and sets the existed
// flag; the first creation reports existed as false.
TEST_F(PropertyRefTest, CreateWithReuseKeepsTypeAndLabel)
{
    TestOwner& owner = NewOwner("Owner");
    bool existed = true;
    PropertyRef first =
        PropertyRef::CreateOnObject(owner.AsObject(), doubleType, "Speed", "Fast", true, &existed);
    ASSERT_TRUE(first.Exists());
    EXPECT_FALSE(existed);
    // Asked again with a string type and another label, reuse wins: the type stays Double and the
    // label stays "Fast", as the checks below show.
    PropertyRef again =
        PropertyRef::CreateOnObject(owner.AsObject(), stringType, "Speed", "Other", true, &existed);
    EXPECT_TRUE(existed);
    EXPECT_TRUE(again.SameAs(first));
    EXPECT_EQ(again.BaseTypeCode(), TypeCode::Double);
    EXPECT_EQ(again.LabelText(false), "Fast");

    // Without reuse a second child of the same name is made.
    PropertyRef second = owner.Root().CreateChild(stringType, "Speed", nullptr, false, &existed);
    // Reuse false with the same name gives a second, distinct child and reports that nothing
    // existed.
    EXPECT_FALSE(existed);
    EXPECT_FALSE(second.SameAs(first));

    // A null label leaves it unset and an empty one stores "": both fall back to the name.
    PropertyRef unlabelled = owner.Root().CreateChild(doubleType, "Plain", nullptr, true);
    PropertyRef emptyLabel = owner.Root().CreateChild(doubleType, "Empty", "", true);
    EXPECT_EQ(unlabelled.LabelText(true), "Plain");
    EXPECT_EQ(emptyLabel.LabelText(true), "Empty");
    // Asked without the fallback, the empty label comes back as stored rather than as the name.
    EXPECT_EQ(emptyLabel.LabelText(false), "");

    // An empty ref or a null object yields a ref that does not exist instead of creating anything.
    EXPECT_FALSE(PropertyRef().CreateChild(doubleType, "X", nullptr, true).Exists());
    EXPECT_FALSE(PropertyRef::CreateOnObject(nullptr, doubleType, "X", nullptr, true).Exists());
}

// Path names join property names from the top child down with '|' ("Lcl|X|Low"), while the root
// alone answers with the object's name.
TEST_F(PropertyRefTest, PathNamesNeverHoldTheObjectName)
{
    TestOwner& owner = NewOwner("Model::Cube");
    PropertyRef top = owner.Root().CreateChild(doubleType, "Lcl", nullptr, true);
    PropertyRef child = top.CreateChild(doubleType, "X", nullptr, true);
    PropertyRef grandchild = child.CreateChild(doubleType, "Low", nullptr, true);
    EXPECT_EQ(top.PathName(), "Lcl");
    EXPECT_EQ(child.PathName(), "Lcl|X");
    EXPECT_EQ(grandchild.PathName(), "Lcl|X|Low");
    EXPECT_EQ(owner.Root().PathName(), "Model::Cube");
    EXPECT_EQ(owner.Root().NameText(), "Model::Cube");
    EXPECT_EQ(PropertyRef().PathName(), "");

    // The second argument of FindChildByPath selects case-sensitive matching: with true "lcl|x"
    // misses, with false it finds X under Lcl.
    EXPECT_TRUE(owner.Root().FindChildByPath("Lcl|X|Low", true).SameAs(grandchild));
    EXPECT_FALSE(owner.Root().FindChildByPath("lcl|x", true).Exists());
    EXPECT_TRUE(owner.Root().FindChildByPath("lcl|x", false).SameAs(child));
    // A leaf's FirstChildProperty is an empty ref, and SameAs counts it equal to a default
    // PropertyRef.
    EXPECT_TRUE(grandchild.ParentProperty().SameAs(child));
    EXPECT_TRUE(top.FirstChildProperty().SameAs(child));
    EXPECT_FALSE(grandchild.FirstChildProperty().Exists());
    EXPECT_TRUE(grandchild.FirstChildProperty().SameAs(PropertyRef()));
}

TEST_F(PropertyRefTest, TypedReadsAndWritesConvertOrRefuse)
{
    TestOwner& owner = NewOwner("Owner");
    PropertyRef number = owner.Root().CreateChild(doubleType, "Number", nullptr, true);
    PropertyRef choice = owner.Root().CreateChild(enumType, "Choice", nullptr, true);
    PropertyRef text = owner.Root().CreateChild(stringType, "Text", nullptr, true);

    // An integer write onto a Double reads back as double, float and long long alike; a later 2.75
    // read as an integer is truncated to 2.
    EXPECT_TRUE(number.AssignAsInteger(3));
    EXPECT_EQ(number.ValueAsDouble(), 3.0);
    EXPECT_EQ(number.ValueAsFloat(), 3.0f);
    EXPECT_EQ(number.ValueAsLongLong(), 3);
    EXPECT_TRUE(number.AssignAsDouble(2.75));
    EXPECT_EQ(number.ValueAsInteger(), 2); // truncated
    // Any non-zero number reads as true.
    EXPECT_TRUE(number.ValueAsBool());
    EXPECT_TRUE(choice.AssignAsInteger(2));
    EXPECT_EQ(choice.ValueAsInteger(), 2);
    EXPECT_TRUE(text.AssignAsString("abc"));
    EXPECT_EQ(text.ValueAsString(), "abc");

    // Pairs the conversion table does not list: false, buffer untouched, zero from ValueAs.
    PropertyRef vector =
        owner.Root().CreateChild(NewType("Vector", TypeCode::Double3), "Vector", nullptr, true);
    // A String cannot be converted to Double3, so that write fails and component 2 keeps the 3
    // written just before.
    EXPECT_TRUE(vector.AssignAsDouble3({{1, 2, 3}}));
    EXPECT_FALSE(vector.AssignAsString("4"));
    EXPECT_EQ(vector.ValueAsDouble3()[2], 3.0);
    AffineMatrix matrix;
    // A default AffineMatrix has 1 at (0,0), so this shows the failed read left the buffer
    // untouched, while ValueAsMatrix on the same failure gives a zeroed matrix.
    EXPECT_FALSE(number.ReadTyped(&matrix, TypeCode::Matrix));
    EXPECT_EQ(matrix.Element(0, 0), 1.0);
    EXPECT_EQ(number.ValueAsMatrix().Element(0, 0), 0.0);
    EXPECT_EQ(number.ValueAsTime().Ticks(), 0);
    // An empty ref refuses writes and reads as an empty string.
    EXPECT_FALSE(PropertyRef().AssignAsDouble(1));
    EXPECT_EQ(PropertyRef().ValueAsString(), "");
}

TEST_F(PropertyRefTest, CompareFirstWritesKeepInheritingTheClassValue)
{
    // N is made on the class page with value 5, so every owner made afterwards inherits it through
    // its own page.
    PropertyRef classNumber = PropertyRef(classPage, 0).CreateChild(doubleType, "N", nullptr, true);
    ASSERT_TRUE(classNumber.AssignAsDouble(5));
    TestOwner& owner = NewOwner("Owner");
    PropertyRef number = owner.Root().FindChild("N", true);
    ASSERT_TRUE(number.Exists());

    EXPECT_FALSE(number.AssignAsDouble(5)); // the inherited value: nothing stored
    // ValueSourceState is 1 while the value comes from the class and 0 once the owner holds its
    // own value.
    EXPECT_EQ(number.ValueSourceState(), 1);
    EXPECT_FALSE(number.IsValueOverridden());
    EXPECT_TRUE(number.HasDefaultValueState());
    EXPECT_TRUE(number.AssignAsDouble(6));
    EXPECT_EQ(number.ValueSourceState(), 0);
    EXPECT_FALSE(number.HasDefaultValueState());
    EXPECT_TRUE(number.AssignAsDouble(5)); // back to inheriting
    EXPECT_EQ(number.ValueSourceState(), 1);

    // Only states 0 (own value) and 1 (inherit) are accepted; 2 is refused.
    EXPECT_FALSE(number.ForceValueInheritState(2));
    EXPECT_TRUE(number.ForceValueInheritState(0));
    EXPECT_EQ(number.ValueSourceState(), 0);
    EXPECT_TRUE(number.ForceValueInheritState(1));
    EXPECT_EQ(number.ValueSourceState(), 1);
}

// Owner events fire only once the owner is marked constructed; a value write then logs kinds 0, 1
// and 2 in that order, each entry naming the owner and the property.
TEST_F(PropertyRefTest, OwnerEventsComeInOrderAndCanVeto)
{
    TestOwner& owner = NewOwner("Owner");
    owner.constructed = false;
    PropertyRef number = owner.Root().CreateChild(doubleType, "N", nullptr, true);
    EXPECT_TRUE(number.AssignAsDouble(1)); // not constructed: no events
    EXPECT_TRUE(log.empty());

    owner.constructed = true;
    EXPECT_TRUE(number.AssignAsDouble(2));
    EXPECT_EQ(number.ValueAsDouble(), 2.0);
    EXPECT_EQ(log, (std::vector<std::string>{"Owner P0 N", "Owner P1 N", "Owner P2 N"}));

    // A false answer for kind 0 makes the write report failure; a false answer for kind 1 also
    // reports failure, yet the value is kept, as the read of 4.0 at the end shows.
    owner.propertyAnswer = [](int kind, const PropertyRef&) { return kind != 0; };
    EXPECT_FALSE(number.AssignAsDouble(3));
    owner.propertyAnswer = [](int kind, const PropertyRef&) { return kind != 1; };
    EXPECT_FALSE(number.AssignAsDouble(4)); // reported false, yet stored
    // A false answer for kind 2 vetoes reads: ValueAsDouble gives 0, and ReadTyped fails and
    // leaves the buffer at -1.
    owner.propertyAnswer = [](int kind, const PropertyRef&) { return kind != 2; };
    EXPECT_EQ(number.ValueAsDouble(), 0.0);
    double buffer = -1;
    EXPECT_FALSE(number.ReadTyped(&buffer, TypeCode::Double));
    EXPECT_EQ(buffer, -1.0);
    owner.propertyAnswer = nullptr;
    EXPECT_EQ(number.ValueAsDouble(), 4.0);
}

TEST_F(PropertyRefTest, ValueEqualityAndCopyFollowTheBaseType)
{
    TestOwner& owner = NewOwner("Owner");
    PropertyRef root = owner.Root();
    PropertyRef a = root.CreateChild(doubleType, "A", nullptr, true);
    PropertyRef b = root.CreateChild(doubleType, "B", nullptr, true);
    PropertyRef count = root.CreateChild(integerType, "Count", nullptr, true);
    PropertyRef choice = root.CreateChild(enumType, "Choice", nullptr, true);
    PropertyRef other = root.CreateChild(enumType, "Other", nullptr, true);
    PropertyRef link = root.CreateChild(referenceType, "Link", nullptr, true);

    // The other property is read in this property's type, so a Double of 4 equals an Integer of 4,
    // while a NaN is never equal to itself and a reference property does not even equal itself.
    a.AssignAsDouble(4);
    count.AssignAsInteger(4);
    EXPECT_TRUE(a.ValueEquals(count)); // read as this property's type
    EXPECT_FALSE(a.ValueEquals(b));
    a.AssignAsDouble(std::nan(""));
    EXPECT_FALSE(a.ValueEquals(a));
    EXPECT_FALSE(link.ValueEquals(link));

    choice.AssignAsInteger(3);
    // CopyValueFrom needs the same base type: Integer to Enum fails, Enum to Enum copies the 3,
    // and a reference does not copy, even from itself.
    EXPECT_FALSE(choice.CopyValueFrom(count)); // Integer and Enum are different base types
    EXPECT_FALSE(link.CopyValueFrom(link));
    EXPECT_TRUE(other.CopyValueFrom(choice));
    EXPECT_EQ(other.ValueAsInteger(), 3);
}

// StoreBounds succeeds only where AcceptsBounds is true: a Double takes (-1.5, 8) and reports both
// bounds, while a String refuses and reports neither.
TEST_F(PropertyRefTest, BoundsOnlyOnTypesThatTakeThem)
{
    TestOwner& owner = NewOwner("Owner");
    PropertyRef number = owner.Root().CreateChild(doubleType, "N", nullptr, true);
    PropertyRef text = owner.Root().CreateChild(stringType, "T", nullptr, true);
    EXPECT_FALSE(number.HasLowerBound());
    EXPECT_TRUE(number.StoreBounds(-1.5, 8));
    EXPECT_TRUE(number.HasLowerBound());
    EXPECT_EQ(number.LowerBound(), -1.5);
    EXPECT_EQ(number.UpperBound(), 8.0);
    EXPECT_FALSE(text.AcceptsBounds());
    EXPECT_FALSE(text.StoreBounds(0, 1));
    EXPECT_FALSE(text.HasLowerBound());
    EXPECT_FALSE(text.HasUpperBound());
}

TEST_F(PropertyRefTest, EnumLabelsUniqueOnPlainEnumsOnly)
{
    TestOwner& owner = NewOwner("Owner");
    PropertyRef plain = owner.Root().CreateChild(enumType, "Plain", nullptr, true);
    PropertyRef list = owner.Root().CreateChild(stringListType, "List", nullptr, true);
    PropertyRef number = owner.Root().CreateChild(doubleType, "N", nullptr, true);
    // AddEnumLabel answers the new index or -1: a plain enum refuses a second "a", a string-list
    // type takes it as index 1, and a non-enum answers -1.
    EXPECT_EQ(plain.EnumLabelCount(), 0);
    EXPECT_EQ(plain.AddEnumLabel("a"), 0);
    EXPECT_EQ(plain.AddEnumLabel("b"), 1);
    EXPECT_EQ(plain.AddEnumLabel("a"), -1);
    EXPECT_EQ(list.AddEnumLabel("a"), 0);
    EXPECT_EQ(list.AddEnumLabel("a"), 1);
    EXPECT_EQ(number.AddEnumLabel("a"), -1);
    // Not an enum: inserting and replacing do nothing and answer -1, not the type code.
    EXPECT_EQ(number.InsertEnumLabel(0, "a"), -1);
    EXPECT_EQ(number.ReplaceEnumLabel(0, "a"), -1);
    EXPECT_EQ(number.EnumLabelCount(), 0);
    EXPECT_EQ(number.EnumLabelAt(0), nullptr);
    // EnumLabelAt gives null for a non-enum or for an index past the end, but an empty string for
    // an empty ref.
    EXPECT_STREQ(plain.EnumLabelAt(1), "b");
    EXPECT_EQ(plain.EnumLabelAt(2), nullptr);
    EXPECT_STREQ(PropertyRef().EnumLabelAt(0), "");
    // Insert and replace answer the index they touched.
    EXPECT_EQ(plain.InsertEnumLabel(0, "c"), 0);
    EXPECT_EQ(list.ReplaceEnumLabel(1, "b"), 1);
}

TEST_F(PropertyRefTest, EnumLabelsChosenToCollideUnderTheStandardHashAreAllKept)
{
    // Their spread under the label set's hash is tested with the hash itself.
    const std::vector<std::string> labels = LabelsCollidingUnderTheStandardHash(10);
    KitStringList texts;
    for (const std::string& label : labels)
        texts.Append(label.c_str());
    texts.Append(labels.front().c_str());
    TestOwner& owner = NewOwner("Owner");
    PropertyRef plain = owner.Root().CreateChild(enumType, "Plain", nullptr, true);
    // Eleven texts go in, the last repeating the first, and the call answers labels.size(); the
    // last distinct label sits at index size-1, so every colliding label was kept and kept once.
    EXPECT_EQ(plain.AddEnumLabels(texts), int32_t(labels.size()));
    EXPECT_STREQ(plain.EnumLabelAt(int(labels.size()) - 1), labels.back().c_str());
}

// CreateCopyOnObject carries name, label, type, bounds, enum labels and flags over to another
// object, but the value starts at the type's zero until CopyValueFrom copies it.
TEST_F(PropertyRefTest, CopyUnderTakesTheDefinitionButNotTheValue)
{
    TestOwner& owner = NewOwner("Owner");
    TestOwner& target = NewOwner("Target");
    PropertyRef source = owner.Root().CreateChild(enumType, "Mode", "The mode", true);
    source.AddEnumLabel("off");
    source.AddEnumLabel("on");
    source.StoreBounds(0, 1);
    source.ChangeFlag(PropertyFlags::Animatable | PropertyFlags::Hidden | 0x180, true);
    source.AssignAsInteger(1);

    PropertyRef copy = PropertyRef::CreateCopyOnObject(target.AsObject(), source, true);
    ASSERT_TRUE(copy.Exists());
    EXPECT_EQ(copy.NameText(), "Mode");
    EXPECT_EQ(copy.LabelText(false), "The mode");
    EXPECT_TRUE(copy.DataType().SameAs(enumType));
    EXPECT_EQ(copy.LowerBound(), 0.0);
    EXPECT_EQ(copy.UpperBound(), 1.0);
    // Of the flags set on the source, only Animatable and Hidden come across; the bits in 0x180
    // set with them do not.
    EXPECT_EQ(copy.FlagsWord(), PropertyFlags::Animatable | PropertyFlags::Hidden);
    EXPECT_EQ(copy.EnumLabelCount(), 2);
    EXPECT_STREQ(copy.EnumLabelAt(1), "on");
    EXPECT_EQ(copy.ValueAsInteger(), 0);
    EXPECT_TRUE(copy.CopyValueFrom(source));
    EXPECT_EQ(copy.ValueAsInteger(), 1);
    // With reuse, a second copy onto the same target returns the first copy.
    EXPECT_TRUE(PropertyRef::CreateCopyOnObject(target.AsObject(), source, true).SameAs(copy));
}

// InitDouble on a new property stores the default and the given flags, and adds ClassDefined to
// them.
TEST_F(PropertyRefTest, InitDoubleGivesDefaultsOnlyToNewProperties)
{
    TestOwner& owner = NewOwner("Owner");
    const double one = 1;
    PropertyRef made = PropertyRef::InitDouble(owner.AsObject(), "Scale", doubleType, &one, false,
                                               PropertyFlags::Animatable);
    EXPECT_EQ(made.ValueAsDouble(), 1.0);
    EXPECT_EQ(made.FlagsWord(), PropertyFlags::Animatable | PropertyFlags::ClassDefined);

    // After the value and flags change, InitDouble with the fifth argument false keeps value 7 and
    // ignores Hidden, setting only ClassDefined again; with it true the default 2 and the Hidden
    // flag are applied.
    made.AssignAsDouble(7);
    made.ChangeFlag(PropertyFlags::ClassDefined | PropertyFlags::Animatable, false);
    const double two = 2;
    PropertyRef again = PropertyRef::InitDouble(owner.AsObject(), "Scale", doubleType, &two, false,
                                                PropertyFlags::Hidden);
    EXPECT_TRUE(again.SameAs(made));
    EXPECT_EQ(again.ValueAsDouble(), 7.0);
    EXPECT_EQ(again.FlagsWord(), PropertyFlags::ClassDefined);
    PropertyRef::InitDouble(owner.AsObject(), "Scale", doubleType, &two, true,
                            PropertyFlags::Hidden);
    EXPECT_EQ(again.ValueAsDouble(), 2.0);
    EXPECT_TRUE(again.HasFlag(PropertyFlags::Hidden));
}

TEST_F(PropertyRefTest, DestroyWithChildrenRemovesTheWholeBranch)
{
    TestOwner& owner = NewOwner("Owner");
    PropertyRef branch = owner.Root().CreateChild(doubleType, "Branch", nullptr, true);
    PropertyRef child = branch.CreateChild(doubleType, "Child", nullptr, true);
    child.CreateChild(doubleType, "Leaf", nullptr, true);
    branch.CreateChild(doubleType, "Second", nullptr, true);
    PropertyRef kept = owner.Root().CreateChild(doubleType, "Kept", nullptr, true);

    // RemoveChildProperties empties the branch but keeps it; DestroyWithChildren then removes the
    // branch along with its grandchild Leaf, and the sibling Kept stays findable.
    branch.RemoveChildProperties();
    EXPECT_TRUE(branch.Exists());
    EXPECT_FALSE(branch.FirstChildProperty().Exists());
    EXPECT_TRUE(branch.DestroyWithChildren());
    EXPECT_FALSE(branch.Exists());
    EXPECT_FALSE(owner.Root().FindChild("Branch", true).Exists());
    EXPECT_TRUE(owner.Root().FindChild("Kept", true).SameAs(kept));
}
