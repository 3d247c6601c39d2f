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
#include "support/FileContents.h"
#include "support/FixtureListing.h"

using namespace kit;
using namespace kit_test;

namespace
{

const std::string kFixtures = KESTROVA_FIXTURES;

std::vector<ListedRow> SevenFiles()
{
    return ListedFixtures([](int version) { return version >= 7100 && version <= 7700; });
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
    std::vector<ListedRow> rows = SevenFiles();
    ASSERT_GE(rows.size(), 15u);
    for (ListedRow& row : rows)
    {
        const std::string& name = row["file"];
        SCOPED_TRACE(name);
        TearDown();
        SetUp();
        bool read = Read(FileContents(kFixtures + "/" + name));
        if (name.find("_fail") != std::string::npos)
        {
            // The deliberately broken file fails cleanly as corrupt.
            EXPECT_FALSE(read);
            EXPECT_EQ(status.Code(), KitStatus::InvalidFile) << status.MessageText();
            continue;
        }
        ASSERT_TRUE(read) << status.MessageText();
        // The listed node count takes the root node in, which the file's root record makes.
        EXPECT_EQ(CountOf(FbxNode::ClassId), ListedNumber(row, "nodes"));
        EXPECT_EQ(CountOf(FbxMesh::ClassId), ListedNumber(row, "meshes"));
        EXPECT_EQ(CountOf(FbxSurfaceMaterial::ClassId), ListedNumber(row, "materials"));
        EXPECT_EQ(CountOf(FbxAnimStack::ClassId), ListedNumber(row, "anim_stacks"));
        EXPECT_EQ(CountOf(FbxCamera::ClassId), ListedNumber(row, "cameras"));
        EXPECT_EQ(CountOf(FbxLight::ClassId), ListedNumber(row, "lights"));
        EXPECT_EQ(CountOf(FbxFileTexture::ClassId), ListedNumber(row, "textures"));
    }
}

// Deformers are made only in scenes: each file is read again into one for the skin and
// blend-shape counts.
TEST_F(RealFilesReadTest, EverySevenFileReadIntoASceneHasItsListedDeformers)
{
    for (ListedRow& row : SevenFiles())
    {
        const std::string& name = row["file"];
        if (name.find("_fail") != std::string::npos)
            continue;
        SCOPED_TRACE(name);
        TearDown();
        SetUp();
        document = FbxScene::MakeInManager(manager, "scene");
        ASSERT_TRUE(Read(FileContents(kFixtures + "/" + name))) << status.MessageText();
        EXPECT_TRUE(status.IsSuccess()) << status.MessageText();
        EXPECT_EQ(CountOf(FbxSkin::ClassId), ListedNumber(row, "skins"));
        EXPECT_EQ(CountOf(FbxBlendShape::ClassId), ListedNumber(row, "blend_shapes"));
    }
}

TEST_F(RealFilesReadTest, NurbsSurfaceHoldsItsGridAndKnots)
{
    ASSERT_TRUE(Read(FileContents(kFixtures + "/nurbs_surface_plane_7500_binary.fbx")))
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
