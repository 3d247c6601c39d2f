/*
 * Checks how the reader turns the P records of a Properties70 block into properties of one model
 * object, id 10, read from a small binary 7400 file. ReadProperty builds the file around a lambda
 * that writes the records, reads the file, keeps the object in `object` and returns the property
 * asked for. Each test then inspects values, flag bits, limits, enum labels, nesting and blob
 * bytes. Properties the class already has are written in place, while the others are created and
 * carry CreatedWhileReading. Malformed records are skipped or refused, and the records after them
 * are still read.
 */
#include "Fbx7ReadFixture.h"

#include "objects/PropertyEntry.h"
#include "objects/PropertyRef.h"
#include "scene/FbxNode.h"

#include <cstring>
#include <string>

using namespace kit;
using kit_test::BeginObject;
using kit_test::BeginP;
using kit_test::BinaryFbxWriter;

namespace
{

// A file with one generic object (id 10) whose property block `fill` writes.
template <class Fill> std::string ObjectWithProperties(Fill fill)
{
    // The object is a Model with sub type Mesh, so the class's own properties such as Lcl
    // Translation, RotationOrder and Visibility already exist before the block is read.
    return kit_test::BinaryFile(7400,
                                [&](BinaryFbxWriter& writer)
                                {
                                    kit_test::WriteDefinitions(writer, {"Model"});
                                    writer.Begin("Objects");
                                    BeginObject(writer, "Model", 10, "Cube", "Model", "Mesh");
                                    writer.Begin("Properties70");
                                    fill(writer);
                                    writer.End();
                                    writer.End();
                                    writer.End();
                                });
}

class Properties70Test : public Fbx7ReadTest
{
protected:
    // Reads the file and returns the object's property of the name.
    template <class Fill> PropertyRef ReadProperty(const char* name, Fill fill)
    {
        // EXPECT is used instead of ASSERT because gtest's ASSERT macros only work in functions
        // returning void; on failure an empty PropertyRef comes back, and the caller's Exists
        // check stops the test.
        EXPECT_TRUE(Read(ObjectWithProperties(fill))) << status.MessageText();
        object = ObjectById(10);
        EXPECT_NE(object, nullptr);
        return object ? object->FindPropertyByPath(name, true) : PropertyRef();
    }

    // The object read by the last ReadProperty, or null; tests use it to look up further
    // properties from the same block.
    FbxObject* object = nullptr;
};

} // namespace

TEST_F(Properties70Test, ValuesAndFlagsOfKnownProperties)
{
    PropertyRef translation = ReadProperty(
        "Lcl Translation",
        [](BinaryFbxWriter& writer)
        {
            BeginP(writer, "Lcl Translation", "Lcl Translation", "", "A")
                .Double(1)
                .Double(2)
                .Double(3)
                .End();
            // Visibility is a class property; writing it here with empty flags is what the check
            // at the end of this test relies on.
            BeginP(writer, "Visibility", "Visibility", "", "").Double(0).End();
        });
    ASSERT_TRUE(translation.Exists());
    EXPECT_EQ(object->ReadName(), std::string("Cube"));
    double3 value = translation.ValueAsDouble3();
    EXPECT_EQ(value[0], 1.0);
    EXPECT_EQ(value[1], 2.0);
    EXPECT_EQ(value[2], 3.0);
    EXPECT_TRUE(translation.HasFlag(PropertyFlags::Animatable));
    // Lcl Translation belongs to the class, so the record writes into the existing property and
    // does not create one.
    EXPECT_FALSE(translation.HasFlag(PropertyFlags::CreatedWhileReading));
    // A record without "A" takes the flag away.
    PropertyRef visibility = object->FindPropertyByPath("Visibility", true);
    EXPECT_FALSE(visibility.HasFlag(PropertyFlags::Animatable));
}

TEST_F(Properties70Test, EnumValuesOfClassPropertiesStoreOnlyWhatDiffers)
{
    PropertyRef order =
        ReadProperty("RotationOrder",
                     [](BinaryFbxWriter& writer)
                     {
                         // 4 differs from the class's RotationOrder value, while 0 for InheritType
                         // is taken to equal the class value, so only the first is stored as an
                         // override.
                         BeginP(writer, "RotationOrder", "enum", "", "").Int(4).End();
                         BeginP(writer, "InheritType", "enum", "", "").Int(0).End();
                     });
    ASSERT_TRUE(order.Exists());
    EXPECT_EQ(order.ValueAsInteger(), 4);
    EXPECT_TRUE(order.IsValueOverridden());
    // The class's own value stays inherited.
    PropertyRef inherit = object->FindPropertyByPath("InheritType", true);
    EXPECT_EQ(inherit.ValueAsInteger(), 0);
    EXPECT_FALSE(inherit.IsValueOverridden());
    ASSERT_TRUE(object->RuntimeClassIsA(FbxNode::ClassId));
    // Reading the property also updates the node's transform data, so the two views of the
    // rotation order agree.
    EXPECT_EQ(static_cast<FbxNode*>(object)->TransformData().RotationOrder(), 4);
}

