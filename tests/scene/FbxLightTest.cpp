/*
 * Checks the light node attribute made through the manager: its default property table, its colour
 * property, the labels of its three enum properties, barn door bounds that do not clamp, and
 * texture linking. The fixture makes one light per test after the base scene setup. Tests read
 * properties either by name through Property or through the light's typed handles, which both
 * reach the same entries.
 */
#include "SceneTestClasses.h"

#include "objects/PropertyEntry.h"
#include "scene/FbxLight.h"

#include <vector>

using namespace kit;
using kit_test::SceneTest;

namespace
{

class LightTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        // Made only after the base SetUp, because it needs that setup's manager; a failed ASSERT
        // here is fatal in SetUp, so gtest skips the test body.
        light = FbxLight::MakeInManager(manager, "light");
        ASSERT_NE(light, nullptr);
    }
    // Name lookup for the table-driven checks; a row whose name matches no stored property makes
    // that row's expectations fail.
    PropertyRef Property(const char* name) const { return light->LookupProperty(name, true); }

    FbxLight* light = nullptr;
};

} // namespace

TEST_F(LightTest, FreshLightDefaults)
{
    // What the converter reads from every light, and the rest of the table.
    const struct
    {
        const char* name;
        double value;
        bool animatable;
    } numbers[] = {
        {"Intensity", 100, true},          {"InnerAngle", 0, true},
        {"OuterAngle", 45, true},          {"Fog", 50, true},
        {"DecayStart", 0, true},           {"NearAttenuationStart", 0, true},
        {"NearAttenuationEnd", 0, true},   {"FarAttenuationStart", 0, true},
        {"FarAttenuationEnd", 0, true},    {"LeftBarnDoor", 20, true},
        {"RightBarnDoor", 20, true},       {"TopBarnDoor", 20, true},
        {"BottomBarnDoor", 20, true},
    };
    // Each numeric row checks both the value and the animatable flag; streaming the row name into
    // the first expectation shows which property failed.
    for (const auto& row : numbers)
    {
        EXPECT_EQ(Property(row.name).ValueAsDouble(), row.value) << row.name;
        EXPECT_EQ(Property(row.name).HasFlag(PropertyFlags::Animatable), row.animatable);
    }
    const struct
    {
        const char* name;
        bool value;
    } flags[] = {
        {"CastLightOnObject", true},      {"DrawVolumetricLight", true},
        {"DrawGroundProjection", true},   {"DrawFrontFacingVolumetricLight", false},
        {"EnableNearAttenuation", false}, {"EnableFarAttenuation", false},
        {"CastShadows", false},           {"EnableBarnDoor", false},
    };
    // The boolean rows check values only; the animatable flag of two of these is checked
    // separately below.
    for (const auto& row : flags)
        EXPECT_EQ(Property(row.name).ValueAsBool(), row.value) << row.name;

    EXPECT_EQ(light->lightType.ValueAsInteger(), FbxLight::kPoint);
    EXPECT_EQ(light->decayType.ValueAsInteger(), FbxLight::kNoDecay);
    EXPECT_EQ(light->areaLightShape.ValueAsInteger(), 0);
    EXPECT_EQ(Vec4d(light->shadowColor.ValueAsDouble3()), Vec4d(0, 0, 0));
    EXPECT_TRUE(light->fileName.ValueAsString().IsEmptyText());
    EXPECT_EQ(light->leftBarnDoor.BaseTypeCode(), TypeCode::Float);
    // enableBarnDoor is animatable while castShadows is not, so animatability is set per property
    // and not per value type.
    EXPECT_TRUE(light->enableBarnDoor.HasFlag(PropertyFlags::Animatable));
    EXPECT_FALSE(light->castShadows.HasFlag(PropertyFlags::Animatable));
    // The 13 numeric rows and 8 boolean rows account for 21 of these 27, so adding a property to
    // the light changes this count.
    EXPECT_EQ(light->PropertyCount(), 27);

    EXPECT_EQ(light->AttributeKind(), kLightAttribute);
    KitStringList tags = light->KindTags();
    ASSERT_EQ(tags.Count(), 1);
    EXPECT_STREQ(tags.TextAt(0), "Light");
    EXPECT_STREQ(light->FileSubTypeName().ConstChars(), "Light");
    // The class is registered under the file type pair NodeAttribute and Light, so a reader can
    // find FbxLight's class from those two strings.
    EXPECT_TRUE(manager->FindClassByFileType("NodeAttribute", "Light").SameAs(FbxLight::ClassId));
}

