#include "ConverterFixture.h"
#include "ModelFile.h"

#include "converter/FbxImporterException.h"
#include "geometry/FbxFileTexture.h"
#include "geometry/FbxSurfaceLambert.h"
#include "geometry/FbxSurfacePhong.h"
#include "geometry/NodeMaterials.h"
#include "objects/DataTypeRegistry.h"

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

using namespace kit;
using namespace Urho3D;
using converter_test::ConverterTest;
using converter_test::TriangleCountOf;

namespace
{

constexpr int32_t kNormalsAndUVs = 0x0B;

} // namespace

class ModelManagerTest : public ConverterTest
{
protected:
    FbxMesh* TwoTriangles()
    {
        return MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}, {1, 3, 2}});
    }
    static ModelKey Key(const AffineMatrix& transform = AffineMatrix(), int32_t mask = 1)
    {
        return ModelKey{transform, mask};
    }
    static AffineMatrix Moved(double x) { return AffineMatrix({x, 0, 0}, {}, {1, 1, 1}); }
    // A unit square of two triangles from x on: one of many small meshes.
    FbxMesh* SquareAt(double x)
    {
        return MakeMesh({{x, 0, 0}, {x + 1, 0, 0}, {x, 1, 0}, {x + 1, 1, 0}},
                        {{0, 1, 2}, {1, 3, 2}});
    }
    // A strip of quads (two triangles each) from x on: a large mesh takes far longer to build than to write.
    FbxMesh* StripAt(double x, int quads)
    {
        FbxMesh* mesh = FbxMesh::MakeInContainer(scene, "strip");
        for (int i = 0; i <= quads; ++i)
        {
            mesh->StoreControlPoint({x + i, 0, 0}, 2 * i);
            mesh->StoreControlPoint({x + i, 1, 0}, 2 * i + 1);
        }
        for (int i = 0; i < quads; ++i)
            for (const auto& triangle : {std::array{2 * i, 2 * i + 2, 2 * i + 1},
                                         std::array{2 * i + 2, 2 * i + 3, 2 * i + 1}})
            {
                mesh->StartPolygon(-1, -1, -1, false);
                for (const int corner : triangle)
                    mesh->AppendPolygonCorner(corner, -1);
            }
        return mesh;
    }
    static int FilesIn(const std::filesystem::path& directory)
    {
        int files = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(directory))
            ++files;
        return files;
    }
};

TEST_F(ModelManagerTest, NodesShowingAMeshAlikeShareItsModel)
{
    FbxMesh* mesh = TwoTriangles();
    const SharedPtr<Model> first = Models().GetModel("Box", mesh, Key(Moved(1.0)));
    EXPECT_EQ(first->GetName(), "scene_Data/Models/Box.mdl");
    // Equal within 1e-6: shared, whatever the second node is called.
    EXPECT_EQ(Models().GetModel("Other", mesh, Key(Moved(1.0 + 5e-7))), first);
    // 0.001 apart: a second model, counted up in its name.
    const SharedPtr<Model> moved = Models().GetModel("Box", mesh, Key(Moved(1.001)));
    EXPECT_NE(moved, first);
    EXPECT_EQ(moved->GetName(), "scene_Data/Models/Box_1.mdl");
    // Another element mask, or another mesh: another model.
    EXPECT_NE(Models().GetModel("Box", mesh, Key(Moved(1.0), 0x8B)), first);
    EXPECT_NE(Models().GetModel("Box", TwoTriangles(), Key(Moved(1.0))), first);
    EXPECT_EQ(Models().GetModel("Box", nullptr, Key()), nullptr);

    Models().SaveModels();
    EXPECT_EQ(FilesIn(folder / "scene_Data/Models"), 4);
}

TEST_F(ModelManagerTest, NamesAreSanitised)
{
    EXPECT_EQ(Models().GetModel("a/b:c.d", TwoTriangles(), Key())->GetName(),
              "scene_Data/Models/a_b_c_d.mdl");
}

