#include "ModelFile.h"

#include "converter/ConversionDriver.h"
#include "converter/FbxImporterException.h"
#include "foundation/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace
{

struct Fixture
{
    std::string file;
    bool readable;
    int64_t triangles;
};

// Every row of the fixture listing (file versions 5.x to 7.x).
std::vector<Fixture> ListedFixtures()
{
    std::ifstream listing(std::string(KESTROVA_FIXTURES) + "/EXPECTED.tsv");
    std::vector<Fixture> fixtures;
    std::string line;
    std::getline(listing, line);
    while (std::getline(listing, line))
    {
        std::vector<std::string> fields;
        std::istringstream row(line);
        for (std::string field; std::getline(row, field, '\t');)
            fields.push_back(field);
        if (fields.size() < 11)
            continue;
        const int version = std::atoi(fields[1].c_str());
        if (version >= 5000 && version < 8000)
            fixtures.push_back({fields[0], fields[4] == "ok", std::atoll(fields[10].c_str())});
    }
    return fixtures;
}

// Where the converted models hold other triangles than the listing counts in meshes: the
// scene pass turns a NURBS surface into a mesh, which the listing does not count.
int64_t ConvertedTriangles(const Fixture& fixture)
{
    if (fixture.file == "nurbs_surface_plane_7500_binary.fbx" ||
        fixture.file == "nurbs_surface_plane_6100_ascii.fbx")
        return 192;
    return fixture.triangles;
}

} // namespace

TEST(FixtureConversion, EveryListedFileConverts)
{
    const std::vector<Fixture> fixtures = ListedFixtures();
    ASSERT_GT(fixtures.size(), 25u);
    for (const Fixture& fixture : fixtures)
    {
        SCOPED_TRACE(fixture.file);
        // The import extracts embedded media beside its input: convert a copy.
        ScratchFolder folder;
        const std::string input = folder / fixture.file;
        fs::copy_file(std::string(KESTROVA_FIXTURES) + "/" + fixture.file, input);
        ConversionOptions options;
        options.inputName = input;
        options.outputName = folder / "scene.xml";
        if (!fixture.readable)
        {
            try
            {
                RunConversion(options);
                ADD_FAILURE() << "converted";
            }
            catch (const FbxImporterException& error)
            {
                // The importer's reason follows the name.
                const std::string named = "Failed to open input file " + input + ": ";
                EXPECT_EQ(error.Message().rfind(named, 0), 0u) << error.Message();
                EXPECT_GT(error.Message().size(), named.size());
            }
            continue;
        }
        ASSERT_NO_THROW(RunConversion(options));
        EXPECT_TRUE(fs::is_regular_file(folder / "scene.xml"));
        int64_t triangles = 0;
        if (fs::exists(folder / "scene_Data/Models"))
            for (const auto& model : fs::directory_iterator(folder / "scene_Data/Models"))
                triangles += converter_test::TriangleCountOf(model.path());
        EXPECT_EQ(triangles, ConvertedTriangles(fixture));
    }
}
