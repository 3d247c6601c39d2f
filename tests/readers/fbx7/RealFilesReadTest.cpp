// Every 7.x file of the shared fixture set reads; what it holds is checked against the counts
// listed beside the files. Each file is read from a copy in the scratch folder, so embedded media
// never land beside the fixtures.
#include "Fbx7ReadFixture.h"

#include "animation/FbxAnimStack.h"
#include "geometry/FbxBlendShape.h"
#include "geometry/FbxFileTexture.h"
#include "geometry/FbxMesh.h"
#include "geometry/FbxNurbsSurface.h"
#include "geometry/FbxSkin.h"
#include "geometry/FbxSurfaceMaterial.h"
#include "scene/FbxCamera.h"
#include "scene/FbxLight.h"
#include "scene/FbxNode.h"
#include "scene/FbxScene.h"

#include <fstream>
#include <map>
#include <sstream>

using namespace kit;

namespace
{

const std::string kFixtures = KESTROVA_FIXTURES;

std::string Contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// One row of the listing: column name -> text.
using ExpectedRow = std::map<std::string, std::string>;

std::vector<ExpectedRow> SevenFiles()
{
    std::ifstream in(kFixtures + "/EXPECTED.tsv");
    std::vector<std::string> columns;
    std::vector<ExpectedRow> rows;
    std::string line;
    while (std::getline(in, line))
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
        int version = std::atoi(row["version"].c_str());
        if (version >= 7100 && version <= 7700)
            rows.push_back(row);
    }
    return rows;
}

class RealFilesReadTest : public Fbx7ReadTest
{
protected:
    // The document's objects of the class, counted.
    int CountOf(ClassRef classRef)
    {
        const PropertyRef& root = document->RootProperty();
        int count = 0;
        for (int i = 0; i < root.SourceObjectCount(); ++i)
            if (FbxObject* object = root.SourceObjectAt(i); object && object->RuntimeClassIsA(classRef))
                ++count;
        return count;
    }
};

} // namespace

TEST_F(RealFilesReadTest, EverySevenFileReadsWithItsListedContent)
{
    std::vector<ExpectedRow> rows = SevenFiles();
    ASSERT_GE(rows.size(), 15u);
    for (ExpectedRow& row : rows)
    {
        const std::string& name = row["file"];
        SCOPED_TRACE(name);
        TearDown();
        SetUp();
        bool read = Read(Contents(kFixtures + "/" + name));
        if (name.find("_fail") != std::string::npos)
        {
            // The deliberately broken file fails cleanly as corrupt.
            EXPECT_FALSE(read);
            EXPECT_EQ(status.Code(), KitStatus::InvalidFile) << status.MessageText();
            continue;
        }
        ASSERT_TRUE(read) << status.MessageText();
        // The listed node count takes the root node in, which the file's root record makes.
        EXPECT_EQ(CountOf(FbxNode::ClassId), std::atoi(row["nodes"].c_str()));
        EXPECT_EQ(CountOf(FbxMesh::ClassId), std::atoi(row["meshes"].c_str()));
        EXPECT_EQ(CountOf(FbxSurfaceMaterial::ClassId), std::atoi(row["materials"].c_str()));
        EXPECT_EQ(CountOf(FbxAnimStack::ClassId), std::atoi(row["anim_stacks"].c_str()));
        EXPECT_EQ(CountOf(FbxCamera::ClassId), std::atoi(row["cameras"].c_str()));
        EXPECT_EQ(CountOf(FbxLight::ClassId), std::atoi(row["lights"].c_str()));
        EXPECT_EQ(CountOf(FbxFileTexture::ClassId), std::atoi(row["textures"].c_str()));
    }
}

// Deformers are made only in scenes: each file is read again into one for the skin and
// blend-shape counts.
TEST_F(RealFilesReadTest, EverySevenFileReadIntoASceneHasItsListedDeformers)
{
    for (ExpectedRow& row : SevenFiles())
    {
        const std::string& name = row["file"];
        if (name.find("_fail") != std::string::npos)
            continue;
        SCOPED_TRACE(name);
        TearDown();
        SetUp();
        document = FbxScene::MakeInManager(manager, "scene");
        ASSERT_TRUE(Read(Contents(kFixtures + "/" + name))) << status.MessageText();
        EXPECT_TRUE(status.IsSuccess()) << status.MessageText();
        EXPECT_EQ(CountOf(FbxSkin::ClassId), std::atoi(row["skins"].c_str()));
        EXPECT_EQ(CountOf(FbxBlendShape::ClassId), std::atoi(row["blend_shapes"].c_str()));
    }
}

TEST_F(RealFilesReadTest, NurbsSurfaceHoldsItsGridAndKnots)
{
    ASSERT_TRUE(Read(Contents(kFixtures + "/nurbs_surface_plane_7500_binary.fbx")))
        << status.MessageText();
    FbxNurbsSurface* surface = nullptr;
    const PropertyRef& root = document->RootProperty();
    for (int i = 0; i < root.SourceObjectCount() && !surface; ++i)
        if (root.SourceObjectAt(i)->RuntimeClassIsA(FbxNurbsSurface::ClassId))
            surface = static_cast<FbxNurbsSurface*>(root.SourceObjectAt(i));
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->UOrder(), 4);
    EXPECT_EQ(surface->VOrder(), 4);
    EXPECT_EQ(surface->UType(), kOpenNurbs);
    EXPECT_EQ(surface->VType(), kOpenNurbs);
    EXPECT_EQ(surface->UStep(), 4);
    EXPECT_EQ(surface->VStep(), 4);
    ASSERT_EQ(surface->UCount(), 5);
    ASSERT_EQ(surface->VCount(), 6);
    ASSERT_EQ(surface->ControlPointCount(), 30);
    EXPECT_DOUBLE_EQ(surface->ControlPointArray()[0].x, -0.5);
    EXPECT_DOUBLE_EQ(surface->ControlPointArray()[29].w, 1);
    EXPECT_EQ(std::vector<double>(surface->UKnots(), surface->UKnots() + 9),
              (std::vector<double>{0, 0, 0, 0, 0.5, 1, 1, 1, 1}));
    ASSERT_EQ(surface->StoredVKnotCount(), 10);
    EXPECT_NEAR(surface->VKnots()[5], 2.0 / 3, 1e-12);
    EXPECT_FALSE(surface->FlipNormalsFlag());
}
