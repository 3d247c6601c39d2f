// Sparse blend-shape targets become full targets after a 7.x read: absolute points for every
// point of the base, normals from the moved mesh, and the older weight property moved onto the
// channel.
#include "Fbx7ReadFixture.h"

#include "animation/FbxAnimCurve.h"
#include "animation/FbxAnimCurveNode.h"
#include "animation/FbxAnimLayer.h"
#include "animation/FbxAnimStack.h"
#include "animation/PropertyAnimation.h"
#include "fileio/FbxIOSettings.h"
#include "geometry/FbxBlendShape.h"
#include "geometry/FbxBlendShapeChannel.h"
#include "geometry/FbxMesh.h"
#include "geometry/FbxShape.h"
#include "geometry/MeshLayer.h"
#include "objects/DataTypeRegistry.h"
#include "objects/PropertyEntry.h"
#include "scene/FbxNode.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace kit;
using kit_test::BeginObject;
using kit_test::BinaryFbxWriter;
using kit_test::Connect;

namespace
{

// Six points in the plane z = 0, two quads side by side: 0 1 2 along y = 0, 3 4 5 along y = 1.
const std::vector<double> kGrid = {0, 0, 0, 1, 0, 0, 2, 0, 0, 0, 1, 0, 1, 1, 0, 2, 1, 0};
const std::vector<int32_t> kQuads = {0, 1, 4, -4, 1, 2, 5, -5};
// The same six points as four triangles.
const std::vector<int32_t> kTriangles = {0, 1, -5, 0, 4, -4, 1, 2, -6, 1, 5, -5};

std::vector<Vec4d> Normals(const FbxGeometryBase& geometry)
{
    std::vector<Vec4d> normals;
    if (const LayerDataArray* array = geometry.LayerNormals())
        for (int32_t i = 0; i < array->Count(); ++i)
            normals.push_back(array->GetVectorAt(i));
    return normals;
}

bool Exactly(const Vec4d& a, const Vec4d& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

} // namespace

class ShapeTargetsTest : public Fbx7SceneReadTest
{
protected:
    // A base mesh on the grid with one normal (0, 0, 1) per item of the mapping, and a shape
    // of one channel of one blend shape on it, moving the given points by the offsets.
    FbxShape* ShapeOnGrid(LayerMappingMode normalMapping, const std::vector<int32_t>& indices,
                          const std::vector<Vec4d>& offsets,
                          const std::vector<Vec4d>& normalOffsets)
    {
        base = MeshOnGrid("Base", kQuads, normalMapping);
        FbxBlendShape* blendShape = FbxBlendShape::MakeInContainer(scene, "Face");
        base->AttachDeformer(blendShape);
        FbxShape* shape = AddShape(*blendShape, "Smile", indices, offsets, normalOffsets);
        channel = shape->OwningChannel();
        return shape;
    }

    FbxMesh* MeshOnGrid(const char* name, const std::vector<int32_t>& polygons,
                        LayerMappingMode normalMapping)
    {
        FbxMesh* mesh = FbxMesh::MakeInContainer(scene, name);
        mesh->AssignControlPointTriples(kGrid.data(), kGrid.size());
        mesh->AppendPolygonVertexIndices(polygons.data(), polygons.size());
        mesh->BuildEdges();
        LayerElementNormal* normals = mesh->PrepareNormals(ItemCount(*mesh, normalMapping));
        normals->SetMappingMode(normalMapping);
        FillVectors(*normals->DirectArray(),
                    std::vector<Vec4d>(size_t(normals->DirectArray()->Count()), {0, 0, 1, 0}));
        return mesh;
    }

    // A shape in a channel of its own on the blend shape.
    FbxShape* AddShape(FbxBlendShape& blendShape, const char* name,
                       const std::vector<int32_t>& indices, const std::vector<Vec4d>& offsets,
                       const std::vector<Vec4d>& normalOffsets)
    {
        FbxBlendShapeChannel* owner = FbxBlendShapeChannel::MakeInContainer(scene, name);
        blendShape.AttachChannel(owner);
        FbxShape* shape = FbxShape::MakeInContainer(scene, name);
        shape->ResizeIndices(int32_t(indices.size()));
        std::copy(indices.begin(), indices.end(), shape->Indices());
        shape->ResetControlPoints(int32_t(offsets.size()));
        std::copy(offsets.begin(), offsets.end(), shape->ControlPointArray());
        FillVectors(*shape->PrepareNormals(int32_t(indices.size()))->DirectArray(), normalOffsets);
        owner->AttachTarget(shape, 100);
        return shape;
    }

