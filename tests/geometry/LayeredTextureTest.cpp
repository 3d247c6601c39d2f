/*
 * Checks that a layered texture keeps one blend-mode and alpha entry per texture linked to its
 * root property. Each test starts from a fresh manager holding one layered texture and three file
 * textures named "a", "b" and "c". LinkAll links those textures in that order, so entry i belongs
 * to textures[i]. EntriesOf reads every entry back as a (mode, alpha) pair, so a whole entry list
 * can be compared in one expectation. The tests cover linking and unlinking, entries made before
 * linking, range checks on the store and read calls, resizing, SameAs and CopyFrom.
 */
#include "MaterialFixture.h"

#include "geometry/MaterialLinks.h"

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

using namespace kit;

namespace
{

using Entries = std::vector<std::pair<int, double>>;

// Reads entries 0 to LayerEntryCount() - 1 through the two getters. The -1 starting values stay in
// the pair when a read fails, so the failure also shows up in the compared list.
Entries EntriesOf(const FbxLayeredTexture& layered)
{
    Entries entries;
    for (int i = 0; i < layered.LayerEntryCount(); ++i)
    {
        int mode = -1;
        double alpha = -1;
        EXPECT_TRUE(layered.LayerBlendMode(i, mode));
        EXPECT_TRUE(layered.LayerAlpha(i, alpha));
        entries.emplace_back(mode, alpha);
    }
    return entries;
}

class LayeredTextureTest : public MaterialTest
{
protected:
    // The base SetUp must run first because it creates the manager that every MakeInManager call
    // below uses.
    void SetUp() override
    {
        MaterialTest::SetUp();
        layered = FbxLayeredTexture::MakeInManager(manager, "layered");
        for (const char* name : {"a", "b", "c"})
            textures.push_back(FbxFileTexture::MakeInManager(manager, name));
    }

    // Links a, b and c in order, each at position 0 of the root property. An ASSERT failure
    // returns from this helper only, so the links that follow it are not made.
    void LinkAll()
    {
        for (FbxFileTexture* texture : textures)
            ASSERT_TRUE(layered->RootProperty().LinkSourceObject(texture, 0));
    }

    FbxLayeredTexture* layered = nullptr;
    std::vector<FbxFileTexture*> textures;
};

} // namespace

TEST_F(LayeredTextureTest, EachLinkedTextureBecomesAFullLayer)
{
    EXPECT_EQ(layered->LayerEntryCount(), 0);
    LinkAll();
    // Each link appends the entry {5, 1.0}. TextureSourceAt(layered, 2) is textures[2], so the
    // source order follows the link order.
    EXPECT_EQ(EntriesOf(*layered), (Entries{{5, 1.0}, {5, 1.0}, {5, 1.0}}));
    EXPECT_EQ(TextureSourceAt(layered, 2), textures[2]);
}

TEST_F(LayeredTextureTest, UnlinkingRemovesThatLayersEntry)
{
    LinkAll();
    // The distinct modes 10, 11 and 12 mark the entries, so the comparison shows which entry the
    // unlink removed and that the later entries shifted down: {10, 1.0}, {12, 1.0}.
    ASSERT_TRUE(layered->StoreLayerBlendMode(0, 10));
    ASSERT_TRUE(layered->StoreLayerBlendMode(1, 11));
    ASSERT_TRUE(layered->StoreLayerBlendMode(2, 12));
    ASSERT_TRUE(layered->RootProperty().UnlinkSourceObject(textures[1]));
    EXPECT_EQ(EntriesOf(*layered), (Entries{{10, 1.0}, {12, 1.0}}));
}

TEST_F(LayeredTextureTest, EntriesAReaderMadeKeepTheirValues)
{
    // A reader sizes and fills the entries before the layers are linked.
    ASSERT_TRUE(layered->ResizeLayerInfo(2));
    // Entry 1 gets a mode but no alpha. Its alpha reads back as 0.0 below, so entries made by
    // ResizeLayerInfo start at zero rather than at the link default {5, 1.0}.
    ASSERT_TRUE(layered->StoreLayerBlendMode(0, 3));
    ASSERT_TRUE(layered->StoreLayerAlpha(0, 0.5));
    ASSERT_TRUE(layered->StoreLayerBlendMode(1, 7));
    // These two links find entries already in place and leave their values unchanged.
    layered->RootProperty().LinkSourceObject(textures[0], 0);
    layered->RootProperty().LinkSourceObject(textures[1], 0);
    EXPECT_EQ(EntriesOf(*layered), (Entries{{3, 0.5}, {7, 0.0}}));
    // A layer beyond the entries gets a new one.
    layered->RootProperty().LinkSourceObject(textures[2], 0);
    EXPECT_EQ(EntriesOf(*layered), (Entries{{3, 0.5}, {7, 0.0}, {5, 1.0}}));
}

TEST_F(LayeredTextureTest, OnlyTexturesLinkedToTheLayeredTextureAreLayers)
{
    // The layered texture becomes a source of the material's DiffuseColor. That link must not give
    // the layered texture an entry.
    FbxSurfacePhong* material = FbxSurfacePhong::MakeInManager(manager, "m");
    ASSERT_TRUE(material->DiffuseColor().LinkSourceObject(layered, 0));
    FbxObject* plain = manager->CreateObject(FbxObject::ClassId, "plain");
    // A plain FbxObject linked to the root property is not a texture, so the count stays 0.
    ASSERT_TRUE(layered->RootProperty().LinkSourceObject(plain, 0));
    EXPECT_EQ(layered->LayerEntryCount(), 0);

    LinkAll();
    // A layer also linked to another property of the layered texture keeps its entry when
    // that other link goes.
    PropertyRef scaling = layered->LookupProperty("Scaling", true);
    // textures[0] is already a layer through the root property. Linking it to Scaling as well adds
    // no entry, and unlinking it from Scaling removes none, so the count stays 3 both times.
    ASSERT_TRUE(scaling.LinkSourceObject(textures[0], 0));
    EXPECT_EQ(layered->LayerEntryCount(), 3);
    ASSERT_TRUE(scaling.UnlinkSourceObject(textures[0]));
    EXPECT_EQ(layered->LayerEntryCount(), 3);
}

