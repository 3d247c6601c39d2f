/*
 * Checks how ResourceCache finds and loads Technique resources from files. The fixture registers
 * the Technique factory, gives each test its own temporary directory named after the test, and
 * writes files there with Write, which also creates the parent directories. The tests cover the
 * order in which resource directories are searched, the optional working-directory search, names
 * that would leave a resource directory, empty, broken, special or oversized files, resources
 * added by hand, and the full set of technique names expected under the program's Data directory.
 */
#include "engine/ResourceCache.h"
#include "engine/Context.h"
#include "engine/FileSystem.h"
#include "engine/Technique.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

using namespace Urho3D;

namespace
{

class ResourceCacheTest : public ::testing::Test
{
protected:
    // remove_all before create_directories clears files left by an earlier run that stopped before
    // TearDown.
    void SetUp() override
    {
        context_->RegisterFactory<Technique>();
        // Using the test's name keeps each test's files apart from the others'.
        root_ = std::filesystem::temp_directory_path() /
                ("kestrova_cache_" +
                 std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    // Returns the full path so the caller can hand it to AddResourceDir or resize the file.
    std::string Write(const std::string& relative, const std::string& text)
    {
        const std::filesystem::path path = root_ / relative;
        std::filesystem::create_directories(path.parent_path());
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is returned.
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    SharedPtr<Context> context_{new Context()};
    std::filesystem::path root_;
};

// b is added first and a is then placed at index 0, so a is searched first and its T.xml is the
// one that loads.
TEST_F(ResourceCacheTest, DirectoriesAreSearchedInPriorityOrder)
{
    Write("a/Techniques/T.xml", "<technique from=\"a\" />");
    Write("b/Techniques/T.xml", "<technique from=\"b\" />");
    Write("b/Techniques/OnlyB.xml", "<technique />");
    ResourceCache cache(context_);
    EXPECT_FALSE(cache.AddResourceDir((root_ / "missing").string()));
    EXPECT_FALSE(cache.AddResourceDir(Write("file.txt", "x"))) << "a file is no directory";
    ASSERT_TRUE(cache.AddResourceDir((root_ / "b").string()));
    ASSERT_TRUE(cache.AddResourceDir((root_ / "a").string(), 0));
    ASSERT_EQ(cache.GetResourceDirs().size(), 2u);
    EXPECT_EQ(cache.GetResourceDirs()[0], (root_ / "a").string() + "/");

    Technique* first = cache.GetResource<Technique>("Techniques/T.xml");
    ASSERT_NE(first, nullptr);
    // The resource's name is the relative name that was asked for, not the full path.
    EXPECT_EQ(first->GetName(), "Techniques/T.xml");
    EXPECT_EQ(cache.GetResource<Technique>("Techniques/T.xml"), first) << "one object per name";
    // A name with a backslash finds the same file as one with a slash.
    EXPECT_NE(cache.GetResource<Technique>("Techniques\\OnlyB.xml"), nullptr);
    EXPECT_EQ(cache.GetResource<Technique>("Techniques/Missing.xml"), nullptr);

    // After the directories, a name is tried relative to the working directory, but only
    // while that search is on; what was found there is not handed out while it is off.
    const std::filesystem::path before = std::filesystem::current_path();
    // The working directory belongs to the whole process, so the test restores it at the end.
    std::filesystem::current_path(root_);
    EXPECT_FALSE(cache.GetSearchWorkingDirectory());
    EXPECT_EQ(cache.GetResource<Technique>("b/Techniques/T.xml"), nullptr);
    cache.SetSearchWorkingDirectory(true);
    EXPECT_NE(cache.GetResource<Technique>("b/Techniques/T.xml"), nullptr);
    cache.SetSearchWorkingDirectory(false);
    // Turning the search off again hides the object already loaded from the working directory.
    EXPECT_EQ(cache.GetResource<Technique>("b/Techniques/T.xml"), nullptr);
    // A name found in a resource directory is still handed out.
    EXPECT_NE(cache.GetResource<Technique>("Techniques/T.xml"), nullptr);
    std::filesystem::current_path(before);
}

// Each refused name yields null: an empty or unparsable file, a directory named like a file, and
// names that climb out of the resource directory, are empty or are absolute.
TEST_F(ResourceCacheTest, BadFilesAndEscapingNamesAreRefused)
{
    Write("data/Techniques/Empty.xml", "");
    Write("data/Techniques/Broken.xml", "<technique");
    Write("data/Techniques/Dir.xml/inner.xml", "<technique />");
    Write("secret.xml", "<technique />");
    ResourceCache cache(context_);
    ASSERT_TRUE(cache.AddResourceDir((root_ / "data").string()));
    const char* refused[] = {"Techniques/Empty.xml",
                             "Techniques/Broken.xml",
                             "Techniques/Dir.xml",
                             "../secret.xml",
                             "Techniques/../../secret.xml",
                             "..\\secret.xml",
                             "",
                             "/etc/hostname"};
    for (const char* name : refused)
        EXPECT_EQ(cache.GetResource<Technique>(name), nullptr) << name;
    // A type hash with no registered factory yields null, even for a file that holds valid XML.
    EXPECT_EQ(cache.GetResource(StringHash("Unregistered"), "Techniques/Dir.xml/inner.xml"),
              nullptr)
        << "a type without factory";
}

TEST_F(ResourceCacheTest, ResourcesAddedByHandComeBeforeFiles)
{
    Write("data/Techniques/T.xml", "<technique />");
    ResourceCache cache(context_);
    ASSERT_TRUE(cache.AddResourceDir((root_ / "data").string()));
    Technique* loaded = cache.GetResource<Technique>("Techniques/T.xml");
    ASSERT_NE(loaded, nullptr);

    SharedPtr<Technique> made(new Technique(context_));
    made->SetName("Techniques\\T.xml");
    // The manual resource's backslash name matches the slash name of the loaded resource and takes
    // its place.
    ASSERT_TRUE(cache.AddManualResource(made));
    EXPECT_EQ(cache.GetResource<Technique>("Techniques/T.xml"), made) << "replaces the loaded one";
    SharedPtr<Technique> unwritten(new Technique(context_));
    unwritten->SetName("Techniques/NotOnDisk.xml");
    // A manual resource needs no file on disk.
    ASSERT_TRUE(cache.AddManualResource(unwritten));
    EXPECT_EQ(cache.GetResource<Technique>("Techniques/NotOnDisk.xml"), unwritten);

    EXPECT_FALSE(cache.AddManualResource(nullptr));
    // Empty, climbing and absolute names are refused here, just as they are for file lookups.
    for (const char* name : {"", "../T.xml", "/T.xml"})
    {
        SharedPtr<Technique> badlyNamed(new Technique(context_));
        badlyNamed->SetName(name);
        EXPECT_FALSE(cache.AddManualResource(badlyNamed)) << name;
    }
}

TEST_F(ResourceCacheTest, FilesOverTheSizeBoundAreRefused)
{
    // Valid XML at the start, the rest a hole: one at the bound loads, one byte more does not,
    // in a resource directory and in the working directory alike. A FIFO is refused without
    // waiting for a writer.
    const uint64_t bound = ResourceCache::MAX_RESOURCE_FILE_SIZE;
    // resize_file pads the file with zero bytes after the XML, and a file of exactly the bound
    // size must still load.
    std::filesystem::resize_file(Write("data/Techniques/AtBound.xml", "<technique />"), bound);
    std::filesystem::resize_file(Write("data/Techniques/Over.xml", "<technique />"), bound + 1);
    std::filesystem::resize_file(Write("Over.xml", "<technique />"), bound + 1);
    // mkfifo creates a named pipe; opening it to read would block with no writer, so the cache has
    // to refuse it without waiting.
    ASSERT_EQ(mkfifo((root_ / "data/Techniques/Fifo.xml").c_str(), 0600), 0);
    ResourceCache cache(context_);
    ASSERT_TRUE(cache.AddResourceDir((root_ / "data").string()));
    EXPECT_NE(cache.GetResource<Technique>("Techniques/AtBound.xml"), nullptr);
    EXPECT_EQ(cache.GetResource<Technique>("Techniques/Over.xml"), nullptr);
    EXPECT_EQ(cache.GetResource<Technique>("Techniques/Fifo.xml"), nullptr);
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(root_);
    cache.SetSearchWorkingDirectory(true);
    // The size bound applies to the working-directory search as well.
    EXPECT_EQ(cache.GetResource<Technique>("Over.xml"), nullptr);
    std::filesystem::current_path(before);
}

// Builds every technique name the converter can produce and expects each one to load from Data
// beside the test program.
TEST_F(ResourceCacheTest, EveryConverterTechniqueIsShippedBesideTheProgram)
{
    ResourceCache cache(context_);
    ASSERT_TRUE(cache.AddResourceDir(FileSystem(context_).GetProgramDir() + "Data"));
    // The converter's names: a base, the lighting features in a fixed order (or Unlit), and
    // the blending suffix.
    std::vector<std::string> middles = {"Unlit"};
    // Each of the 16 combinations of the four maps gives one middle part; bits 0 gives the empty
    // middle, which is the plain Diff technique.
    for (int bits = 0; bits < 16; ++bits)
    {
        // Each texture map a material uses adds to a technique name what it adds to the plain
        // diffuse technique's name, in this order: normal map, specular map, emissive map,
        // environment cube.
        static const std::string kBase = "Diff";
        static const char* const kOneMapTechniques[] = {"DiffNormal", "DiffSpec", "DiffEmissive",
                                                        "DiffEnvCube"};
        std::string middle;
        for (int map = 0; map < 4; ++map)
            if (bits & (8 >> map))
                middle += kOneMapTechniques[map] + kBase.size();
        middles.push_back(middle);
    }
    // 2 bases times 17 middles times 3 suffixes gives 102 names, for example
    // Techniques/DiffNormalSpecAlpha.xml.
    for (const char* base : {"Diff", "NoTexture"})
    {
        for (const std::string& middle : middles)
        {
            for (const char* suffix : {"", "Alpha", "OpacityAlpha"})
            {
                const std::string name = "Techniques/" + (base + middle + suffix) + ".xml";
                EXPECT_NE(cache.GetResource<Technique>(name), nullptr) << name;
            }
        }
    }
}

} // namespace
