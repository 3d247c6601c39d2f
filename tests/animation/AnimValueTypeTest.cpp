/*
 * Tests the registry of animation value types and the built-in types. Lookup is by exact,
 * case-sensitive name, over a list kept sorted by byte order. Registering a name that is already
 * taken still adds the type but hands back the first one. Each built-in family fixes a layout:
 * component count, value size, base type and component names. The tests also cover reading and
 * writing values as text, defaults, comparison within a tolerance and the channel nodes a type
 * creates. Built-in types are reached by position through AnimValueTypeTable, which gives null
 * past the last one.
 */
#include "animation/AnimValueType.h"
#include "animation/AnimCurveChannelNode.h"
#include "animation/AnimValueTypeRegistry.h"
#include "foundation/AffineMatrix.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace kit;

TEST(AnimValueTypeTest, RegistryFindsBuiltInTypesByExactName)
{
    struct Case
    {
        const char* name;
        // Each case pairs a name with the table position that lookup must find.
        int position; // -1: not found
    };
    // 'trigger' and 'Lcl rotation' differ from real names only in case and must miss. 'Trigger'
    // and 'Action' both reach the kAction entry, so one type answers two names.
    const Case cases[] = {
        {"Trigger", AnimValueType::kAction},
        {"trigger", -1},
        {"Action", AnimValueType::kAction},
        {"Lcl Rotation", 29},
        {"Lcl rotation", -1},
        {"Matrix", 0},
        {"IK Reach Rotation", 46},
        {"Time", 45},
        {"", -1},
    };
    for (const Case& c : cases)
    {
        const AnimValueType* expected = c.position < 0 ? nullptr : AnimValueTypeTable(c.position);
        EXPECT_EQ(AnimValueTypeRegistry::FindByName(c.name), expected) << c.name;
    }
    EXPECT_EQ(AnimValueTypeRegistry::FindByName(nullptr), nullptr);
    // Position 46 holds a type and 47 does not, so the built-in table runs from 0 to 46.
    EXPECT_EQ(AnimValueTypeTable(47), nullptr);
    EXPECT_STREQ(AnimValueTypeTable(29)->Name(), "Lcl Rotation");

    // Sorted by unsigned bytes.
    for (int i = 1; i < AnimValueTypeRegistry::Count(); ++i)
        EXPECT_LE(std::strcmp(AnimValueTypeRegistry::At(i - 1)->Name(),
                              AnimValueTypeRegistry::At(i)->Name()),
                  0);
}

TEST(AnimValueTypeTest, RegisteringANameTwiceAnswersTheFirst)
{
    // Both types are static because the registry keeps their addresses, which must stay valid
    // after the test returns.
    static const AnimValueType extra("A late type", false);
    const int before = AnimValueTypeRegistry::Count();
    // RegisterSelf answers null for a new name and the earlier type for a taken one.
    EXPECT_EQ(extra.RegisterSelf(), nullptr);
    static const AnimValueType twin("A late type", false);
    EXPECT_EQ(twin.RegisterSelf(), &extra);
    // The twin still adds an entry, so the count grows by two while lookup keeps finding the
    // first.
    EXPECT_EQ(AnimValueTypeRegistry::Count(), before + 2);
    EXPECT_EQ(AnimValueTypeRegistry::FindByName("A late type"), &extra);
    // A type made at run time has no layout and no text.
    double value = 1.0;
    char text[8] = "x";
    EXPECT_FALSE(extra.SetDefault(&value));
    EXPECT_FALSE(extra.FromText("1", &value));
    EXPECT_FALSE(extra.ToText(text, sizeof text, &value));
    // A type made at run time is its own base and has no components.
    EXPECT_EQ(extra.BaseType(), &extra);
    EXPECT_EQ(extra.ComponentCount(), 0);
}