TEST_F(LayeredTextureTest, StoredModesAndAlphasAreChecked)
{
    LinkAll();
    // NaN is refused just as 1.5 and -0.1 are, so a stored alpha must be a number in [0, 1]. The
    // index must be in [0, 3): both 3 and -1 fail.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        int index;
        double alpha;
        bool stored;
    } alphas[] = {{0, 1.5, false}, {0, -0.1, false}, {0, nan, false}, {0, 0.0, true},
                  {1, 1.0, true},  {3, 0.5, false},  {-1, 0.5, false}};
    for (const auto& c : alphas)
        EXPECT_EQ(layered->StoreLayerAlpha(c.index, c.alpha), c.stored)
            << c.index << " " << c.alpha;
    // A negative mode is refused, while 30 is accepted. The expected list below therefore pairs
    // mode 30 with the alpha 0.0 stored in the table.
    EXPECT_FALSE(layered->StoreLayerBlendMode(0, -1));
    EXPECT_TRUE(layered->StoreLayerBlendMode(0, 30));
    EXPECT_FALSE(layered->StoreLayerBlendMode(3, 1));
    EXPECT_EQ(EntriesOf(*layered), (Entries{{30, 0.0}, {5, 1.0}, {5, 1.0}}));
    // The 99 sentinels show that a failed read leaves its output argument unchanged.
    int mode = 99;
    double alpha = 99;
    EXPECT_FALSE(layered->LayerBlendMode(3, mode));
    EXPECT_FALSE(layered->LayerAlpha(-1, alpha));
    EXPECT_EQ(mode, 99);
    EXPECT_EQ(alpha, 99);
}

TEST_F(LayeredTextureTest, ResizeLayerInfo)
{
    LinkAll();
    // ResizeLayerInfo(-1) fails and keeps the three entries.
    EXPECT_FALSE(layered->ResizeLayerInfo(-1));
    EXPECT_EQ(layered->LayerEntryCount(), 3);
    // After the unlink only two entries remain. Growing back to 3 yields {0, 0.0} instead of the
    // {5, 1.0} that textures[2] had.
    ASSERT_TRUE(layered->RootProperty().UnlinkSourceObject(textures[2]));
    // Room freed by the removal holds no old values once the entries grow again.
    ASSERT_TRUE(layered->ResizeLayerInfo(3));
    EXPECT_EQ(EntriesOf(*layered), (Entries{{5, 1.0}, {5, 1.0}, {0, 0.0}}));
    // Zero is a valid size and empties the entries.
    EXPECT_TRUE(layered->ResizeLayerInfo(0));
    EXPECT_EQ(layered->LayerEntryCount(), 0);
}

TEST_F(LayeredTextureTest, SameAsComparesLayersAndModesNotAlphas)
{
    // The second texture shares the name "layered", so the outcome of SameAs does not depend on
    // names.
    FbxLayeredTexture* other = FbxLayeredTexture::MakeInManager(manager, "layered");
    LinkAll();
    for (FbxFileTexture* texture : textures)
        other->RootProperty().LinkSourceObject(texture, 0);
    // An alpha of 0.25 against 1.0 still compares equal. Mode 2 against 5 makes the two differ,
    // and restoring mode 5 makes them equal again, checked from the other side.
    other->StoreLayerAlpha(1, 0.25);
    EXPECT_TRUE(layered->SameAs(*other));
    other->StoreLayerBlendMode(1, 2);
    EXPECT_FALSE(layered->SameAs(*other));
    other->StoreLayerBlendMode(1, 5);
    ASSERT_TRUE(other->SameAs(*layered));

    // Textures that look alike are still other layers.
    FbxLayeredTexture* lookalike = FbxLayeredTexture::MakeInManager(manager, "layered");
    // These are new FbxFileTexture objects with the same names. SameAs still fails, so layers are
    // matched by object, not by name.
    for (const char* name : {"a", "b", "c"})
        lookalike->RootProperty().LinkSourceObject(FbxFileTexture::MakeInManager(manager, name), 0);
    EXPECT_FALSE(layered->SameAs(*lookalike));
    // A layer without entry never matches.
    ASSERT_TRUE(other->ResizeLayerInfo(2));
    EXPECT_FALSE(layered->SameAs(*other));
}

TEST_F(LayeredTextureTest, CopyTakesEntriesNotLayers)
{
    LinkAll();
    layered->StoreLayerBlendMode(2, 9);
    // StoreAlpha sets the layered texture's own alpha, separate from the per-layer alphas.
    // CopyFrom carries both over, along with the modes such as 9.
    layered->StoreAlpha(0.5);
    FbxLayeredTexture* copy = FbxLayeredTexture::MakeInManager(manager, "copy");
    copy->CopyFrom(*layered);
    EXPECT_EQ(EntriesOf(*copy), EntriesOf(*layered));
    EXPECT_EQ(copy->AlphaValue(), 0.5);
    // The copy has no texture sources, although it has three entries. Entries and alpha are
    // copied, the links are not.
    EXPECT_EQ(TextureSourceCount(copy), 0);
}