TEST_F(Properties70Test, FlagLettersSetTheirBits)
{
    struct Case
    {
        // The flag letters as written in the record.
        const char* flags;
        // The part of the flags word this row compares.
        uint32_t mask;
        // The bits expected within that mask.
        uint32_t bits;
    };
    // A digit after L or M gives a narrower set than the letter alone: L7 yields 0x380 where L
    // yields 0x780, and in AM3L1 the L1 part yields 0x80. The letters f and a change L's set as
    // the table shows.
    const Case cases[] = {
        {"L7", PropertyFlags::LockMask, 0x380},  {"L", PropertyFlags::LockMask, 0x780},
        {"Lf", PropertyFlags::LockMask, 0x780},  {"La", PropertyFlags::LockMask, 0x500},
        {"M3", PropertyFlags::MuteMask, 0x1800}, {"AM3L1", PropertyFlags::LockMask, 0x80},
        {"H", PropertyFlags::Hidden, PropertyFlags::Hidden},
        {"A+U", PropertyFlags::Animated | PropertyFlags::UserDefined,
         PropertyFlags::Animated | PropertyFlags::UserDefined},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.flags);
        // Weight is not a Model property, so every row creates it, and CreatedWhileReading is
        // expected in each case.
        PropertyRef property =
            ReadProperty("Weight",
                         [&](BinaryFbxWriter& writer)
                         {
                             BeginP(writer, "Weight", "double", "Number", c.flags).Double(0.5);
                             // A user-defined double carries its limits.
                             if (std::strchr(c.flags, 'U'))
                                 writer.Double(0).Double(1);
                             writer.End();
                         });
        ASSERT_TRUE(property.Exists());
        EXPECT_EQ(property.FlagsWord() & c.mask, c.bits);
        EXPECT_TRUE(property.HasFlag(PropertyFlags::CreatedWhileReading));
        // The value must be read whatever the flags are, including the rows whose U adds two limit
        // values after it.
        EXPECT_EQ(property.ValueAsDouble(), 0.5);
    }
}

TEST_F(Properties70Test, UserPropertiesTakeLimitsAndEnumLabels)
{
    PropertyRef level = ReadProperty(
        "Level",
        [](BinaryFbxWriter& writer)
        {
            // A user enum carries its labels as one string split at "~"; int and LongLong carry
            // the lower and then the upper limit after the value.
            BeginP(writer, "Level", "enum", "", "U").Int(2).String("Low~Mid~High").End();
            BeginP(writer, "Count", "int", "Integer", "U").Int(4).Int(-3).Int(9).End();
            BeginP(writer, "Big", "LongLong", "", "U").Long(5).Long(-7).Long(1ll << 40).End();
            BeginP(writer, "MyColor", "ColorRGB", "Color", "A+U").Double(1).Double(0).Double(0)
                .End();
        });
    ASSERT_TRUE(level.Exists());
    EXPECT_EQ(level.ValueAsInteger(), 2);
    ASSERT_EQ(level.EnumLabelCount(), 3);
    EXPECT_STREQ(level.EnumLabelAt(0), "Low");
    EXPECT_STREQ(level.EnumLabelAt(1), "Mid");
    EXPECT_STREQ(level.EnumLabelAt(2), "High");

    PropertyRef count = object->FindPropertyByPath("Count", true);
    EXPECT_EQ(count.ValueAsInteger(), 4);
    EXPECT_EQ(count.LowerBound(), -3.0);
    EXPECT_EQ(count.UpperBound(), 9.0);
    PropertyRef big = object->FindPropertyByPath("Big", true);
    EXPECT_EQ(big.ValueAsLongLong(), 5);
    EXPECT_EQ(big.LowerBound(), -7.0);
    // Limits are kept as double; 2^40 converts exactly, so plain equality holds.
    EXPECT_EQ(big.UpperBound(), double(1ll << 40));

    PropertyRef color = object->FindPropertyByPath("MyColor", true);
    ASSERT_TRUE(color.Exists());
    // A ColorRGB record creates a property whose base type is Double3, read from the record's
    // three doubles.
    EXPECT_EQ(color.DataType().BaseType(), TypeCode::Double3);
    uint32_t expected = PropertyFlags::Animatable | PropertyFlags::Animated |
                        PropertyFlags::UserDefined | PropertyFlags::CreatedWhileReading;
    // "A+U" gives Animatable, Animated and UserDefined; the property is new, so
    // CreatedWhileReading is also set.
    EXPECT_EQ(color.FlagsWord() & expected, expected);
}