TEST_F(ModelManagerTest, PolygonMaterialRunsBecomeGeometries)
{
    FbxMesh* mesh = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 1, 2}, {0, 1, 2}});
    LayerElement* materials = mesh->AddMaterialElement();
    materials->SetMappingMode(LayerMappingMode::ByPolygon);
    materials->SetReferenceMode(LayerReferenceMode::IndexToDirect);
    const int32_t indices[] = {0, 0, 1};
    materials->IndexArray()->AssignValues(indices, 3, TypeCode::Integer);

    const SharedPtr<Model> model = Models().GetModel("Box", mesh, Key());
    ASSERT_EQ(model->GetNumGeometries(), 2u);
    EXPECT_EQ(model->GetGeometry(0, 0)->GetIndexStart(), 0u);
    EXPECT_EQ(model->GetGeometry(0, 0)->GetIndexCount(), 6u);
    EXPECT_EQ(model->GetGeometry(1, 0)->GetIndexStart(), 6u);
    EXPECT_EQ(model->GetGeometry(1, 0)->GetIndexCount(), 3u);
    EXPECT_EQ(Models().GeometryMaterials(mesh, Key()), (Vector<int32_t>{0, 1}));
    EXPECT_TRUE(Models().GeometryMaterials(mesh, Key(Moved(2.0))).empty());
}

TEST_F(ModelManagerTest, MaterialRunsBeyondThePolygonsDrawNothing)
{
    // Four polygon materials for three polygons: the second run reaches past the indices.
    FbxMesh* mesh = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 1, 2}, {0, 1, 2}});
    LayerElement* materials = mesh->AddMaterialElement();
    materials->SetMappingMode(LayerMappingMode::ByPolygon);
    materials->SetReferenceMode(LayerReferenceMode::IndexToDirect);
    const int32_t indices[] = {0, 0, 1, 1};
    materials->IndexArray()->AssignValues(indices, 4, TypeCode::Integer);

    const SharedPtr<Model> model = Models().GetModel("Box", mesh, Key());
    ASSERT_EQ(model->GetNumGeometries(), 2u);
    EXPECT_EQ(model->GetGeometry(0, 0)->GetIndexCount(), 6u);
    EXPECT_EQ(model->GetGeometry(1, 0)->GetIndexStart(), 0u);
    EXPECT_EQ(model->GetGeometry(1, 0)->GetIndexCount(), 0u);

    Models().SaveModels();
    EXPECT_EQ(model->GetGeometry(0, 0)->GetIndexCount(), 6u);
    EXPECT_EQ(model->GetGeometry(0, 0)->GetVertexCount(), 3u);
    EXPECT_EQ(model->GetGeometry(1, 0)->GetIndexCount(), 0u);
}

