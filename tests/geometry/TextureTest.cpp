/*
 * Checks textures through their setters and the properties behind them: file texture defaults and
 * enum labels, file name storage, the mapping between typed values and their label properties in
 * both directions, the planar axis, value accessors, SameAs, CopyFrom and CastToTexture. Typed
 * setters and label properties share state. StoreTextureUse and StoreMappingType write a label
 * under their own numbering, and assigning the label property moves MappingKind and PlanarAxis
 * back. A PropertyRef looked up once keeps reading the current value across later stores.
 */
#include "MaterialFixture.h"

#include "objects/PropertyEntry.h"

#include <cmath>
#include <functional>
#include <limits>

using namespace kit;

// MappingKind reads 6 while the CurrentMappingType label reads 0, which matches the label-to-type
// table tested further down.
TEST_F(MaterialTest, NewFileTextureDefaults)
{
    FbxFileTexture* texture = FbxFileTexture::MakeInManager(manager, "wood");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->LookupProperty("TextureTypeUse", true).ValueAsInteger(), 0);
    EXPECT_EQ(texture->TextureUseKind(), 0);
    EXPECT_EQ(texture->AlphaValue(), 1.0);
    EXPECT_EQ(texture->LookupProperty("CurrentMappingType", true).ValueAsInteger(), 0);
    EXPECT_EQ(texture->WrapModeU(), 0);
    EXPECT_EQ(texture->WrapModeV(), 0);
    EXPECT_FALSE(texture->UVSwapFlag());
    EXPECT_TRUE(texture->PremultiplyFlag());
    EXPECT_EQ(texture->ScalingVector(), Vec4d(1, 1, 1, 1));
    EXPECT_EQ(texture->ScaleU(), 1.0);
    EXPECT_EQ(texture->TranslationU(), 0.0);
    EXPECT_EQ(texture->BlendModeKind(), 1);
    EXPECT_EQ(texture->LookupProperty("UVSet", true).ValueAsString(), "default");
    EXPECT_FALSE(texture->LookupProperty("UseMaterial", true).ValueAsBool());
    EXPECT_FALSE(texture->LookupProperty("UseMipMap", true).ValueAsBool());
    EXPECT_EQ(texture->MaterialUse(), 1);
    EXPECT_STREQ(texture->FileName(), "");
    EXPECT_STREQ(texture->RelativeFileName(), "");
    EXPECT_STREQ(texture->MediaName(), "");
    EXPECT_EQ(texture->MappingKind(), 6);
    EXPECT_EQ(texture->PlanarAxis(), 0);
    EXPECT_EQ(texture->ModelUVScaling(), Vec2d(1, 1));
    EXPECT_EQ(texture->ModelUVTranslation(), Vec2d(0, 0));
    EXPECT_EQ(texture->AlphaSourceKind(), 0);
    EXPECT_EQ(texture->CroppingLeft(), 0);
    EXPECT_EQ(texture->PrefixedName(), "Texture::wood");

    PropertyRef use = texture->LookupProperty("TextureTypeUse", true);
    ASSERT_EQ(use.EnumLabelCount(), 6);
    EXPECT_STREQ(use.EnumLabelAt(5), "Bump Map (NormalMap)");
    EXPECT_EQ(texture->LookupProperty("CurrentMappingType", true).EnumLabelCount(), 11);
    EXPECT_STREQ(texture->LookupProperty("CurrentTextureBlendMode", true).EnumLabelAt(3),
                 "Modulate2");
    EXPECT_TRUE(texture->LookupProperty("Translation", true).HasFlag(PropertyFlags::Animatable));
    EXPECT_FALSE(
        texture->LookupProperty("TextureRotationPivot", true).HasFlag(PropertyFlags::Animatable));
}

TEST_F(MaterialTest, FileNamesAreKeptAsGivenAndEmptyOnesRefused)
{
    FbxFileTexture* texture = FbxFileTexture::MakeInManager(manager, "t");
    // Names are data: separators, dots and odd bytes stay exactly as they are.
    const char* absolute = "C:\\Maps\\..\\wood 01.PNG";
    EXPECT_TRUE(texture->StoreFileName(absolute));
    EXPECT_TRUE(texture->StoreRelativeFileName("../maps/wood%s.png"));
    EXPECT_STREQ(texture->FileName(), absolute);
    EXPECT_STREQ(texture->RelativeFileName(), "../maps/wood%s.png");

    // A refused name returns false and keeps the value stored before it.
    EXPECT_FALSE(texture->StoreFileName(""));
    EXPECT_FALSE(texture->StoreFileName(nullptr));
    EXPECT_FALSE(texture->StoreRelativeFileName(""));
    EXPECT_STREQ(texture->FileName(), absolute);
    EXPECT_STREQ(texture->RelativeFileName(), "../maps/wood%s.png");
}