TEST(AnimValueTypeTest, FamiliesFixLayoutAndComponentNames)
{
    struct Case
    {
        // Each case gives the component count, the value size in bytes, the base type's position,
        // and the names of components 0 and 3.
        int position;
        int components;
        int size;
        int base;
        const char* component0;
        const char* component3;
    };
    // Size is eight bytes per component: the Matrix at 0 holds 16 × 8 = 128. Time at 45 has no
    // components yet takes 8 bytes. A name past the component count reads '?', and types without
    // names give null.
    const Case cases[] = {
        {0, 16, 128, 0, nullptr, nullptr}, {3, 1, 8, 35, nullptr, nullptr},
        {20, 3, 24, 38, "r", "?"},         {21, 4, 32, 42, "r", "a"},
        {22, 3, 24, 38, "U", "?"},         {29, 3, 24, 38, "x", "?"},
        {40, 4, 32, 42, "x", "w"},         {45, 0, 8, 45, "?", "?"},
    };
    for (const Case& c : cases)
    {
        const AnimValueType* type = AnimValueTypeTable(c.position);
        SCOPED_TRACE(type->Name());
        EXPECT_EQ(type->ComponentCount(), c.components);
        EXPECT_EQ(type->ValueSize(), c.size);
        EXPECT_EQ(type->BaseType(), AnimValueTypeTable(c.base));
        EXPECT_STREQ(type->ComponentName(0), c.component0);
        EXPECT_STREQ(type->ComponentName(3), c.component3);
    }
    // Type 22 names its first component 'U' but gives '?' at index 2 although it has three
    // components, so '?' also marks a component with no name.
    EXPECT_EQ(AnimValueTypeTable(22)->ComponentName(2), std::string("?"));
    EXPECT_TRUE(AnimValueType::IsDiscrete(AnimValueTypeRegistry::FindByName("Visibility")));
    EXPECT_FALSE(AnimValueType::IsDiscrete(AnimValueTypeTable(AnimValueType::kNumber)));
    EXPECT_EQ(AnimValueType::CurveValueType(AnimValueTypeTable(45)), AnimValueTypeTable(45));
    // A curve holds one value, so Lcl Rotation's curve type is the entry at 35, which is also the
    // base of the one-component type at 3. Time keeps its own type.
    EXPECT_EQ(AnimValueType::CurveValueType(AnimValueTypeTable(29)), AnimValueTypeTable(35));
}

TEST(AnimValueTypeTest, TextIsReadOnlyInItsExactForm)
{
    const AnimValueType* color = AnimValueTypeTable(AnimValueType::kColor);
    struct Case
    {
        const char* text;
        bool read;
    };
    // Only a braced, comma-separated list of exactly three numbers is read. Spaces after commas
    // are allowed, but semicolons, a missing brace, too few numbers or an empty field all fail.
    const Case cases[] = {
        {"{1, 0.5,0}", true},  {"{1; 0.5;0}", false}, {"{1, 0.5,0", false},
        {"1, 0.5, 0}", false}, {"{1, 0.5}", false},   {"{1,,0.5,0}", false},
    };
    for (const Case& c : cases)
    {
        // The nines show whether a successful read really wrote every component.
        double value[3] = {9, 9, 9};
        EXPECT_EQ(color->FromText(c.text, value), c.read) << c.text;
        if (c.read)
        {
            EXPECT_EQ(value[0], 1.0);
            EXPECT_EQ(value[1], 0.5);
            EXPECT_EQ(value[2], 0.0);
        }
    }
    double number = 0.0;
    // A single number is read from the leading digits and the rest is ignored. Text with no number
    // reads as 0 and still reports success.
    EXPECT_TRUE(AnimValueTypeTable(AnimValueType::kNumber)->FromText("2.5xyz", &number));
    EXPECT_EQ(number, 2.5);
    EXPECT_TRUE(AnimValueTypeTable(AnimValueType::kNumber)->FromText("junk", &number));
    EXPECT_EQ(number, 0.0);
}

TEST(AnimValueTypeTest, TextIsWrittenWithTwoDecimalsIntoTheBufferGiven)
{
    const AnimValueType* number = AnimValueTypeTable(AnimValueType::kNumber);
    const double pi = 3.14159;
    struct Case
    {
        size_t length;
        const char* text;
    };
    // The length counts the terminator. With 5, '3.14' and its terminator fit exactly. With 4, one
    // character goes, and with 1 only the terminator is written. The text is cut, not rounded.
    const Case cases[] = {{16, "3.14"}, {5, "3.14"}, {4, "3.1"}, {3, "3."}, {2, "3"}, {1, ""}};
    for (const Case& c : cases)
    {
        char buffer[20];
        // The '#' fill around the window shows any byte written before it or past its length.
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_TRUE(number->ToText(buffer + 1, c.length, &pi));
        EXPECT_STREQ(buffer + 1, c.text);
        EXPECT_EQ(buffer[0], '#');
        EXPECT_EQ(buffer[1 + c.length], '#') << "nothing written past the length";
    }
    char untouched[4] = {'#', '#', '#', '#'};
    // A length of 0 writes nothing at all, not even a terminator, yet still reports success.
    EXPECT_TRUE(number->ToText(untouched + 1, 0, &pi));
    for (char c : untouched)
        EXPECT_EQ(c, '#');

    const double vector[3] = {1, 2, 3};
    char text[64];
    // Vectors are written in braces, with two decimals per component and no spaces.
    EXPECT_TRUE(AnimValueTypeTable(AnimValueType::kVector)->ToText(text, sizeof text, vector));
    EXPECT_STREQ(text, "{1.00,2.00,3.00}");
    double back[3] = {};
    EXPECT_TRUE(AnimValueTypeTable(AnimValueType::kVector)->FromText(text, back));
    EXPECT_EQ(back[2], 3.0);

    const AnimValueType* matrix = AnimValueTypeTable(AnimValueType::kMatrix);
    char matrixText[256];
    EXPECT_TRUE(matrix->ToText(matrixText, sizeof matrixText, AffineMatrix::Identity.Data()));
    EXPECT_STREQ(matrixText, "{1.00,0.00,0.00,0.00,0.00,1.00,0.00,0.00,0.00,0.00,1.00,0.00,0.00,"
                             "0.00,0.00,1.00}");
    // The matrix starts far from identity, so the exact compare with tolerance 0 proves that the
    // read overwrote all 16 elements.
    AffineMatrix read(AffineMatrix(Vec4d(1, 2, 3), Vec4d(4, 5, 6), Vec4d(2, 2, 2)));
    EXPECT_TRUE(matrix->FromText(matrixText, read.Data()));
    EXPECT_EQ(read.CompareWithin(AffineMatrix::Identity, 0.0), 0);

    // A huge value needs more room than any fixed buffer would give; the text is cut.
    const double huge = 1e300;
    char cut[8];
    EXPECT_TRUE(number->ToText(cut, sizeof cut, &huge));
    // With eight bytes, seven characters remain once the terminator is placed.
    EXPECT_EQ(std::strlen(cut), 7u);
}