TEST_F(ModelManagerTest, MaterialsDecideTheVertexElements)
{
    // Normals and UVs with or without a material: a model may get its material in the engine.
    FbxNode* bare = AddNode("bare");
    EXPECT_EQ(ModelManager::ElementMask(bare), kNormalsAndUVs);

    FbxNode* lambert = AddNode("lambert");
    NodeMaterials::ConnectMaterial(lambert, FbxSurfaceLambert::MakeInContainer(scene, "m"));
    EXPECT_EQ(ModelManager::ElementMask(lambert), kNormalsAndUVs);

    FbxNode* mapped = AddNode("mapped");
    FbxSurfacePhong* plain = FbxSurfacePhong::MakeInContainer(scene, "plain");
    FbxSurfacePhong* bumpy = FbxSurfacePhong::MakeInContainer(scene, "bumpy");
    bumpy->LookupProperty("NormalMap", true)
        .LinkSourceObject(FbxFileTexture::MakeInContainer(scene, "normals"), 0);
    NodeMaterials::ConnectMaterial(mapped, plain);
    EXPECT_EQ(ModelManager::ElementMask(mapped), kNormalsAndUVs);
    NodeMaterials::ConnectMaterial(mapped, bumpy);
    EXPECT_EQ(ModelManager::ElementMask(mapped), 0x8B);

    // A material of another shading model shows the normal map it holds by name; a Lambert
    // material shows none.
    FbxNode* lambertMapped = AddNode("lambertMapped");
    FbxSurfaceLambert* flat = FbxSurfaceLambert::MakeInContainer(scene, "flat");
    flat->NormalMap().LinkSourceObject(FbxFileTexture::MakeInContainer(scene, "flatNormals"), 0);
    NodeMaterials::ConnectMaterial(lambertMapped, flat);
    EXPECT_EQ(ModelManager::ElementMask(lambertMapped), kNormalsAndUVs);
    FbxNode* otherMapped = AddNode("otherMapped");
    FbxSurfaceMaterial* other = FbxSurfaceMaterial::MakeInContainer(scene, "other");
    PropertyRef::CreateOnObject(other, DataTypeOf(StandardDataType::Vector), "NormalMap", "", false)
        .LinkSourceObject(FbxFileTexture::MakeInContainer(scene, "otherNormals"), 0);
    NodeMaterials::ConnectMaterial(otherMapped, other);
    EXPECT_EQ(ModelManager::ElementMask(otherMapped), 0x8B);
}

TEST_F(ModelManagerTest, NothingIsWrittenWithoutModels)
{
    Models().SaveModels();
    EXPECT_FALSE(std::filesystem::exists(folder / "scene_Data"));
}

TEST_F(ModelManagerTest, ADottedResourceDirectoryKeepsItsName)
{
    ModelManager manager(Globals().context, folder.Path(), "level.final_Data");
    FbxMesh* mesh = TwoTriangles();
    manager.GetModel("Box", mesh, Key());
    EXPECT_EQ(manager.GetModel("Box", mesh, Key(Moved(3.0)))->GetName(),
              "level.final_Data/Models/Box_1.mdl");
    manager.SaveModels();
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "level.final_Data/Models/Box.mdl"));
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "level.final_Data/Models/Box_1.mdl"));
}

TEST_F(ModelManagerTest, SavedModelHoldsTheMeshData)
{
    Models().GetModel("Box", TwoTriangles(), Key());
    Models().SaveModels();
    std::ifstream file(folder / "scene_Data/Models/Box.mdl", std::ios::binary);
    char head[12] = {};
    file.read(head, sizeof head);
    EXPECT_EQ(std::string(head, 4), "UMD2");
    uint32_t buffers, vertices;
    std::memcpy(&buffers, head + 4, 4);
    std::memcpy(&vertices, head + 8, 4);
    EXPECT_EQ(buffers, 1u);
    EXPECT_EQ(vertices, 4u);
}

// Small meshes' merge tables are small blocks: saving many of them at once on several threads
// once raced on the single-threaded block pool and crashed.
TEST_F(ModelManagerTest, ManySmallModelsSaveOnSeveralThreads)
{
    constexpr int kModels = 400;
    for (int m = 0; m < kModels; ++m)
        Models().GetModel("Box", SquareAt(m), Key());
    Models().SaveModels();
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder / "scene_Data/Models"))
    {
        std::ifstream file(entry.path(), std::ios::binary);
        char head[12] = {};
        file.read(head, sizeof head);
        uint32_t vertices = 0;
        std::memcpy(&vertices, head + 8, 4);
        EXPECT_EQ(vertices, 4u) << entry.path();
        ++files;
    }
    EXPECT_EQ(files, kModels);
}