// StoreTextureUse writes the label under its own numbering: 1 to 4 swap in pairs onto 3, 4, 1 and
// 2, while 0 and 5 stay as they are. Values outside 0 to 5 write label 0 and so read back as 0.
TEST_F(MaterialTest, TextureUseMapsToItsLabel)
{
    FbxTexture* texture = FbxFileTexture::MakeInManager(manager, "t");
    PropertyRef property = texture->LookupProperty("TextureTypeUse", true);
    const struct
    {
        int use, label, readBack;
    } cases[] = {{1, 3, 1}, {2, 4, 2}, {3, 1, 3}, {4, 2, 4},
                 {5, 5, 5}, {0, 0, 0}, {9, 0, 0}, {-1, 0, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.use);
        texture->StoreTextureUse(c.use);
        EXPECT_EQ(property.ValueAsInteger(), c.label);
        EXPECT_EQ(texture->TextureUseKind(), c.readBack);
    }
}

// Only type 1 takes its label from the axis, with axes 0, 1 and 2 giving labels 2, 3 and 1. Every
// other type here has a single label.
TEST_F(MaterialTest, MappingTypeWritesItsLabel)
{
    const struct
    {
        int type, axis, label, typeAfter;
    } cases[] = {
        {1, 0, 2, 1},
        {1, 1, 3, 1},
        {1, 2, 1, 1},
        {2, 0, 4, 2},
        {3, 0, 5, 3},
        {4, 0, 8, 4},
        {5, 0, 9, 5},
        {6, 0, 0, 6},
        {7, 0, 6, 7},
        {0, 0, 10, 0},
        // A type without label is written as "Face", which reads back as type 0.
        {9, 0, 10, 0},
    };
    for (const auto& c : cases)
    {
        // Type and axis are traced as one number, so 12 means type 1 with axis 2.
        SCOPED_TRACE(c.type * 10 + c.axis);
        FbxTexture* texture = FbxTexture::MakeInManager(manager, "t");
        texture->StorePlanarAxis(c.axis);
        texture->StoreMappingType(c.type);
        EXPECT_EQ(texture->LookupProperty("CurrentMappingType", true).ValueAsInteger(), c.label);
        EXPECT_EQ(texture->MappingKind(), c.typeAfter);
        EXPECT_EQ(texture->PlanarAxis(), c.axis);
        texture->DropObject(false);
    }
}

