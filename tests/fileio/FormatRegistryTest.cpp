/*
 * Checks the format registry of the fixture's manager. It covers the fifteen built-in reader and
 * writer entries with fixed ids, and look-ups by extension, by description and by path, which
 * ignore case and fall back to the native id. It also covers registering extra formats through
 * info callbacks. Such a callback answers item 0 with a null-terminated list of extensions, item 1
 * with a parallel list of descriptions, and kNativeFlagItem with a per-index flag. The options
 * function given at registration runs later, when FbxIOSettings are made in the same manager.
 */
#include "FileIoManagerFixture.h"

#include "fileio/FormatRegistry.h"

using namespace kit;

namespace
{

class FormatRegistryTest : public FileIoManagerTest
{
protected:
    // Of maps the manager to its registry; the first test expects the same pointer back on every
    // call.
    FormatRegistry& Registry() { return *FormatRegistry::Of(manager); }
};

// The index in this array is the id: readers and writers both list these extensions in this order.
const char* const kReaderExtensions[] = {"fbx", "dxf", "obj", "3ds", "dae", "abc", "bvh", "htr",
                                         "trc", "asf", "amc", "c3d", "aoa", "mcd", "zip"};

// Describes two formats in one registration; only index 1 answers the native flag, so of the two
// new ids only the second (16) is native.
const void* PairInfo(int item, int index)
{
    static const char* const extensions[] = {"XYZ", "xyz2", nullptr};
    static const char* const descriptions[] = {"Xyz one (*.xyz)", "Xyz two (*.xyz2)", nullptr};
    static const uint8_t native = 1;
    if (item == 0)
        return extensions;
    if (item == 1)
        return descriptions;
    if (item == FormatRegistry::kNativeFlagItem && index == 1)
        return &native;
    return nullptr;
}

// Both lists hold only their terminator, so registering it adds no entry: firstId becomes -1 and
// count 0.
const void* EmptyInfo(int item, int)
{
    static const char* const none[] = {nullptr};
    return item == 0 || item == 1 ? none : nullptr;
}

// "OBJ" matches the built-in "obj" case-insensitively, which is what lets a replacing registration
// take over id 2.
const void* ObjInfo(int item, int)
{
    static const char* const extensions[] = {"OBJ", nullptr};
    static const char* const descriptions[] = {"Replacement OBJ (*.obj)", nullptr};
    return item == 0 ? extensions : item == 1 ? descriptions : nullptr;
}

// Counts calls of CountOptions; the last test resets it just before making the settings.
int gOptionCalls = 0;
void CountOptions(FbxIOSettings*)
{
    ++gOptionCalls;
}

} // namespace

TEST_F(FormatRegistryTest, BuiltInReadersAndWritersKeepTheirIds)
{
    FormatRegistry& registry = Registry();
    const FormatList& readers = registry.Readers();
    const FormatList& writers = registry.Writers();
    EXPECT_EQ(FormatRegistry::Of(manager), &registry);
    ASSERT_EQ(readers.Count(), 15);
    for (int id = 0; id < 15; ++id)
    {
        EXPECT_STREQ(readers.Extension(id), kReaderExtensions[id]);
        EXPECT_STREQ(writers.Extension(id), kReaderExtensions[id]);
        EXPECT_TRUE(readers.IsBuiltIn(id));
        EXPECT_TRUE(writers.IsBuiltIn(id));
        EXPECT_EQ(readers.IsNative(id), id == 0);
        EXPECT_EQ(writers.IsNative(id), id == 0);
    }
    EXPECT_EQ(writers.Count(), 15);
    EXPECT_EQ(readers.NativeId(), 0);
    EXPECT_EQ(writers.NativeId(), 0);
    EXPECT_STREQ(readers.Description(0), "FBX (*.fbx)");
    EXPECT_STREQ(readers.Description(14), "(*.zip)");
    // Ids outside 0..14 give null or false.
    EXPECT_EQ(readers.Extension(15), nullptr);
    EXPECT_EQ(readers.Description(-1), nullptr);
    EXPECT_FALSE(readers.IsNative(15));
    EXPECT_EQ(readers.IdByExtension("DAE"), 4);
    EXPECT_EQ(readers.IdByDescription("fbx (*.FBX)"), 0);
    EXPECT_EQ(writers.IdByExtension("zip"), 14);
    // Only FBX leads to a reader of the kit.
    EXPECT_EQ(registry.MakeReader(manager, nullptr, 2), nullptr);
    // Ids 15 and -1 are outside the table, so they give null like the non-FBX id 2.
    EXPECT_EQ(registry.MakeReader(manager, nullptr, 15), nullptr);
    EXPECT_EQ(registry.MakeReader(manager, nullptr, -1), nullptr);
}

