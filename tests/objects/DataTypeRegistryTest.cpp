/*
 * Tests the data type registry: the standard types and their order, lookup by name in any case and
 * by extra spellings, types added by name, legacy names, and lookup by type code and texture
 * channel. The fixture creates the property-name pool before registering, and releases the
 * registry before destroying the pool. The two DataTypeRef tests run without the fixture, so no
 * standard type is registered while they run. The second of them creates its own pool.
 */
#include "objects/DataTypeRegistry.h"

#include "objects/PropertyNamePool.h"
#include "objects/PropertyStore.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace kit
{
namespace
{

using S = StandardDataType;

class DataTypeRegistryTest : public ::testing::Test
{
protected:
    // Names of data types live in the property-name pool, as under an object manager.
    void SetUp() override
    {
        PropertyNamePool::Create();
        DataTypeRegistry::RegisterAll();
    }
    void TearDown() override
    {
        // Release runs before Destroy, the reverse of SetUp, so no registered type outlives the
        // pool that holds its name.
        DataTypeRegistry::ReleaseAll();
        PropertyNamePool::Destroy();
    }
};

TEST_F(DataTypeRegistryTest, StandardTypesInRegistrationOrder)
{
    // There are 112 standard types, so valid indices run from 0 to 111; At(112) and At(-1) below
    // give null handles.
    ASSERT_EQ(DataTypeRegistry::Count(), 112);
    struct Case
    {
        int32_t index;
        StandardDataType type;
        const char* name;
        PropertyTypeCode code;
    };
    // Each row samples one index. The handle there must be the same as DataTypeOf for that enum
    // value, with that name and base code. Names keep the case they were registered with, as
    // "stringlist" and "event" show.
    const Case cases[] = {
        {0, S::Byte, "Byte", 1},
        {17, S::StringList, "stringlist", -17},
        {19, S::TimeCode, "TimeCode", 14},
        {23, S::Action, "Action", 9},
        {24, S::Event, "event", 0},
        {38, S::LclTranslation, "Lcl Translation", 14},
        {41, S::LclQuaternion, "Lcl Quaternion", 15},
        {67, S::LayerElementUndefined, "LayerElementUndefined", 0},
        {74, S::LayerElementUV, "LayerElementUV", 13},
        {94, S::VisibilityInheritance, "Visibility Inheritance", 9},
        {105, S::Presets, "Presets", 17},
        {111, S::Alias, "Alias", 17},
    };
    for (const Case& c : cases)
    {
        const DataTypeRef& type = DataTypeRegistry::At(c.index);
        EXPECT_TRUE(type.SameAs(DataTypeOf(c.type))) << c.name;
        EXPECT_STREQ(type.Name(), c.name);
        EXPECT_EQ(type.BaseType(), c.code) << c.name;
    }
    // Every standard type is its own page.
    for (int32_t i = 1; i < 112; ++i)
    {
        // Differs holds for each neighbouring pair, from 1 against 0 up to 111 against 110, so no
        // two adjacent indices share a type.
        EXPECT_TRUE(DataTypeRegistry::At(i).Differs(DataTypeRegistry::At(i - 1)));
    }
    EXPECT_TRUE(DataTypeRegistry::At(112).IsNull());
    EXPECT_TRUE(DataTypeRegistry::At(-1).IsNull());
}

TEST_F(DataTypeRegistryTest, FindByName)
{
    struct Case
    {
        const char* name;
        const DataTypeRef& expected;
    };
    // Registered names match in any case, as "Bool" and "BOOL" show. Other accepted spellings
    // match only as written: "int" and "Vector3D" find their types, but "Int" and "vector3d" do
    // not. Nothing is trimmed, so a trailing space misses. Empty and null names give the undefined
    // type.
    const Case cases[] = {
        {"Bool", DataTypeOf(S::Bool)},
        {"bool", DataTypeOf(S::Bool)},
        {"BOOL", DataTypeOf(S::Bool)},
        {"int", DataTypeOf(S::Integer)},
        {"Int", UndefinedDataType()},
        {"Vector3D", DataTypeOf(S::Vector)},
        {"vector3d", UndefinedDataType()},
        {"enum", DataTypeOf(S::Enum)},
        {"ENUM", DataTypeOf(S::Enum)},
        {"double", DataTypeOf(S::Number)},
        {"number", DataTypeOf(S::Number)},
        {"KTime", DataTypeOf(S::Time)},
        {"ColorRGB", DataTypeOf(S::Color)},
        {"colorrgb", UndefinedDataType()},
        {"matrix4x4", DataTypeOf(S::Matrix)},
        {"float", DataTypeOf(S::Float)},
        {"lcl TRANSLATION", DataTypeOf(S::LclTranslation)},
        {"Lcl Translation ", UndefinedDataType()},
        {"charptr", DataTypeOf(S::CharPtr)},
        {"NoSuchType", UndefinedDataType()},
        {"", UndefinedDataType()},
        {nullptr, UndefinedDataType()},
    };
    for (const Case& c : cases)
    {
        EXPECT_TRUE(DataTypeRegistry::FindByName(c.name).SameAs(c.expected))
            << (c.name ? c.name : "(null)");
    }
    // The undefined type has base code 0 and an empty name, the same as the null handle tested
    // below.
    EXPECT_EQ(UndefinedDataType().BaseType(), 0);
    EXPECT_STREQ(UndefinedDataType().Name(), "");
}

TEST_F(DataTypeRegistryTest, EveryRegisteredTypeIsFoundByItsNameInAnyCase)
{
    // Types a reader registers land among the standard ones in name order.
    for (const char* name : {"zzLast", "AAFirst", "Middle Type", "lcl translationx"})
    {
        // Each name is registered with base code 12 and must give a non-null handle. "lcl
        // translationx" differs from the standard "Lcl Translation" only by a trailing letter, yet
        // it must become its own entry.
        ASSERT_FALSE(DataTypeRegistry::Register(name, 12).IsNull()) << name;
    }
    // The 112 standard types plus the four new names give 116, so none of the new names matched an
    // existing entry.
    ASSERT_EQ(DataTypeRegistry::Count(), 116);
    for (int32_t i = 0; i < DataTypeRegistry::Count(); ++i)
    {
        const DataTypeRef& type = DataTypeRegistry::At(i);
        // Each name is tried as stored, fully upper-cased and fully lower-cased. toupper and
        // tolower get the char as unsigned char, so bytes above 127 stay in their valid range.
        std::string upper = type.Name();
        std::string lower = upper;
        for (char& c : upper)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        for (char& c : lower)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_TRUE(DataTypeRegistry::FindByName(type.Name()).SameAs(type)) << type.Name();
        EXPECT_TRUE(DataTypeRegistry::FindByName(upper.c_str()).SameAs(type)) << upper;
        EXPECT_TRUE(DataTypeRegistry::FindByName(lower.c_str()).SameAs(type)) << lower;
    }
}

TEST_F(DataTypeRegistryTest, RegisteringNames)
{
    // A known name (any case) gives a new type that the registry does not take.
    const DataTypeRef again = DataTypeRegistry::Register("number", 10);
    // A known name gives a fresh handle that carries the new base code 10. The count stays 112,
    // and lookup of "number" still gives the standard type.
    ASSERT_FALSE(again.IsNull());
    EXPECT_EQ(again.BaseType(), 10);
    EXPECT_EQ(DataTypeRegistry::Count(), 112);
    EXPECT_TRUE(DataTypeRegistry::FindByName("number").SameAs(DataTypeOf(S::Number)));
    // The registry does not hold this handle, so the test removes its page from the property store
    // itself and expects the removal to succeed.
    EXPECT_TRUE(PropertyStore::Remove(again.Page(), again.Id()));

    const DataTypeRef fresh = DataTypeRegistry::Register("FileOnlyType", 14);
    ASSERT_FALSE(fresh.IsNull());
    // A new name adds one entry, taking the count from 112 to 113, and the name is then found in
    // lower case.
    EXPECT_EQ(DataTypeRegistry::Count(), 113);
    EXPECT_TRUE(DataTypeRegistry::FindByName("fileonlytype").SameAs(fresh));
    // It was registered with base code 14, the code Lcl Translation has, and it gets the same
    // legacy name.
    EXPECT_STREQ(fresh.LegacyName(), "ColorRGB");

    // After ReleaseAll the registry is empty and even standard names give null. RegisterAll brings
    // back only the 112 standard types, so the added name is gone.
    DataTypeRegistry::ReleaseAll();
    EXPECT_EQ(DataTypeRegistry::Count(), 0);
    EXPECT_TRUE(DataTypeRegistry::FindByName("Bool").IsNull());
    DataTypeRegistry::RegisterAll();
    EXPECT_EQ(DataTypeRegistry::Count(), 112);
    EXPECT_TRUE(DataTypeRegistry::FindByName("fileonlytype").IsNull());
}

TEST_F(DataTypeRegistryTest, LegacyName)
{
    struct Case
    {
        const DataTypeRef& type;
        const char* name;
    };
    // Some types keep their own name as legacy name and others give a different one. The undefined
    // type gives "event", as LayerElementUndefined does.
    const Case cases[] = {
        {DataTypeOf(S::LclTranslation), "ColorRGB"},
        {DataTypeOf(S::Float), "float"},
        {DataTypeOf(S::MatrixTransformation), "matrix4x4"},
        {DataTypeOf(S::LayerElementHole), "Action"},
        {DataTypeOf(S::Real), "double"},
        {DataTypeOf(S::Bool), "bool"},
        {DataTypeOf(S::VisibilityInheritance), "Visibility Inheritance"},
        {DataTypeOf(S::Reference), "ReferenceProperty"},
        {DataTypeOf(S::Quaternion), "ColorRGBA"},
        {DataTypeOf(S::Url), "KString"},
        {DataTypeOf(S::LayerElementUndefined), "event"},
        {UndefinedDataType(), "event"},
    };
    for (const Case& c : cases)
    {
        EXPECT_STREQ(c.type.LegacyName(), c.name) << c.type.Name();
    }

    // A type made outside the registry with base code 99 gives "unknown" as its legacy name. Its
    // page is removed by hand afterwards.
    const DataTypeRef odd = DataTypeRef::MakeNamed("odd", 99);
    ASSERT_FALSE(odd.IsNull());
    EXPECT_STREQ(odd.LegacyName(), "unknown");
    PropertyStore::Remove(odd.Page(), odd.Id());
}

TEST_F(DataTypeRegistryTest, TypesByCodeAndChannel)
{
    // Both -17 and 17 give Enum. Every code from 1 to 23 gives a type with that same base code,
    // and 0 and 24, just outside that range, give null.
    EXPECT_TRUE(DataTypeForCode(-17).SameAs(DataTypeOf(S::Enum)));
    EXPECT_TRUE(DataTypeForCode(17).SameAs(DataTypeOf(S::Enum)));
    EXPECT_TRUE(DataTypeForCode(12).SameAs(DataTypeOf(S::Number)));
    EXPECT_TRUE(DataTypeForCode(16).SameAs(DataTypeOf(S::Matrix)));
    EXPECT_TRUE(DataTypeForCode(18).SameAs(DataTypeOf(S::KString)));
    EXPECT_TRUE(DataTypeForCode(23).SameAs(DataTypeOf(S::DateTime)));
    EXPECT_TRUE(DataTypeForCode(0).IsNull());
    EXPECT_TRUE(DataTypeForCode(24).IsNull());
    for (PropertyTypeCode code = 1; code <= 23; ++code)
    {
        EXPECT_EQ(DataTypeForCode(code).BaseType(), code) << code;
    }

    // Texture channels run from 0, Diffuse, to 16, VectorDisplacement; 17 and -1 give null.
    EXPECT_TRUE(TextureChannelDataType(0).SameAs(DataTypeOf(S::Diffuse)));
    EXPECT_TRUE(TextureChannelDataType(9).SameAs(DataTypeOf(S::NormalMap)));
    EXPECT_TRUE(TextureChannelDataType(16).SameAs(DataTypeOf(S::VectorDisplacement)));
    EXPECT_TRUE(TextureChannelDataType(17).IsNull());
    EXPECT_TRUE(TextureChannelDataType(-1).IsNull());
}

TEST(DataTypeRef, NullHandle)
{
    // A default-built handle is null, with id -1, base code 0 and an empty name, and it is the
    // same as the undefined type.
    const DataTypeRef none;
    EXPECT_TRUE(none.IsNull());
    EXPECT_EQ(none.Id(), -1);
    EXPECT_EQ(none.BaseType(), 0);
    EXPECT_STREQ(none.Name(), "");
    EXPECT_TRUE(none.SameAs(UndefinedDataType()));
    // Before any registration the standard handles are null as well.
    EXPECT_TRUE(DataTypeOf(S::Bool).IsNull());
}

TEST(DataTypeRef, MadeAndDerivedTypes)
{
    // Without the fixture, this test creates the name pool itself before making types and destroys
    // it last.
    PropertyNamePool::Create();
    const DataTypeRef base = DataTypeRef::MakeNamed("Base", 14);
    // The derived type takes its base code, 14, from base, while it keeps its own name and is a
    // different type.
    const DataTypeRef derived = DataTypeRef::MakeDerived("Derived", base);
    ASSERT_FALSE(derived.IsNull());
    EXPECT_EQ(derived.BaseType(), 14);
    EXPECT_STREQ(derived.Name(), "Derived");
    EXPECT_TRUE(derived.Differs(base));
    // Neither handle is registered, so both pages are removed by hand, each with id 0, before the
    // pool is destroyed.
    PropertyStore::Remove(derived.Page(), 0);
    PropertyStore::Remove(base.Page(), 0);
    PropertyNamePool::Destroy();
}

} // namespace
} // namespace kit