// Assigning a label moves the type and axis back: labels 2, 3 and 1 set type 1 with axes 0, 1 and
// 2, and labels 7 and 10 give type 0. The loop reuses one texture, so once label 1 sets axis 2,
// the later labels leave the axis at 2.
TEST_F(MaterialTest, MappingTypeFollowsItsLabel)
{
    FbxTexture* texture = FbxTexture::MakeInManager(manager, "t");
    PropertyRef label = texture->LookupProperty("CurrentMappingType", true);
    const struct
    {
        int label, type, axis;
    } cases[] = {{2, 1, 0}, {3, 1, 1}, {1, 1, 2}, {4, 2, 2},  {5, 3, 2}, {6, 7, 2},
                 {8, 4, 2}, {9, 5, 2}, {7, 0, 2}, {10, 0, 2}, {0, 6, 2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(label.AssignAsInteger(c.label));
        EXPECT_EQ(texture->MappingKind(), c.type);
        EXPECT_EQ(texture->PlanarAxis(), c.axis);
    }
}

TEST_F(MaterialTest, PlanarAxisRewritesOnlyPlanarMappings)
{
    FbxTexture* texture = FbxTexture::MakeInManager(manager, "t");
    PropertyRef label = texture->LookupProperty("CurrentMappingType", true);
    texture->StoreMappingType(1);
    texture->StorePlanarAxis(1);
    EXPECT_EQ(label.ValueAsInteger(), 3);
    // An axis outside 0 to 2 is kept but leaves the label.
    texture->StorePlanarAxis(7);
    EXPECT_EQ(label.ValueAsInteger(), 3);
    EXPECT_EQ(texture->PlanarAxis(), 7);
    // Storing type 1 again while the axis is 7 keeps label 3. Type 3 has label 5 whatever the
    // axis.
    texture->StoreMappingType(1);
    EXPECT_EQ(label.ValueAsInteger(), 3);
    texture->StoreMappingType(3);
    texture->StorePlanarAxis(0);
    EXPECT_EQ(label.ValueAsInteger(), 5);
}

TEST_F(MaterialTest, TextureValueAccessors)
{
    FbxTexture* texture = FbxFileTexture::MakeInManager(manager, "t");
    texture->StoreTranslationUV(0.25, 0.5);
    texture->StoreRotationUVW(10, 20, 30);
    texture->StoreScaleUV(2, 3);
    // Translation and scaling read back as four-component vectors with w at 1, and the unset third
    // component reads 0 for translation and 1 for scaling.
    EXPECT_EQ(texture->TranslationVector(), Vec4d(0.25, 0.5, 0, 1));
    EXPECT_EQ(texture->TranslationVector().w, 1.0);
    EXPECT_EQ(texture->RotationW(), 30.0);
    EXPECT_EQ(texture->ScalingVector(), Vec4d(2, 3, 1, 1));
    texture->StoreWrapModes(1, 0);
    EXPECT_EQ(texture->WrapModeU(), 1);
    EXPECT_EQ(texture->WrapModeV(), 0);
    texture->StoreCropping(1, 2, 3, 4);
    EXPECT_EQ(texture->CroppingLeft(), 1);
    EXPECT_EQ(texture->CroppingTop(), 2);
    EXPECT_EQ(texture->CroppingRight(), 3);
    EXPECT_EQ(texture->CroppingBottom(), 4);
    auto* file = static_cast<FbxFileTexture*>(texture);
    // StoreMaterialUse(0) sets UseMaterial, and a value of 3 reads back as 1.
    file->StoreMaterialUse(0);
    EXPECT_TRUE(file->LookupProperty("UseMaterial", true).ValueAsBool());
    EXPECT_EQ(file->MaterialUse(), 0);
    file->StoreMaterialUse(3);
    EXPECT_EQ(file->MaterialUse(), 1);
}

// Names are compared after trailing digits, spaces and tabs are dropped, so "Wood 01" matches
// "Wood2" and "12 3" matches "". Digits followed by a letter and blanks inside the name are kept,
// and case counts. Each pair is checked in both directions.
TEST_F(MaterialTest, SameAsIgnoresTrailingDigitsAndBlanksButNotCase)
{
    const struct
    {
        const char *a, *b;
        bool same;
    } cases[] = {{"Wood 01", "Wood2", true}, {"Wood", "wood", false},   {"Wood\t7 ", "Wood", true},
                 {"12 3", "", true},         {"Wood1a", "Wood", false}, {"Wo od", "Wood", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.a) + "|" + c.b);
        FbxFileTexture* a = FbxFileTexture::MakeInManager(manager, c.a);
        FbxFileTexture* b = FbxFileTexture::MakeInManager(manager, c.b);
        EXPECT_EQ(a->SameAs(*b), c.same);
        EXPECT_EQ(b->SameAs(*a), c.same);
    }
}