    // The normals a mapping holds on the mesh.
    static int32_t ItemCount(const FbxMesh& mesh, LayerMappingMode mapping)
    {
        switch (mapping)
        {
        case LayerMappingMode::ByVertice:
            return mesh.ControlPointCount();
        case LayerMappingMode::ByPolygon:
            return mesh.PolygonCount();
        case LayerMappingMode::ByEdge:
            return mesh.EdgeCount();
        case LayerMappingMode::AllSame:
            return 1;
        default:
            return mesh.CornerCount();
        }
    }

    static void FillVectors(LayerDataArray& array, const std::vector<Vec4d>& values)
    {
        array.ResizeExact(int32_t(values.size()));
        void* block = array.LockData(kReadWriteAccess, TypeCode::Double4);
        std::copy(values.begin(), values.end(), static_cast<Vec4d*>(block));
        array.ReleaseData(block, TypeCode::Double4);
    }

    FbxMesh* base = nullptr;
    FbxBlendShapeChannel* channel = nullptr;
};

// The read runs the conversion: a shape with indices 2 and 5 on the six-point base ends with six
// points, the base's with the offsets added at 2 and 5; without the option it stays sparse.
TEST_F(ShapeTargetsTest, ShapesOfAFileBecomeFullTargets)
{
    const auto file = [](BinaryFbxWriter& writer)
    {
        kit_test::WriteDefinitions(writer, {"Geometry", "Deformer"});
        writer.Begin("Objects");
        BeginObject(writer, "Geometry", 5, "Base", "Geometry", "Mesh");
        writer.Begin("Vertices").DoubleArray(kGrid).End();
        writer.Begin("PolygonVertexIndex").IntArray(kQuads).End();
        writer.End();
        BeginObject(writer, "Geometry", 20, "Smile", "Geometry", "Shape");
        writer.Begin("Indexes").IntArray({2, 5, 9}).End();
        writer.Begin("Vertices").DoubleArray({1, 0, 0, 0, 2, 0, 7, 7, 7}).End();
        writer.End();
        for (auto [id, subType] : {std::pair{30, "BlendShape"}, {31, "BlendShapeChannel"}})
        {
            BeginObject(writer, "Deformer", id, "Face", "Deformer", subType);
            writer.Begin("Properties70").End();
            writer.End();
        }
        writer.End();
        writer.Begin("Connections");
        Connect(writer, "OO", 30, 5);
        Connect(writer, "OO", 31, 30);
        Connect(writer, "OO", 20, 31);
        writer.End();
    };
    ASSERT_TRUE(ReadBinary(7400, file)) << status.MessageText();
    FbxShape* shape = ObjectAs<FbxShape>(ObjectById(20));
    ASSERT_NE(shape, nullptr);
    // Index 9 lies outside the base: skipped, and nothing reads or writes outside the points.
    ASSERT_EQ(shape->ControlPointCount(), 6);
    for (int32_t p : {0, 1, 3, 4})
        EXPECT_TRUE(Exactly(shape->ControlPointCopy(p),
                            {kGrid[size_t(3 * p)], kGrid[size_t(3 * p + 1)], 0, 0}));
    EXPECT_TRUE(Exactly(shape->ControlPointCopy(2), {3, 0, 0, 0}));
    EXPECT_TRUE(Exactly(shape->ControlPointCopy(5), {2, 3, 0, 0}));
    EXPECT_EQ(Normals(*shape).size(), 6u);

    TearDown();
    SetUp();
    importer->IOSettingsOf()->WriteBool("Import|AdvOptGrp|FileFormat|Fbx|Shape", false);
    ASSERT_TRUE(ReadBinary(7400, file)) << status.MessageText();
    ASSERT_NE(ObjectAs<FbxShape>(ObjectById(20)), nullptr);
    EXPECT_EQ(ObjectAs<FbxShape>(ObjectById(20))->ControlPointCount(), 3);
}

// By control point: with zero normal offsets the shape takes the normals of the moved mesh;
// a non-zero offset is added to the base normal and made unit length instead.
TEST_F(ShapeTargetsTest, NormalsByControlPoint)
{
    FbxShape* flat = ShapeOnGrid(LayerMappingMode::ByVertice, {2}, {{0, 0, 1, 0}}, {{0, 0, 0, 0}});
    EXPECT_TRUE(Fbx7ReaderImpl::ConvertShapesToBlendShapes(*scene, status)) << status.MessageText();
    std::vector<Vec4d> normals = Normals(*flat);
    ASSERT_EQ(normals.size(), 6u);
    EXPECT_EQ(flat->LayerAt(0)->Normals()->MappingMode(), LayerMappingMode::ByVertice);
    // Point 2 was raised: its computed normal tilts away from +z.
    EXPECT_LT(normals[2].z, 0.99);
    EXPECT_NEAR(normals[2].Norm3(), 1.0, 1e-9);

    TearDown();
    SetUp();
    FbxShape* offset =
        ShapeOnGrid(LayerMappingMode::ByVertice, {2}, {{0, 0, 1, 0}}, {{1, 0, 0, 0}});
    EXPECT_TRUE(Fbx7ReaderImpl::ConvertShapesToBlendShapes(*scene, status)) << status.MessageText();
    normals = Normals(*offset);
    ASSERT_EQ(normals.size(), 6u);
    EXPECT_NEAR(normals[2].x, std::sqrt(0.5), 1e-9);
    EXPECT_NEAR(normals[2].z, std::sqrt(0.5), 1e-9);
}

// By corner: the base's normals stay except at corners of the moved points and their edge
// neighbours whose computed normal changed; neighbours whose normals change join the indices.
TEST_F(ShapeTargetsTest, NormalsByCornerChangeOnlyAroundTheMovedPoints)
{
    FbxShape* shape =
        ShapeOnGrid(LayerMappingMode::ByPolygonVertex, {2}, {{0, 0, 1, 0}}, {{0, 0, 0, 0}});
    EXPECT_TRUE(Fbx7ReaderImpl::ConvertShapesToBlendShapes(*scene, status)) << status.MessageText();
    const std::vector<Vec4d> normals = Normals(*shape);
    ASSERT_EQ(normals.size(), 8u);
    EXPECT_EQ(shape->LayerAt(0)->Normals()->MappingMode(), LayerMappingMode::ByPolygonVertex);
    // Corners 0 and 3 (points 0 and 3, first quad) are not around point 2.
    EXPECT_TRUE(Exactly(normals[0], {0, 0, 1, 0}));
    EXPECT_TRUE(Exactly(normals[3], {0, 0, 1, 0}));
    // Corner 5 is point 2 in the second quad.
    EXPECT_FALSE(Exactly(normals[5], {0, 0, 1, 0}));
    ASSERT_GE(shape->IndexCount(), 2);
    EXPECT_EQ(shape->Indices()[0], 2);
    for (int32_t i = 1; i < shape->IndexCount(); ++i)
        EXPECT_TRUE(shape->Indices()[i] == 1 || shape->Indices()[i] == 5) << shape->Indices()[i];
}

// A base whose corner normals go through an index array: the target has one normal per corner,
// each read through the index, and keeps them away from the moved point.
TEST_F(ShapeTargetsTest, IndexedBaseNormalsAreReadThroughTheirIndices)
{
    FbxShape* shape =
        ShapeOnGrid(LayerMappingMode::ByPolygonVertex, {2}, {{0, 0, 1, 0}}, {{0, 0, 0, 0}});
    const Vec4d up = {0, 0, 1, 0};
    const Vec4d tilted = {0, 0.6, 0.8, 0};
    LayerElementNormal* normals = base->LayerAt(0)->Normals();
    normals->SetReferenceMode(LayerReferenceMode::IndexToDirect);
    FillVectors(*normals->DirectArray(), {up, tilted});
    normals->IndexArray()->ResizeExact(8);
    const int32_t indices[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    for (int32_t c = 0; c < 8; ++c)
        normals->IndexArray()->OverwriteAt(c, &indices[c], TypeCode::Integer);

    EXPECT_TRUE(Fbx7ReaderImpl::ConvertShapesToBlendShapes(*scene, status)) << status.MessageText();
    const std::vector<Vec4d> result = Normals(*shape);
    ASSERT_EQ(result.size(), 8u);
    EXPECT_EQ(shape->LayerAt(0)->Normals()->ReferenceMode(), LayerReferenceMode::Direct);
    // Points 0, 3 and 4 are neither moved nor next to point 2: corners 0, 2 and 3 of the first
    // quad and corner 7 of the second keep their base normal.
    for (int32_t c : {0, 2, 3})
        EXPECT_TRUE(Exactly(result[size_t(c)], up)) << c;
    EXPECT_TRUE(Exactly(result[7], tilted));
    EXPECT_FALSE(Exactly(result[5], tilted));
}

// The target's normals keep the base's mapping, one per item: by polygon the quad whose points 2
// and 5 rise takes the moved quad's normal (its unlisted points join the indices) and the other
// keeps the base's; by edge or one for all nothing computed has their shape, so the base's stay.
TEST_F(ShapeTargetsTest, NormalsKeepTheBaseMappingOfPolygonsEdgesOrAll)
{
    const Vec4d up = {0, 0, 1, 0};
    for (LayerMappingMode mapping :
         {LayerMappingMode::ByPolygon, LayerMappingMode::ByEdge, LayerMappingMode::AllSame})
    {
        SCOPED_TRACE(int(mapping));
        TearDown();
        SetUp();
        FbxShape* shape = ShapeOnGrid(mapping, {2, 5}, {{0, 0, 1, 0}, {0, 0, 1, 0}},
                                      {{0, 0, 0, 0}, {0, 0, 0, 0}});
        EXPECT_TRUE(Fbx7ReaderImpl::ConvertShapesToBlendShapes(*scene, status))
            << status.MessageText();
        EXPECT_EQ(shape->LayerAt(0)->Normals()->MappingMode(), mapping);
        const std::vector<Vec4d> normals = Normals(*shape);
        ASSERT_EQ(normals.size(), size_t(ItemCount(*base, mapping)));
        if (mapping != LayerMappingMode::ByPolygon)
        {
            for (size_t i = 0; i < normals.size(); ++i)
                EXPECT_TRUE(Exactly(normals[i], up)) << i;
            EXPECT_EQ(shape->IndexCount(), 2);
            continue;
        }
        // The second quad (1, 2, 5, 4) with its far side at z = 1 tilts towards -x.
        EXPECT_TRUE(Exactly(normals[0], up));
        const double half = std::sqrt(0.5);
        EXPECT_NEAR(normals[1].x, -half, 1e-9);
        EXPECT_NEAR(normals[1].y, 0.0, 1e-9);
        EXPECT_NEAR(normals[1].z, half, 1e-9);
        std::vector<int32_t> indices(shape->Indices(), shape->Indices() + shape->IndexCount());
        EXPECT_EQ(indices, (std::vector<int32_t>{2, 5, 1, 4}));
    }
}

// A node property named like the shape, animated in a layer, becomes the channel's
// "DeformPercent" with its value and curve, and leaves the node.
TEST_F(ShapeTargetsTest, TheOlderWeightPropertyMovesToTheChannel)
{
    ShapeOnGrid(LayerMappingMode::ByVertice, {2}, {{0, 0, 1, 0}}, {{0, 0, 0, 0}});
    FbxNode* node = FbxNode::MakeInContainer(scene, "Node");
    node->ConnectNodeAttribute(base);
    PropertyRef weight =
        PropertyRef::CreateOnObject(node, DataTypeOf(StandardDataType::Number), "Smile", "", false);
    weight.ChangeFlag(PropertyFlags::Animatable, true);
    weight.AssignAsDouble(30.0);
    FbxAnimStack* stack = FbxAnimStack::MakeInContainer(scene, "Take");
    FbxAnimLayer* layer = FbxAnimLayer::MakeInContainer(stack, "Base");
    FbxAnimCurveNode* old = PropertyAnimation::CurveNodeInLayer(weight, layer, true);
    ASSERT_NE(old, nullptr);
    FbxAnimCurve* curve = FbxAnimCurve::CreateConnected(scene, "curve");
    ASSERT_TRUE(old->AttachCurve(curve, 0, false));

    EXPECT_TRUE(Fbx7ReaderImpl::ConvertShapesToBlendShapes(*scene, status)) << status.MessageText();
    EXPECT_FALSE(node->LookupProperty("Smile", true).Exists());
    EXPECT_EQ(channel->deformPercent.ValueAsDouble(), 30.0);
    FbxAnimCurveNode* moved =
        PropertyAnimation::CurveNodeInLayer(channel->deformPercent, layer, false);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->CurveOnChannelProperty(0, 0), curve);
}

// Shapes of two bases in turn, as files that write shapes channel by channel list them: each
// gets its own base's points and corners (two quads or four triangles on the same six points),
// and each base's weight property named like its shape. Sized so that a pass copying the base
// again whenever the base changes (with all its weight properties) cannot finish in time.
TEST_F(ShapeTargetsTest, ShapesOfTwoMeshesInTurnEachTakeTheirOwnBase)
{
    constexpr int kShapesPerBase = 2000;
    FbxMesh* bases[] = {MeshOnGrid("Quads", kQuads, LayerMappingMode::ByPolygonVertex),
                        MeshOnGrid("Triangles", kTriangles, LayerMappingMode::ByPolygonVertex)};
    FbxBlendShape* blendShapes[2];
    for (int b = 0; b < 2; ++b)
    {
        blendShapes[b] = FbxBlendShape::MakeInContainer(scene, "Face");
        bases[b]->AttachDeformer(blendShapes[b]);
    }
    std::vector<FbxShape*> shapes;
    for (int s = 0; s < kShapesPerBase; ++s)
        for (int b = 0; b < 2; ++b)
        {
            const std::string name = "Shape" + std::to_string(s);
            shapes.push_back(
                AddShape(*blendShapes[b], name.c_str(), {s % 6}, {{0, 0, 1, 0}}, {{0, 0, 0, 0}}));
            PropertyRef::CreateOnObject(bases[b], DataTypeOf(StandardDataType::Number),
                                        name.c_str(), "", false)
                .AssignAsDouble(double(b * 10 + s % 7));
        }

    EXPECT_TRUE(Fbx7ReaderImpl::ConvertShapesToBlendShapes(*scene, status)) << status.MessageText();
    for (size_t i = 0; i < shapes.size(); ++i)
    {
        const int s = int(i / 2);
        const int b = int(i % 2);
        const FbxShape& shape = *shapes[i];
        ASSERT_EQ(shape.ControlPointCount(), 6) << i;
        const int32_t moved = s % 6;
        EXPECT_TRUE(Exactly(shape.ControlPointCopy(moved),
                            {kGrid[size_t(3 * moved)], kGrid[size_t(3 * moved + 1)], 1, 0}))
            << i;
        ASSERT_EQ(int32_t(Normals(shape).size()), bases[b]->CornerCount()) << i;
        EXPECT_EQ(shape.OwningChannel()->deformPercent.ValueAsDouble(), double(b * 10 + s % 7))
            << i;
    }
    for (FbxMesh* mesh : bases)
        EXPECT_FALSE(mesh->LookupProperty("Shape0", true).Exists());
}

// Every shape grows to its base's size, so a small file with many empty shapes on a large base
// (its points compressed) would ask for gigabytes: the read is refused before any shape grows.
// The same kind of file with fewer shapes on a smaller base imports.
TEST_F(ShapeTargetsTest, FilesWhoseTargetsWouldBeTooLargeAreRefused)
{
    const auto emptyShapes = [](int32_t points, int32_t shapes)
    {
        return [points, shapes](BinaryFbxWriter& writer)
        {
            kit_test::WriteDefinitions(writer, {"Geometry", "Deformer"});
            writer.Begin("Objects");
            BeginObject(writer, "Geometry", 5, "Base", "Geometry", "Mesh");
            writer.Begin("Vertices").DoubleArray(std::vector<double>(size_t(3 * points)), true);
            writer.End();
            writer.Begin("PolygonVertexIndex").IntArray({0, 1, -3}).End();
            writer.End();
            BeginObject(writer, "Deformer", 6, "Face", "Deformer", "BlendShape");
            writer.Begin("Version").Int(100).End().End();
            for (int32_t s = 0; s < shapes; ++s)
            {
                BeginObject(writer, "Deformer", 1000 + s, "Channel", "Deformer",
                            "BlendShapeChannel");
                writer.Begin("Version").Int(100).End().End();
                BeginObject(writer, "Geometry", 5000 + s, "Shape", "Geometry", "Shape");
                writer.Begin("Version").Int(100).End().End();
            }
            writer.End();
            writer.Begin("Connections");
            Connect(writer, "OO", 6, 5);
            for (int32_t s = 0; s < shapes; ++s)
            {
                Connect(writer, "OO", 1000 + s, 6);
                Connect(writer, "OO", 5000 + s, 1000 + s);
            }
            writer.End();
        };
    };

    ASSERT_TRUE(ReadBinary(7400, emptyShapes(1 << 10, 64))) << status.MessageText();
    const FbxShape* shape = ObjectAs<FbxShape>(ObjectById(5063));
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->ControlPointCount(), 1 << 10);

    TearDown();
    SetUp();
    // 256 shapes of 2^19 points with normals by point: twice the 2^27 values a read may make.
    EXPECT_FALSE(ReadBinary(7400, emptyShapes(1 << 19, 256)));
    EXPECT_EQ(status.Code(), KitStatus::InsufficientMemory);
    EXPECT_NE(std::string(status.MessageText()).find("Shape targets too large"), std::string::npos)
        << status.MessageText();
    shape = ObjectAs<FbxShape>(ObjectById(5000));
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->ControlPointCount(), 0);
}