TEST_F(LightTest, ColourIsTheAttributesOwnPropertyMadeAnimatable)
{
    // One property: found by name, and the attribute's handle, with the light's class value.
    EXPECT_TRUE(Property("Color").SameAs(light->color));
    EXPECT_EQ(Vec4d(light->color.ValueAsDouble3()), Vec4d(1, 1, 1));
    EXPECT_TRUE(light->color.HasFlag(PropertyFlags::Animatable));
    // Not overridden: the white comes from the light's class value, not from a write on this
    // instance.
    EXPECT_FALSE(light->color.IsValueOverridden());

    // A plain attribute keeps its own class value and flags.
    FbxNodeAttribute* plain = FbxNodeAttribute::MakeInManager(manager, "plain");
    // A plain attribute keeps the 0.8 grey and no animatable flag, so the light's white and flag
    // belong to the light class only.
    EXPECT_EQ(Vec4d(plain->color.ValueAsDouble3()), Vec4d(0.8, 0.8, 0.8));
    EXPECT_FALSE(plain->color.HasFlag(PropertyFlags::Animatable));
    // And a second light inherits the light's.
    FbxLight* second = FbxLight::MakeInManager(manager, "second");
    EXPECT_EQ(Vec4d(second->color.ValueAsDouble3()), Vec4d(1, 1, 1));
}

TEST_F(LightTest, EnumLabels)
{
    const struct
    {
        const char* name;
        std::vector<const char*> labels;
    } rows[] = {
        {"LightType",
         {"Point Light", "Infinite Light", "Spot Light", "Area Light", "Volume Light"}},
        {"DecayType", {"None", "Linear", "Quadratic", "Cubic"}},
        {"AreaLightShape", {"Rectangle", "Sphere"}},
    };
    // A separately made light, so the labels checked come from the class and not from anything
    // done to the fixture's light.
    FbxLight* second = FbxLight::MakeInManager(manager, "second");
    for (const auto& row : rows)
    {
        const PropertyRef p = second->LookupProperty(row.name, true);
        // ASSERT on the count stops the loop below before EnumLabelAt is asked for an index past
        // the list.
        ASSERT_EQ(p.EnumLabelCount(), int32_t(row.labels.size())) << row.name;
        for (size_t i = 0; i < row.labels.size(); ++i)
            EXPECT_STREQ(p.EnumLabelAt(int32_t(i)), row.labels[i]);
    }
}

TEST_F(LightTest, BarnDoorBoundsAreAdvisory)
{
    for (const PropertyRef& door :
         {light->leftBarnDoor, light->rightBarnDoor, light->topBarnDoor, light->bottomBarnDoor})
    {
        // 120 lies outside the reported -90 to 90 bounds, yet the assignment succeeds and reads
        // back unchanged, so the bounds never clamp.
        EXPECT_TRUE(door.AssignAsDouble(120));
        EXPECT_EQ(door.ValueAsDouble(), 120);
        EXPECT_EQ(door.LowerBound(), -90);
        EXPECT_EQ(door.UpperBound(), 90);
    }
}

TEST_F(LightTest, ConnectedTexture)
{
    const ClassRef textureClass = ClassNamed("FbxTexture", FbxObject::ClassId);
    FbxObject* plain = FbxObject::MakeInManager(manager, "plain");
    FbxObject* texture = Make(textureClass, "texture");
    EXPECT_EQ(light->ConnectedTexture(), nullptr);
    // Connecting a non-texture object reports success, but ConnectedTexture still returns null, so
    // the getter returns only objects of the texture class.
    EXPECT_TRUE(light->ConnectTexture(plain));
    EXPECT_EQ(light->ConnectedTexture(), nullptr);
    EXPECT_TRUE(light->ConnectTexture(texture));
    EXPECT_EQ(light->ConnectedTexture(), texture);
    // Null is refused, and the earlier texture link is not checked again after the refusal.
    EXPECT_FALSE(light->ConnectTexture(nullptr));
}