TEST_F(Properties70Test, EnumLabelsSplitAtEveryTilde)
{
    struct Case
    {
        const char* type;
        const char* text;
        const char* labels;
    };
    // Labels joined with "|" as read; a plain enum keeps the first of equal labels.
    const Case cases[] = {
        {"enum", "a~", "a"},           {"enum", "~a", "|a"},
        {"enum", "a~~b", "a||b"},      {"enum", "", ""},
        {"enum", "a~b~a~b", "a|b"},    {"stringlist", "a~b~a~b", "a|b|a|b"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.type) + " " + c.text);
        PropertyRef labels = ReadProperty("Labels",
                                          [&](BinaryFbxWriter& writer)
                                          {
                                              BeginP(writer, "Labels", c.type, "", "U")
                                                  .Int(0)
                                                  .String(c.text)
                                                  .End();
                                          });
        ASSERT_TRUE(labels.Exists());
        std::string read;
        for (int32_t i = 0; i < labels.EnumLabelCount(); ++i)
        {
            // Labels are joined with "|" so that empty labels still show as separators in the
            // compared string.
            read += i ? "|" : "";
            read += labels.EnumLabelAt(i);
        }
        EXPECT_EQ(read, c.labels);
    }
}

TEST_F(Properties70Test, ManyEnumLabelsAreNotEachSearchedFor)
{
    // A plain enum's labels are unique; keeping them so must not search the list per label.
    const int count = 200000;
    // Builds "l0~l1~...~l199999": 200000 distinct labels, so removing duplicates keeps every one
    // and the last label is "l199999".
    std::string text;
    for (int i = 0; i < count; ++i)
    {
        text += i ? "~l" : "l";
        text += std::to_string(i);
    }
    PropertyRef level = ReadProperty("Level",
                                     [&](BinaryFbxWriter& writer)
                                     {
                                         BeginP(writer, "Level", "enum", "", "U")
                                             .Int(7)
                                             .String(text.c_str())
                                             .End();
                                     });
    ASSERT_TRUE(level.Exists());
    EXPECT_EQ(level.ValueAsInteger(), 7);
    // A lookup per label would cost on the order of count squared comparisons, about 2 * 10^10
    // here, which makes the test too slow to pass in practice.
    ASSERT_EQ(level.EnumLabelCount(), count);
    EXPECT_STREQ(level.EnumLabelAt(count - 1), ("l" + std::to_string(count - 1)).c_str());
}

TEST_F(Properties70Test, NestedNamesNeedTheirParent)
{
    PropertyRef child = ReadProperty(
        "Group|Child",
        [](BinaryFbxWriter& writer)
        {
            // "Group" is made first as a compound, so "Group|Child" has a parent to hang from;
            // "Missing|Child" has none.
            BeginP(writer, "Group", "Compound", "", "").End();
            BeginP(writer, "Group|Child", "double", "Number", "").Double(4).End();
            BeginP(writer, "Missing|Child", "double", "Number", "").Double(4).End();
            // Neither name is a data type: skipped, and the next record is read.
            BeginP(writer, "Odd", "NoSuchType", "NorThis", "").Double(1).End();
            BeginP(writer, "After", "int", "", "").Int(6).End();
        });
    ASSERT_TRUE(child.Exists());
    EXPECT_EQ(child.ValueAsDouble(), 4.0);
    EXPECT_TRUE(object->FindPropertyByPath("Group", true).Exists());
    EXPECT_FALSE(object->FindPropertyByPath("Missing|Child", true).Exists());
    EXPECT_FALSE(object->FindPropertyByPath("Odd", true).Exists());
    // "After" holds 6 only if the unknown-type record before it was skipped and reading went on.
    EXPECT_EQ(object->FindPropertyByPath("After", true).ValueAsInteger(), 6);
}

