// Every 5.x file of the shared fixture set imports with the counts listed beside the files, read
// from a copy in a scratch folder. The listing counts what its reference reader makes of a file;
// the 5.x read makes one animation stack per "Take" record of the "Takes" section, so the stack
// counts of two files differ from it:
//   - cube_5000_binary.fbx: its "Takes" section names a current take but holds no "Take";
//   - skin_anim_5000_binary.fbx: one "Take" record; the file's last section repeats its take
//     list ("Take 001" again), which only the pre-read of the take list reads.
#include "animation/FbxAnimStack.h"
#include "fileio/FbxIOSettings.h"
#include "fileio/FbxImporter.h"
#include "foundation/ScratchFolder.h"
#include "geometry/FbxBlendShape.h"
#include "geometry/FbxFileTexture.h"
#include "geometry/FbxMesh.h"
#include "geometry/FbxSkin.h"
#include "geometry/FbxSurfaceMaterial.h"
#include "objects/FbxObjectManager.h"
#include "scene/FbxCamera.h"
#include "scene/FbxLight.h"
#include "scene/FbxNode.h"
#include "scene/FbxScene.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

using namespace kit;
namespace fs = std::filesystem;

namespace
{

const std::string kFixtures = KESTROVA_FIXTURES;

using ExpectedRow = std::map<std::string, std::string>;

std::vector<ExpectedRow> FiveFiles()
{
    std::ifstream in(kFixtures + "/EXPECTED.tsv");
    std::vector<std::string> columns;
    std::vector<ExpectedRow> rows;
    for (std::string line; std::getline(in, line);)
    {
        std::vector<std::string> cells;
        std::stringstream split(line);
        for (std::string cell; std::getline(split, cell, '\t');)
            cells.push_back(cell);
        if (columns.empty())
        {
            columns = cells;
            continue;
        }
        ExpectedRow row;
        for (size_t i = 0; i < cells.size() && i < columns.size(); ++i)
            row[columns[i]] = cells[i];
        const int version = std::atoi(row["version"].c_str());
        if (version >= 5000 && version < 6000)
            rows.push_back(row);
    }
    return rows;
}

int Number(ExpectedRow& row, const char* column)
{
    return std::atoi(row[column].c_str());
}

// The stack counts of the 5.x read where they differ from the listing (see above).
int StacksRead(ExpectedRow& row)
{
    static const std::map<std::string, int> kTakeRecords = {{"cube_5000_binary.fbx", 0},
                                                            {"skin_anim_5000_binary.fbx", 1}};
    const auto found = kTakeRecords.find(row["file"]);
    return found != kTakeRecords.end() ? found->second : Number(row, "anim_stacks");
}

template <class T> int CountOf(FbxScene& scene)
{
    KitArray<T*> members;
    scene.CollectMembers(members);
    return members.Count();
}

} // namespace

TEST(Fbx5RealFiles, EveryFiveFileImportsWithItsListedContent)
{
    std::vector<ExpectedRow> rows = FiveFiles();
    ASSERT_GE(rows.size(), 4u);
    for (ExpectedRow& row : rows)
    {
        const std::string& name = row["file"];
        SCOPED_TRACE(name);
        ScratchFolder folder;
        const std::string path = folder / name;
        fs::copy_file(kFixtures + "/" + name, path);

        FbxObjectManager* manager = FbxObjectManager::MakeManager();
        FbxImporter* importer = FbxImporter::MakeInstance(manager, "");
        importer->AttachIOSettings(FbxIOSettings::MakeInManager(manager, "IOSRoot"), false);
        FbxScene* scene = FbxScene::MakeInManager(manager, "scene");
        ASSERT_TRUE(importer->PrepareFile(path.c_str(), -1, nullptr))
            << importer->Status().MessageText();
        int major = 0, minor = 0, revision = 0;
        importer->FormatVersion(major, minor, revision);
        EXPECT_EQ(major, 5);
        ASSERT_TRUE(importer->RunImport(scene)) << importer->Status().MessageText();

        EXPECT_EQ(1 + scene->RootNodeOf()->CountChildren(true), Number(row, "nodes"));
        EXPECT_EQ(CountOf<FbxAnimStack>(*scene), StacksRead(row));
        EXPECT_EQ(CountOf<FbxCamera>(*scene), Number(row, "cameras"));
        EXPECT_EQ(CountOf<FbxMesh>(*scene), Number(row, "meshes"));
        EXPECT_EQ(CountOf<FbxSurfaceMaterial>(*scene), Number(row, "materials"));
        EXPECT_EQ(CountOf<FbxLight>(*scene), Number(row, "lights"));
        EXPECT_EQ(CountOf<FbxSkin>(*scene), Number(row, "skins"));
        EXPECT_EQ(CountOf<FbxBlendShape>(*scene), Number(row, "blend_shapes"));
        EXPECT_EQ(CountOf<FbxFileTexture>(*scene), Number(row, "textures"));
        // The listing counts triangles as a triangulation gives them: corners - 2 x polygons.
        KitArray<FbxMesh*> meshes;
        scene->CollectMembers(meshes);
        int vertices = 0, triangles = 0;
        for (FbxMesh* mesh : meshes)
        {
            vertices += mesh->ControlPointCount();
            triangles += mesh->CornerCount() - 2 * mesh->PolygonCount();
        }
        EXPECT_EQ(vertices, Number(row, "vertices"));
        EXPECT_EQ(triangles, Number(row, "triangles"));
        manager->DisposeManager();
    }
}
