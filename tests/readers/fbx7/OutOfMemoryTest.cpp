// An import that runs short of memory fails with code 2, whichever allocation was refused:
// nothing half-read passes for a success.
#include "Fbx7ReadFixture.h"

#include "foundation/KitStatus.h"
#include "geometry/FbxMesh.h"
#include "support/FailingHeap.h"
#include "support/SampleScene.h"

#include <string>

using namespace kit;
using kit_test::BinaryFbxWriter;
using kit_test::FailingHeap;

namespace
{

// A mesh of 4000 points at the origin (a short stream: the points are all zero).
std::string BigMeshFile()
{
    return kit_test::BinaryFile(
        7400,
        [](BinaryFbxWriter& writer)
        {
            kit_test::WriteDefinitions(writer, {"Geometry"});
            writer.Begin("Objects");
            kit_test::BeginObject(writer, "Geometry", 5, "Cube", "Geometry", "Mesh");
            writer.Begin("Vertices").DoubleArray(std::vector<double>(3 * 4000), true).End();
            writer.Begin("PolygonVertexIndex").IntArray({0, 1, -3}).End();
            writer.End();
            writer.End();
        });
}

} // namespace

class OutOfMemoryTest : public Fbx7SceneReadTest
{
protected:
    // Prepares and runs an import of the file while the heap refuses what the arguments say
    // (see FailingHeap); by default it refuses nothing.
    bool Import(const std::string& file, size_t refusedFrom = SIZE_MAX,
                uint64_t refusedNumber = FailingHeap::kEvery)
    {
        FailingHeap heap(refusedFrom, refusedNumber);
        const bool imported =
            importer->PrepareFile(file.c_str(), -1, nullptr) && importer->RunImport(scene);
        requests = heap.Requests();
        return imported;
    }

    uint64_t requests = 0;
};

TEST_F(OutOfMemoryTest, PointsThatFindNoRoomFailTheImport)
{
    const std::string file = folder.Write("big.fbx", BigMeshFile());
    ASSERT_TRUE(Import(file)) << importer->Status().MessageText();
    ASSERT_EQ(scene->CountGeometries<FbxMesh>(), 1);
    EXPECT_EQ(scene->GeometryAt<FbxMesh>(0)->ControlPointCount(), 4000);

    EXPECT_FALSE(Import(file, 64 * 1024));
    EXPECT_EQ(importer->Status().Code(), KitStatus::InsufficientMemory);
}

// Each block of 1 KB or more of an import of the sample scene refused in turn, until the
// import needs no more of them: each import fails, for want of memory, and leaves nothing
// behind that the sanitizer would find.
TEST_F(OutOfMemoryTest, EveryRefusedBlockFailsTheImport)
{
    const std::string file = folder.Write(
        "sample.fbx", kit_test::BinaryFile(7500, kit_test::WriteSampleScene<BinaryFbxWriter>));
    constexpr size_t kFrom = 1024;
    for (uint64_t number = 1;; ++number)
    {
        SCOPED_TRACE(number);
        importer->Status().Reset();
        const bool imported = Import(file, kFrom, number);
        if (requests < number)
        {
            EXPECT_TRUE(imported) << importer->Status().MessageText();
            EXPECT_GT(number, 5u);
            break;
        }
        EXPECT_FALSE(imported);
        EXPECT_EQ(importer->Status().Code(), KitStatus::InsufficientMemory)
            << importer->Status().MessageText();
    }
}
