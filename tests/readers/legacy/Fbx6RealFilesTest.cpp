// Every 6.x file of the shared fixture set imports with the counts listed beside the files, read
// from a copy in a scratch folder. The listing counts what the file holds; the 6.x read moves two
// kinds of model out of the node tree, and the expectations take that in:
//   - the seven "Producer ..." cameras become the scene's camera settings (7 nodes and cameras);
//   - the "Camera Switcher" model becomes the settings' camera switcher (1 node).
#include "animation/FbxAnimStack.h"
#include "fileio/FbxIOSettings.h"
#include "fileio/FbxImporter.h"
#include "foundation/ScratchFolder.h"
#include "geometry/FbxBlendShape.h"
#include "geometry/FbxFileTexture.h"
#include "geometry/FbxMesh.h"
#include "geometry/FbxNurbsSurface.h"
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

std::vector<ExpectedRow> SixFiles()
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
        if (row["version"] == "6100")
            rows.push_back(row);
    }
    return rows;
}

int Number(ExpectedRow& row, const char* column)
{
    return std::atoi(row[column].c_str());
}

bool FileMentions(const std::string& path, const std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str().find(text) != std::string::npos;
}

template <class T> int CountOf(FbxScene& scene)
{
    KitArray<T*> members;
    scene.CollectMembers(members);
    return members.Count();
}

} // namespace

TEST(Fbx6RealFiles, EverySixFileImportsWithItsListedContent)
{
    std::vector<ExpectedRow> rows = SixFiles();
    ASSERT_GE(rows.size(), 6u);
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
        ASSERT_TRUE(importer->RunImport(scene)) << importer->Status().MessageText();

        const int producerCameras =
            FileMentions(path, "Model: \"Model::Producer Perspective\"") ? 7 : 0;
        const int switchers = FileMentions(path, "Model: \"Model::Camera Switcher\"") ? 1 : 0;
        EXPECT_EQ(1 + scene->RootNodeOf()->CountChildren(true),
                  Number(row, "nodes") - producerCameras - switchers);
        EXPECT_EQ(CountOf<FbxCamera>(*scene), Number(row, "cameras") - producerCameras);
        EXPECT_EQ(CountOf<FbxMesh>(*scene), Number(row, "meshes"));
        EXPECT_EQ(CountOf<FbxSurfaceMaterial>(*scene), Number(row, "materials"));
        EXPECT_EQ(CountOf<FbxLight>(*scene), Number(row, "lights"));
        EXPECT_EQ(CountOf<FbxSkin>(*scene), Number(row, "skins"));
        EXPECT_EQ(CountOf<FbxBlendShape>(*scene), Number(row, "blend_shapes"));
        EXPECT_EQ(CountOf<FbxFileTexture>(*scene), Number(row, "textures"));
        EXPECT_EQ(CountOf<FbxAnimStack>(*scene), Number(row, "anim_stacks"));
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