TEST(AnimValueTypeTest, TimeAndDefaultValues)
{
    const AnimValueType* time = AnimValueTypeTable(AnimValueType::kTime);
    // Time answers '?' for component 0 though it has no components, while Number answers null.
    EXPECT_STREQ(time->ComponentName(0), "?");
    EXPECT_EQ(AnimValueTypeTable(AnimValueType::kNumber)->ComponentName(0), nullptr);
    TimeValue value(12345);
    EXPECT_TRUE(time->SetDefault(&value));
    // SetDefault overwrites the time with zero, and zero survives a round trip through text.
    EXPECT_EQ(value, TimeValue(0));
    char text[32];
    EXPECT_TRUE(time->ToText(text, sizeof text, &value));
    EXPECT_TRUE(time->FromText(text, &value));
    EXPECT_EQ(value, TimeValue(0));

    double vector4[4] = {1, 2, 3, 4};
    EXPECT_TRUE(AnimValueTypeTable(AnimValueType::kVector4)->SetDefault(vector4));
    // The default for a four-component vector zeroes all four values, the last included.
    EXPECT_EQ(vector4[3], 0.0);
    const double a[3] = {1, 2, 3};
    const double b[3] = {1, 2, 3.05};
    // The third components differ by 0.05, which is inside a tolerance of 0.1 but outside 0.01.
    EXPECT_TRUE(AnimValueType::ValuesEqual(AnimValueTypeTable(25), a, b, 0.1));
    EXPECT_FALSE(AnimValueType::ValuesEqual(AnimValueTypeTable(25), a, b, 0.01));
}

TEST(AnimValueTypeTest, ChannelNodesForTypes)
{
    struct Case
    {
        int position;
        int layerType;
        int children;
    };
    // Each case gives the layer type and the number of children the type's channel node gets.
    // Rotation gets 2 and both scaling types get 3, the others 1. Number has no children, the
    // quaternion 4 and the matrix 16.
    const Case cases[] = {
        {AnimValueType::kLclRotation, 2, 3},
        {AnimValueType::kScaling, 3, 3},
        {23, 3, 3}, // "Scaling UV"
        {AnimValueType::kLclTranslation, 1, 3},
        {AnimValueType::kNumber, 1, 0},
        {AnimValueType::kLclQuaternion, 1, 4},
        {AnimValueType::kMatrix, 1, 16},
    };
    for (const Case& c : cases)
    {
        const AnimValueType* type = AnimValueTypeTable(c.position);
        AnimCurveChannelNode* node = type->CreateChannelNode("node");
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->LayerType(), c.layerType) << type->Name();
        EXPECT_EQ(node->ChildCount(), c.children) << type->Name();
        EXPECT_EQ(node->ValueType(), type);
        // Only the quaternion and matrix cases reach this check. Their fourth child is named ' '
        // and has no value type.
        if (c.children >= 4)
        {
            EXPECT_STREQ(node->ChildAt(2)->Name(), "Z");
            EXPECT_STREQ(node->ChildAt(3)->Name(), " ");
            EXPECT_EQ(node->ChildAt(3)->ValueType(), nullptr);
        }
        AnimCurveChannelNode::Delete(node);
    }
}