// Runs of large meshes, which the builders fall behind on, between runs of small ones, which
// they keep ahead of: every model is built once and written whole, whichever thread built it.
TEST_F(ModelManagerTest, LargeAndSmallModelsAreAllWrittenWhole)
{
    constexpr int kMeshes = 120;
    const auto quadsOf = [](int m) { return (m / 10) % 2 ? 4000 : 1; };
    for (int m = 0; m < kMeshes; ++m)
        Models().GetModel("Strip", StripAt(m, quadsOf(m)), Key());
    Models().SaveModels();
    EXPECT_EQ(FilesIn(folder / "scene_Data/Models"), kMeshes);
    for (int m = 0; m < kMeshes; ++m)
    {
        const std::string name = "Strip" + (m ? "_" + std::to_string(m) : "") + ".mdl";
        EXPECT_EQ(TriangleCountOf(folder / ("scene_Data/Models/" + name)), 2 * quadsOf(m))
            << name;
    }
}

TEST_F(ModelManagerTest, SavedModelsLetGoOfTheirData)
{
    const SharedPtr<Model> model = Models().GetModel("Box", TwoTriangles(), Key());
    Models().SaveModels();
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "scene_Data/Models/Box.mdl"));
    EXPECT_EQ(model->GetVertexBuffers()[0]->GetVertexCount(), 0u);
    EXPECT_EQ(model->GetIndexBuffers()[0]->GetIndexCount(), 0u);
    EXPECT_EQ(model->GetGeometry(0, 0)->GetIndexCount(), 6u);
}

TEST_F(ModelManagerTest, AModelThatCannotBeWrittenEndsTheRun)
{
    Models().GetModel("Box", TwoTriangles(), Key());
    // A file where the Models directory should be.
    std::filesystem::create_directories(folder / "scene_Data");
    folder.Write("scene_Data/Models", "");
    try
    {
        Models().SaveModels();
        FAIL() << "no exception";
    }
    catch (const FbxImporterException& error)
    {
        EXPECT_EQ(error.Message(),
                  "Failed to write model " + folder.Path() +
                      "/scene_Data/Models/Box.mdl: Not a directory");
    }
}

// Of many models written while their bytes are made on other threads, the first that cannot be
// written in the order the models were made is the one reported, and the models of the meshes
// before it are on disk.
TEST_F(ModelManagerTest, TheFirstModelThatCannotBeWrittenIsReported)
{
    constexpr int kMeshes = 300;
    constexpr int kBlocked = 171;
    for (int m = 0; m < kMeshes; ++m)
    {
        FbxMesh* mesh = SquareAt(m);
        Models().GetModel("Box", mesh, Key());
        // A second model of the mesh, named after the first ones: its file comes with them.
        if (m == kBlocked)
            Models().GetModel("Box", mesh, Key(Moved(2.0)));
    }
    // A folder where that second model's file would go.
    std::filesystem::create_directories(folder / "scene_Data/Models/Box_172.mdl/inside");
    try
    {
        Models().SaveModels();
        FAIL() << "no exception";
    }
    catch (const FbxImporterException& error)
    {
        EXPECT_EQ(error.Message(), "Failed to write model " + folder.Path() +
                                       "/scene_Data/Models/Box_172.mdl: Is a directory");
    }
    for (int m = 0; m <= kBlocked; ++m)
        EXPECT_TRUE(std::filesystem::is_regular_file(
            folder / ("scene_Data/Models/Box" + (m ? "_" + std::to_string(m) : "") + ".mdl")))
            << m;
}

// A caller that fails while the models are written stops the writing: the unfinished saving
// waits for its threads and throws nothing, and a later save writes every model.
TEST_F(ModelManagerTest, AnUnfinishedSavingStopsQuietly)
{
    constexpr int kMeshes = 200;
    for (int m = 0; m < kMeshes; ++m)
        Models().GetModel("Box", SquareAt(m), Key());
    {
        ModelManager::Saving saving(Models());
    }
    Models().SaveModels();
    EXPECT_EQ(FilesIn(folder / "scene_Data/Models"), kMeshes);
}