TEST_F(FormatRegistryTest, PathsFindReadersByExtension)
{
    struct Case
    {
        const char* path;
        bool found;
        int id;
    };
    // The extension is taken after the last dot, so "dir.v2/scene.obj" gives obj (2) and
    // "archive.tar.zip" gives zip (14). A path with no dot leaves id at 99, while an unknown or
    // empty extension sets it to -1.
    const Case cases[] = {
        {"Scene.FBX", true, 0},       {"dir.v2/scene.obj", true, 2}, {"Scene.xyz", false, -1},
        {"Scene", false, 99},         {"archive.tar.zip", true, 14}, {"trailing.", false, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        int id = 99;
        EXPECT_EQ(Registry().Readers().IdForPath(c.path, id), c.found);
        EXPECT_EQ(id, c.id);
        id = 99;
        // Writers share the readers' extensions and ids, so only the found result is rechecked.
        EXPECT_EQ(Registry().Writers().IdForPath(c.path, id), c.found);
    }
    int id = 99;
    // A null path gives false and leaves id untouched.
    EXPECT_FALSE(Registry().Readers().IdForPath(nullptr, id));
    EXPECT_EQ(id, 99);
    // A missing or unknown extension falls back to the native format.
    EXPECT_EQ(Registry().Readers().IdForFile("scene.dat"), 0);
    EXPECT_EQ(Registry().Readers().IdForFile("scene"), 0);
    EXPECT_EQ(Registry().Readers().IdForFile("scene.3DS"), 3);
}

TEST_F(FormatRegistryTest, AddingFormatsAppendsOrReplaces)
{
    FormatRegistry& registry = Registry();
    const FormatList& readers = registry.Readers();
    int firstId = 0;
    int count = 0;
    // The built-ins fill ids 0..14, so the first new id is 15 and the two extensions take 15 and
    // 16.
    registry.AddReaderFormat(nullptr, &PairInfo, firstId, count, &CountOptions, false);
    EXPECT_EQ(firstId, 15);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(readers.IdByExtension("xyz2"), 16);
    EXPECT_TRUE(readers.IsNative(16));
    EXPECT_FALSE(readers.IsNative(15));
    EXPECT_FALSE(readers.IsBuiltIn(15));

    // Without replace a second registration gets new ids, and look-ups keep the first.
    registry.AddReaderFormat(nullptr, &PairInfo, firstId, count, nullptr, false);
    // The repeat appends after 15 and 16; "xyz" still resolves to 15, the earlier of the two equal
    // entries.
    EXPECT_EQ(firstId, 17);
    EXPECT_EQ(readers.IdByExtension("xyz"), 15);
    // With replace the entry keeps its id.
    registry.AddReaderFormat(nullptr, &ObjInfo, firstId, count, nullptr, true);
    // With replace, firstId reports the reused id 2 rather than a new one.
    EXPECT_EQ(firstId, 2);
    EXPECT_EQ(count, 1);
    EXPECT_STREQ(readers.Description(2), "Replacement OBJ (*.obj)");
    EXPECT_FALSE(readers.IsBuiltIn(2));
    // 19 = 15 built-ins + 2 + 2 appended; the replacement added none.
    EXPECT_EQ(readers.Count(), 19);

    registry.AddReaderFormat(nullptr, &EmptyInfo, firstId, count, nullptr, false);
    EXPECT_EQ(firstId, -1);
    EXPECT_EQ(count, 0);
    // A null info callback registers nothing and leaves the count unchanged.
    registry.AddReaderFormat(nullptr, nullptr, firstId, count, nullptr, false);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(readers.Count(), 19);

    // Option functions run in id order, entries without one skipped: the built-in FBX entry
    // adds the "Fbx" group, the two "xyz" entries count.
    gOptionCalls = 0;
    FbxIOSettings* settings = FbxIOSettings::MakeInManager(manager, "options");
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(gOptionCalls, 2);
    EXPECT_TRUE(settings->LookupOption("Import|AdvOptGrp|FileFormat|Fbx").Exists());
}
