/*
 * Reads the fixture listing, keeps the rows for file versions 5000 to 7999, and first checks that
 * every .fbx in the fixture folder has a row. It then converts a copy of each listed file. A file
 * marked unreadable must throw an importer exception whose message begins with "Failed to open
 * input file <path>: " and goes on past it. Any other file must convert, write the scene, and give
 * models whose triangle total matches the listing, with a fixed count for the two NURBS files. A
 * second test writes a 6.1 ASCII lamp in memory and runs the program on it, expecting exit code 0
 * and a Light component.
 */
#include "ModelFile.h"
#include "ProgramRunFixture.h"

#include "converter/ConversionDriver.h"
#include "converter/FbxImporterException.h"
#include "foundation/ScratchFolder.h"
#include "support/AsciiFbxWriter.h"
#include "support/FbxDefinitions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace
{

// One listing row: the file name is column 0, "ok" in column 4 marks it readable, and column 10
// holds its triangle count.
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
    // The first line is the header and is skipped.
    std::getline(listing, line);
    while (std::getline(listing, line))
    {
        std::vector<std::string> fields;
        std::istringstream row(line);
        for (std::string field; std::getline(row, field, '\t');)
            fields.push_back(field);
        // Blank or short rows with fewer than 11 tab-separated fields are skipped, because columns
        // 0 to 10 are read.
        if (fields.size() < 11)
            continue;
        // For example, "7500" is kept and "8000" is dropped; a non-numeric field gives 0 and is
        // dropped too.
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
    // Guards against an empty list: a missing listing makes the stream fail and yields no
    // fixtures.
    ASSERT_GT(fixtures.size(), 25u);
    // A file of the folder that the listing leaves out would escape the conversion.
    std::set<std::string> listed;
    for (const Fixture& fixture : fixtures)
        listed.insert(fixture.file);
    for (const auto& entry : fs::directory_iterator(KESTROVA_FIXTURES))
    {
        if (entry.path().extension() == ".fbx")
        {
            // The listing is a set, so this checks only that the file is present.
            EXPECT_EQ(listed.count(entry.path().filename()), 1u) << entry.path();
        }
    }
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
                // A match at position 0 means the message begins with the file name part.
                EXPECT_EQ(error.Message().rfind(named, 0), 0u) << error.Message();
                EXPECT_GT(error.Message().size(), named.size());
            }
            continue;
        }
        ASSERT_NO_THROW(RunConversion(options));
        EXPECT_TRUE(fs::is_regular_file(folder / "scene.xml"));
        int64_t triangles = 0;
        // A scene without meshes may leave no Models folder, and then the total stays 0.
        if (fs::exists(folder / "scene_Data/Models"))
            for (const auto& model : fs::directory_iterator(folder / "scene_Data/Models"))
                triangles += converter_test::TriangleCountOf(model.path());
        EXPECT_EQ(triangles, ConvertedTriangles(fixture));
    }
}

namespace
{

// A 6.1 ASCII scene as an older Blender exporter wrote its default lamp: integer values printed
// bare, and a shadow colour with alpha into the light's three-number "ShadowColor".
std::string OlderExportersLamp()
{
    kit_test::AsciiFbxWriter w("6.1.0");
    w.HeaderExtension(6100);
    kit_test::WriteDefinitions(w, {"Model"});
    w.Begin("Objects");
    w.Begin("Model").String("Model::Lamp").String("Light");
    w.Begin("Version").Int(232).End();
    w.Begin("Properties60");
    const std::vector<std::vector<std::string>> records = {
        {"Visibility", "Visibility", "A+", "1"},
        {"Lcl Translation", "Lcl Translation", "A+", "4.076245", "1.005454", "5.903862"},
        {"Lcl Rotation", "Lcl Rotation", "A+", "-3.055421", "-1.208625", "-6.385281"},
        {"Lcl Scaling", "Lcl Scaling", "A+", "1", "1", "1"},
        {"LightType", "enum", "", "0"},
        {"Color", "Color", "A+", "1", "1", "1"},
        {"Intensity", "Intensity", "A+", "100"},
        {"Cone angle", "Cone angle", "A+", "45"},
        {"CastShadows", "bool", "", "1"},
        {"ShadowColor", "ColorRGBA", "", "0", "0", "0", "1"},
    };
    for (const std::vector<std::string>& record : records)
    {
        w.Begin("Property").String(record[0]).String(record[1]).String(record[2]);
        // Values from index 3 on are written as bare tokens, so integers stay unformatted and
        // ShadowColor carries four numbers instead of three.
        for (size_t i = 3; i < record.size(); ++i)
            w.Token(record[i]);
        w.End();
    }
    w.End();
    w.Begin("TypeFlags").String("Light").End();
    w.End();
    w.End();
    w.Begin("Connections");
    // Links the lamp to the scene root so the converter reaches it as a node.
    w.Begin("Connect").String("OO").String("Model::Lamp").String("Model::Scene").End();
    w.End();
    return w.Text();
}

} // namespace

using FixtureProgramRun = converter_test::ProgramRunFixture;

// Writes the lamp into the fixture's work folder and runs the program with only the input and
// output names.
TEST_F(FixtureProgramRun, AnOlderExportersLampConverts)
{
    work.Write("lamp.fbx", OlderExportersLamp());
    const converter_test::ProgramEnd run = Run({"lamp.fbx", "lamp.xml"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(converter_test::ReadWhole(work / "lamp.xml").find("<component type=\"Light\""),
              std::string::npos);
}