TEST_F(MaterialTest, SameAsComparesSettingsExactly)
{
    using Change = std::function<void(FbxFileTexture&)>;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each row changes one setting on b only. Translation w is ignored by the comparison, but a
    // NaN alpha differs from the default alpha of 1.
    const struct
    {
        const char* what;
        Change change;
        bool same;
    } cases[] = {
        {"translation u", [](FbxFileTexture& t) { t.StoreTranslationUV(0.5, 0); }, false},
        {"translation w",
         [](FbxFileTexture& t) {
             t.LookupProperty("Translation", true).AssignAsDouble3({{0, 0, 9}});
         },
         true},
        {"rotation w", [](FbxFileTexture& t) { t.StoreRotationUVW(0, 0, 1); }, false},
        {"scaling v", [](FbxFileTexture& t) { t.StoreScaleUV(1, 2); }, false},
        {"alpha", [](FbxFileTexture& t) { t.StoreAlpha(0.5); }, false},
        {"alpha NaN", [nan](FbxFileTexture& t) { t.StoreAlpha(nan); }, false},
        {"cropping", [](FbxFileTexture& t) { t.StoreCropping(0, 0, 0, 1); }, false},
        {"alpha source", [](FbxFileTexture& t) { t.StoreAlphaSource(2); }, false},
        {"mapping", [](FbxFileTexture& t) { t.StoreMappingType(3); }, false},
        {"axis", [](FbxFileTexture& t) { t.StorePlanarAxis(1); }, false},
        {"use", [](FbxFileTexture& t) { t.StoreTextureUse(2); }, false},
        {"swap", [](FbxFileTexture& t) { t.StoreUVSwap(true); }, false},
        {"premultiply", [](FbxFileTexture& t) { t.StorePremultiply(false); }, false},
        {"model scaling",
         [](FbxFileTexture& t) {
             t.StoreModelUVScaling({1, 2});
         },
         false},
        {"model translation",
         [](FbxFileTexture& t) {
             t.StoreModelUVTranslation({0, 1});
         },
         false},
        {"material use", [](FbxFileTexture& t) { t.StoreMaterialUse(0); }, false},
        {"file name", [](FbxFileTexture& t) { t.StoreFileName("a.png"); }, false},
        {"media name", [](FbxFileTexture& t) { t.StoreMediaName("clip"); }, false},
        // Not compared:
        {"wrap", [](FbxFileTexture& t) { t.StoreWrapModes(1, 1); }, true},
        {"blend", [](FbxFileTexture& t) { t.StoreBlendMode(3); }, true},
        {"relative name", [](FbxFileTexture& t) { t.StoreRelativeFileName("a.png"); }, true},
        {"uv set",
         [](FbxFileTexture& t)
         { t.LookupProperty("UVSet", true).AssignAsString(KitString("map2")); },
         true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        FbxFileTexture* a = FbxFileTexture::MakeInManager(manager, "t");
        FbxFileTexture* b = FbxFileTexture::MakeInManager(manager, "t");
        // Two fresh textures with the same name must compare equal first, so any false result
        // below comes from the change alone.
        ASSERT_TRUE(a->SameAs(*b));
        c.change(*b);
        EXPECT_EQ(a->SameAs(*b), c.same);
    }

    // The file texture's own fields are beyond the texture comparison.
    FbxFileTexture* a = FbxFileTexture::MakeInManager(manager, "t");
    FbxFileTexture* b = FbxFileTexture::MakeInManager(manager, "t");
    b->StoreFileName("b.png");
    EXPECT_FALSE(a->SameAs(*b));
    // Casting to the base class picks FbxTexture::SameAs, which ignores the file name that the
    // file texture's own comparison checks.
    EXPECT_TRUE(static_cast<const FbxTexture*>(a)->SameAs(*b));
}

TEST_F(MaterialTest, TextureCopy)
{
    FbxFileTexture* source = FbxFileTexture::MakeInManager(manager, "source");
    source->StoreFileName("C:/a.png");
    source->StoreRelativeFileName("a.png");
    source->StoreMediaName("Video::a");
    source->StoreAlphaSource(2);
    source->StoreMappingType(2);
    source->StoreModelUVScaling({2, 2});
    source->StoreCropping(1, 1, 1, 1);
    source->StoreAlpha(0.5);

    FbxFileTexture* copy = FbxFileTexture::MakeInManager(manager, "copy");
    copy->StoreCropping(7, 7, 7, 7);
    // CopyFrom takes the object name as well, so the copy reads "source" afterwards.
    copy->CopyFrom(*source);
    EXPECT_STREQ(copy->ReadName(), "source");
    EXPECT_STREQ(copy->FileName(), "C:/a.png");
    EXPECT_STREQ(copy->RelativeFileName(), "a.png");
    EXPECT_STREQ(copy->MediaName(), "Video::a");
    EXPECT_EQ(copy->AlphaSourceKind(), 2);
    EXPECT_EQ(copy->MappingKind(), 2);
    EXPECT_EQ(copy->ModelUVScaling(), Vec2d(2, 2));
    EXPECT_EQ(copy->AlphaValue(), 0.5);
    // The cropping is not copied.
    EXPECT_EQ(copy->CroppingLeft(), 7);

    // Nor is anything copied from a texture of another class.
    FbxLayeredTexture* layered = FbxLayeredTexture::MakeInManager(manager, "layered");
    layered->StoreAlphaSource(1);
    layered->StoreAlpha(0.25);
    copy->CopyFrom(*layered);
    EXPECT_STREQ(copy->ReadName(), "source");
    EXPECT_EQ(copy->AlphaSourceKind(), 2);
    EXPECT_EQ(copy->AlphaValue(), 0.5);
}

// CastToTexture returns its argument for a texture class, and nullptr for other objects or for a
// null argument.
TEST_F(MaterialTest, CastToTexture)
{
    FbxLayeredTexture* layered = FbxLayeredTexture::MakeInManager(manager, "layered");
    FbxObject* other = manager->CreateObject(FbxObject::ClassId, "other");
    EXPECT_EQ(CastToTexture(layered), layered);
    EXPECT_EQ(CastToTexture(other), nullptr);
    EXPECT_EQ(CastToTexture(nullptr), nullptr);
}