TEST_F(Properties70Test, NestedRecordsMetAgainWriteThePropertyMadeFirst)
{
    PropertyRef leaf = ReadProperty("Group|Inner|Leaf",
                                    [](BinaryFbxWriter& writer)
                                    {
                                        BeginP(writer, "Group", "Compound", "", "").End();
                                        BeginP(writer, "Group|Inner", "Compound", "", "").End();
                                        // The same path is written twice: the first record creates
                                        // Leaf, the second must write 2 into that same property
                                        // rather than add a second child.
                                        BeginP(writer, "Group|Inner|Leaf", "int", "", "U")
                                            .Int(1)
                                            .End();
                                        BeginP(writer, "Group|Inner|Leaf", "int", "", "U")
                                            .Int(2)
                                            .End();
                                    });
    ASSERT_TRUE(leaf.Exists());
    EXPECT_EQ(leaf.ValueAsInteger(), 2);
    PropertyRef inner = object->FindPropertyByPath("Group|Inner", true);
    ASSERT_TRUE(inner.Exists());
    // Inner's first child is the leaf that was returned, which shows that no duplicate Leaf came
    // first.
    EXPECT_TRUE(inner.FirstChildProperty().SameAs(leaf));
    EXPECT_TRUE(leaf.HasFlag(PropertyFlags::CreatedWhileReading));
    // A created property has no label of its own: it reads as empty, or as the name.
    EXPECT_STREQ(leaf.LabelText(false), "");
    EXPECT_STREQ(leaf.LabelText(true), "Leaf");
}

TEST_F(Properties70Test, CreatedNamesOfEveryLengthAreKeptWhole)
{
    // Lengths on both sides of the short names made without the heap, alone and under a parent.
    const std::string names[] = {"a", std::string(63, 'b'), std::string(64, 'c'),
                                 std::string(300, 'd')};
    ASSERT_TRUE(Read(ObjectWithProperties(
        [&](BinaryFbxWriter& writer)
        {
            BeginP(writer, "Group", "Compound", "", "").End();
            for (const std::string& name : names)
            {
                BeginP(writer, name.c_str(), "int", "Integer", "U").Int(int(name.size())).End();
                BeginP(writer, ("Group|" + name).c_str(), "int", "Integer", "U")
                    .Int(-int(name.size()))
                    .End();
            }
        })))
        << status.MessageText();
    object = ObjectById(10);
    ASSERT_NE(object, nullptr);
    for (const std::string& name : names)
    {
        PropertyRef alone = object->FindPropertyByPath(name.c_str(), true);
        PropertyRef nested = object->FindPropertyByPath(("Group|" + name).c_str(), true);
        ASSERT_TRUE(alone.Exists()) << name.size();
        ASSERT_TRUE(nested.Exists()) << name.size();
        EXPECT_EQ(std::string(alone.NameChars()), name);
        // The nested property's own name is only the last part of its path, not "Group|" plus the
        // name.
        EXPECT_EQ(std::string(nested.NameChars()), name);
        EXPECT_EQ(alone.ValueAsInteger(), int(name.size()));
        EXPECT_EQ(nested.ValueAsInteger(), -int(name.size()));
        EXPECT_TRUE(nested.HasFlag(PropertyFlags::CreatedWhileReading));
    }
}

TEST_F(Properties70Test, BlobsKeepTheBytesTheirTotalAllowsAndNoMore)
{
    const std::string chunk = "0123456789abcdef";
    struct Case
    {
        int32_t total;
        std::string stored;
    };
    // A total beyond the chunks is a claim only: nothing is made for bytes that are not there.
    const Case cases[] = {{10, "0123456789"}, {16, chunk}, {1 << 30, chunk}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.total);
        PropertyRef blob = ReadProperty("Data",
                                        [&](BinaryFbxWriter& writer)
                                        {
                                            // The total is written right after the P header, and
                                            // the bytes follow in a BinaryData child record.
                                            BeginP(writer, "Data", "Blob", "", "").Int(c.total);
                                            writer.Begin("BinaryData").Raw(chunk).End();
                                            writer.End();
                                        });
        ASSERT_TRUE(blob.Exists());
        KitBlob value = blob.ValueAsBlob();
        ASSERT_EQ(value.Size(), int32_t(c.stored.size()));
        EXPECT_EQ(std::string(static_cast<const char*>(value.Data()), size_t(value.Size())),
                  c.stored);
        // A total larger than the data is not an error: status stays successful.
        EXPECT_TRUE(status.IsSuccess()) << status.MessageText();
    }
}

TEST_F(Properties70Test, ANegativeBlobTotalIsRefused)
{
    PropertyRef blob = ReadProperty("Data",
                                    [](BinaryFbxWriter& writer)
                                    {
                                        // A negative total leaves the blob empty and sets the
                                        // error message checked below, but the property itself
                                        // still exists.
                                        BeginP(writer, "Data", "Blob", "", "").Int(-1);
                                        writer.Begin("BinaryData").Raw("abc").End();
                                        writer.End();
                                    });
    ASSERT_TRUE(blob.Exists());
    EXPECT_EQ(blob.ValueAsBlob().Size(), 0);
    EXPECT_STREQ(status.MessageText(), "Error decoding binary data chunk. Cannot write data.");
}
