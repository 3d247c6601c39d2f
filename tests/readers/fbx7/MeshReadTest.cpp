/*
 * Checks how the 7.x binary reader builds a mesh from a Geometry object: control points, polygons,
 * edges, layer elements and the Layer records that place them, including how indices outside their
 * arrays are dropped. MeshFile wraps a body in the frame of one Geometry/Mesh object of id 5.
 * BeginElement opens an element record with its header fields and leaves it open for the data
 * arrays, and LayerEntry writes one entry of a Layer record. Ints copies any data array into
 * integers for comparison. MeshReadTest::ReadMesh runs the read and returns the object as an
 * FbxMesh.
 */
#include "Fbx7ReadFixture.h"

#include "foundation/KitStatus.h"
#include "geometry/FbxMesh.h"
#include "geometry/LayerElementMaterial.h"
#include "geometry/LayerElementTexture.h"
#include "geometry/LayerElementUserData.h"
#include "geometry/MeshLayer.h"

#include <functional>
#include <string>
#include <vector>

using namespace kit;
using kit_test::BeginObject;
using kit_test::BinaryFbxWriter;

namespace
{

// One mesh object (id 5) whose block the function fills after an empty property block.
std::function<void(BinaryFbxWriter&)> MeshFile(std::function<void(BinaryFbxWriter&)> fill)
{
    // fill is captured by value because the returned function is called later, inside ReadBinary,
    // after MeshFile has returned.
    return [fill](BinaryFbxWriter& writer)
    {
        kit_test::WriteDefinitions(writer, {"Geometry"});
        writer.Begin("Objects");
        BeginObject(writer, "Geometry", 5, "Cube", "Geometry", "Mesh");
        writer.Begin("Properties70").End();
        fill(writer);
        writer.End();
        writer.End();
    };
}

// An element record: version, name, modes; the data fields follow through the writer.
BinaryFbxWriter& BeginElement(BinaryFbxWriter& writer, const std::string& record, int32_t version,
                              const std::string& mapping, const std::string& reference)
{
    // The record is left open on return. The caller writes the data arrays and must close it with
    // writer.End().
    writer.Begin(record).Int(0);
    writer.Begin("Version").Int(version).End();
    // The name is written as "Set::" plus the record name, and it is read back without the prefix
    // ("LayerElementNormal" in the checks below).
    writer.Begin("Name").String("Set::" + record).End();
    writer.Begin("MappingInformationType").String(mapping).End();
    writer.Begin("ReferenceInformationType").String(reference).End();
    return writer;
}

void LayerEntry(BinaryFbxWriter& writer, const std::string& type, int32_t index)
{
    writer.Begin("LayerElement");
    writer.Begin("Type").String(type).End();
    writer.Begin("TypedIndex").Int(index).End();
    writer.End();
}

std::vector<int32_t> Ints(const LayerDataArray& array)
{
    // Every entry is converted to TypeCode::Integer, so byte arrays such as Smoothing compare as
    // plain ints.
    std::vector<int32_t> values(size_t(array.Count()));
    for (size_t i = 0; i < values.size(); ++i)
        array.CopyAt(int32_t(i), &values[i], TypeCode::Integer);
    return values;
}

} // namespace

class MeshReadTest : public Fbx7ReadTest
{
protected:
    FbxMesh* ReadMesh(std::function<void(BinaryFbxWriter&)> fill)
    {
        // A failed read is only recorded, so callers check the returned mesh against null.
        EXPECT_TRUE(ReadBinary(7400, MeshFile(fill))) << status.MessageText();
        return ObjectAs<FbxMesh>(ObjectById(5));
    }
};

// Vertices holds ten doubles, one more than three whole points, so only three control points come
// out. A polygon's last corner is written as -(index+1): -3 ends polygon 0 at point 2 and -1 ends
// polygon 1 at point 0, giving (0,1,2) and (2,1,0). The negative preview level reads back as 0,
// and the status stays successful.
TEST_F(MeshReadTest, PointsPolygonsAndEdges)
{
    FbxMesh* mesh = ReadMesh(
        [](BinaryFbxWriter& writer)
        {
            writer.Begin("Smoothness").Int(2).End();
            writer.Begin("PreviewDivisionLevels").Int(-3).End();
            writer.Begin("Vertices").DoubleArray({0, 0, 0, 1, 0, 0, 1, 1, 0, 9}, true).End();
            writer.Begin("PolygonVertexIndex").IntArray({0, 1, -3, 2, 1, -1}).End();
            writer.Begin("Edges").IntArray({0, 1, 2}).End();
        });
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->SubdivSmoothness(), 2);
    EXPECT_EQ(mesh->SubdivPreviewLevels(), 0);
    ASSERT_EQ(mesh->ControlPointCount(), 3);
    EXPECT_EQ(mesh->ControlPointCopy(2).y, 1);
    ASSERT_EQ(mesh->PolygonCount(), 2);
    EXPECT_EQ(mesh->PolygonVertexAt(0, 2), 2);
    EXPECT_EQ(mesh->PolygonVertexAt(1, 0), 2);
    EXPECT_EQ(mesh->PolygonVertexAt(1, 2), 0);
    EXPECT_EQ(mesh->EdgeCount(), 3);
    EXPECT_TRUE(status.IsSuccess());
}

// Layer 0 gets normals, UVs, emissive UVs and smoothing, plus two entries whose element records do
// not exist. A second Layer record, numbered 2, shows how the gap before it is filled.
TEST_F(MeshReadTest, ElementsAndTheirLayers)
{
    FbxMesh* mesh = ReadMesh(
        [](BinaryFbxWriter& writer)
        {
            writer.Begin("Vertices").DoubleArray({0, 0, 0, 1, 0, 0, 1, 1, 0}).End();
            writer.Begin("PolygonVertexIndex").IntArray({0, 1, -3}).End();
            BeginElement(writer, "LayerElementNormal", 102, "ByPolygonVertex", "Index");
            // Four normals (twelve doubles) but only three NormalsW values trigger the size
            // mismatch checked below.
            writer.Begin("Normals").DoubleArray({0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}).End();
            writer.Begin("NormalsW").DoubleArray({1, 1, 1}).End();
            writer.Begin("NormalsIndex").IntArray({0, 1, 3}).End();
            writer.End();
            BeginElement(writer, "LayerElementUV", 101, "ByPolygonVertex", "Index");
            writer.Begin("UV").DoubleArray({0, 0, 1, 0, 1, 1}).End();
            // UVIndex is written, but with the "Index" mode the UV element does not keep it.
            writer.Begin("UVIndex").IntArray({0, 1, 2}).End();
            writer.End();
            BeginElement(writer, "LayerElementEmissiveUV", 101, "ByPolygonVertex", "Direct");
            writer.Begin("UV").DoubleArray({0, 0, 1, 0, 1, 1}).End();
            writer.End();
            BeginElement(writer, "LayerElementSmoothing", 101, "ByPolygon", "Direct");
            writer.Begin("Smoothing").ByteArray('b', {1, 0}).End();
            writer.End();
            writer.Begin("Layer").Int(0);
            LayerEntry(writer, "LayerElementNormal", 0);
            LayerEntry(writer, "LayerElementUV", 0);
            LayerEntry(writer, "LayerElementEmissiveUV", 0);
            // Emissive_Textures and Material have no element records, yet the checks below expect
            // the layer to hold a texture at channel 16 and a material element, both mapped
            // AllSame.
            LayerEntry(writer, "LayerElementEmissive_Textures", 0);
            LayerEntry(writer, "LayerElementMaterial", 0);
            LayerEntry(writer, "LayerElementSmoothing", 0);
            writer.End();
            // Layer 2 on a mesh with one layer: the first entry only appends layer 1.
            writer.Begin("Layer").Int(2);
            LayerEntry(writer, "LayerElementNormal", 0);
            LayerEntry(writer, "LayerElementUV", 0);
            // There is no texture element for TypedIndex 1, and layer 2 ends up with no
            // first-channel textures.
            LayerEntry(writer, "LayerElementTexture", 1);
            writer.End();
        });
    ASSERT_NE(mesh, nullptr);
    // Three W values for four normals: reported, the fourth keeps 0.
    EXPECT_EQ(status.Code(), KitStatus::InvalidParameter);
    EXPECT_STREQ(status.MessageText(), "Data array size mismatch (NormalsW)");
    const MeshLayer* layer = mesh->LayerAt(0);
    ASSERT_NE(layer, nullptr);
    const LayerElementNormal* normals = layer->Normals();
    ASSERT_NE(normals, nullptr);
    EXPECT_STREQ(normals->Name().ConstChars(), "LayerElementNormal");
    EXPECT_EQ(normals->ReferenceMode(), LayerReferenceMode::Index);
    EXPECT_EQ(Ints(*normals->IndexArray()), (std::vector<int32_t>{0, 1, 3}));
    // Normal 2 takes the third W value; normal 3 has none and keeps 0.
    EXPECT_EQ(normals->DirectArray()->GetVectorAt(2).w, 1);
    EXPECT_EQ(normals->DirectArray()->GetVectorAt(3).w, 0);
    // UVs read their index array only with "IndexToDirect": none here.
    const LayerElementUV* uvs = layer->UVs(LayerKind::FirstChannel);
    ASSERT_NE(uvs, nullptr);
    EXPECT_EQ(uvs->IndexArray()->Count(), 0);
    // The emissive UV element lands at channel 16 of the same layer.
    EXPECT_NE(layer->UVs(16), nullptr);
    const LayerElementTexture* emissive = layer->Textures(16);
    ASSERT_NE(emissive, nullptr);
    EXPECT_EQ(emissive->MappingMode(), LayerMappingMode::AllSame);
    ASSERT_NE(layer->Materials(), nullptr);
    EXPECT_EQ(layer->Materials()->MappingMode(), LayerMappingMode::AllSame);
    EXPECT_EQ(Ints(*layer->Smoothing()->DirectArray()), (std::vector<int32_t>{1, 0}));

    // Layer 2 makes three layers in all. Filler layer 1 holds no normals, and layer 2 points at
    // the very same UV element as layer 0, not a copy.
    ASSERT_EQ(mesh->LayerCount(), 3);
    EXPECT_EQ(mesh->LayerAt(1)->Normals(), nullptr);
    EXPECT_EQ(mesh->LayerAt(2)->UVs(LayerKind::FirstChannel), uvs);
    EXPECT_EQ(mesh->LayerAt(2)->Textures(LayerKind::FirstChannel), nullptr);
}

// The middle UserDataArray has no block, and it is skipped. So two fields remain and "flags" is
// field 1; counting the empty record would push it to index 2.
TEST_F(MeshReadTest, UserDataFieldsCountTheSameRecordsInBothPasses)
{
    FbxMesh* mesh = ReadMesh(
        [](BinaryFbxWriter& writer)
        {
            BeginElement(writer, "LayerElementUserData", 101, "ByVertice", "Direct");
            writer.Begin("UserDataId").Int(7).End();
            writer.Begin("UserDataArray");
            writer.Begin("UserDataType").String("Float").End();
            writer.Begin("UserDataName").String("heat").End();
            writer.Begin("UserData").FloatArray({1, 2, 3}).End();
            writer.End();
            writer.Begin("UserDataArray").End(); // no block: counts in neither pass
            writer.Begin("UserDataArray");
            writer.Begin("UserDataType").String("Integer").End();
            writer.Begin("UserDataName").String("flags").End();
            writer.Begin("UserData").IntArray({4, 5, 6}).End();
            writer.End();
            writer.End();
            writer.Begin("Layer").Int(0);
            LayerEntry(writer, "LayerElementUserData", 0);
            writer.End();
        });
    ASSERT_NE(mesh, nullptr);
    ASSERT_NE(mesh->LayerAt(0), nullptr);
    const auto* userData = static_cast<const LayerElementUserData*>(
        mesh->LayerAt(0)->ElementOfKind(LayerKind::UserData, false));
    ASSERT_NE(userData, nullptr);
    EXPECT_EQ(userData->Id(), 7);
    ASSERT_EQ(userData->FieldCount(), 2);
    EXPECT_STREQ(userData->FieldNameAt(1), "flags");
    EXPECT_EQ(Ints(*userData->FieldArrayAt(1)), (std::vector<int32_t>{4, 5, 6}));
}

// Indices from the file are checked once the mesh is read: a polygon with a corner outside the
// points, an edge outside the corners, an element indexing outside its values and an element
// with fewer entries than its mapping walks are dropped with code 3, and nothing reads outside
// an array afterwards.
TEST_F(MeshReadTest, IndicesOutsideTheirArraysAreDropped)
{
    FbxMesh* mesh = ReadMesh(
        [](BinaryFbxWriter& writer)
        {
            writer.Begin("Vertices").DoubleArray({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}).End();
            // Polygons (0,1,2), (0,9,2) and (2,3,0). Point 9 lies past the four points, so the
            // middle polygon goes, and (2,3,0) becomes polygon 1 starting at point 2.
            writer.Begin("PolygonVertexIndex").IntArray({0, 1, -3, 0, 9, -3, 2, 3, -1}).End();
            // 400 and -2 fall outside the corners. The loop below only requires every edge that
            // remains to lie within CornerCount.
            writer.Begin("Edges").IntArray({0, 1, 400, -2, 2}).End();
            BeginElement(writer, "LayerElementUV", 101, "ByPolygonVertex", "IndexToDirect");
            writer.Begin("UV").DoubleArray({0, 0, 1, 0}).End();
            // The 7 at polygon 2's first corner indexes past the two UV values, so the whole UV
            // element leaves the layer.
            writer.Begin("UVIndex").IntArray({0, 1, 0, 1, 0, 1, 7, 0, 1}).End();
            writer.End();
            // Two normals for the corners of two polygons: too few for what the mapping walks.
            BeginElement(writer, "LayerElementNormal", 101, "ByPolygonVertex", "Direct");
            writer.Begin("Normals").DoubleArray({0, 0, 1, 0, 0, 1}).End();
            writer.End();
            BeginElement(writer, "LayerElementColor", 101, "ByPolygon", "IndexToDirect");
            writer.Begin("Colors").DoubleArray({1, 0, 0, 1}).End();
            // One colour index serves a ByPolygon mapping over more than one polygon, so there are
            // too few entries and the element is dropped.
            writer.Begin("ColorIndex").IntArray({0}).End();
            writer.End();
            writer.Begin("Layer").Int(0);
            LayerEntry(writer, "LayerElementUV", 0);
            LayerEntry(writer, "LayerElementNormal", 0);
            LayerEntry(writer, "LayerElementColor", 0);
            writer.End();
        });
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(status.Code(), KitStatus::InvalidParameter);
    EXPECT_EQ(mesh->PolygonCount(), 2);
    EXPECT_EQ(mesh->PolygonVertexAt(1, 0), 2);
    ASSERT_GT(mesh->EdgeCount(), 0);
    for (int32_t e = 0; e < mesh->EdgeCount(); ++e)
        EXPECT_TRUE(mesh->EdgeArray()[e] >= 0 && mesh->EdgeArray()[e] < mesh->CornerCount());
    EXPECT_EQ(mesh->LayerAt(0)->UVs(LayerKind::FirstChannel), nullptr);
    EXPECT_EQ(mesh->LayerAt(0)->Normals(), nullptr);
    EXPECT_EQ(mesh->LayerAt(0)->VertexColors(), nullptr);
}

// Thousands of layers, each with its own normals that are too few, on a mesh with a polygon
// outside its points: the polygon's entries leave every element once and every element leaves
// its layer, at a cost that grows with the layers only once (both asked each element's
// layers, or the elements seen so far, in turn: quadratic in the layers).
TEST_F(MeshReadTest, ManyLayersLoseTheirBadElementsInLinearTime)
{
    // Large enough that work growing with the square of the layer count would dominate the run.
    constexpr int32_t kLayers = 20000;
    FbxMesh* mesh = ReadMesh(
        [](BinaryFbxWriter& writer)
        {
            writer.Begin("Vertices").DoubleArray({0, 0, 0, 1, 0, 0, 1, 1, 0}).End();
            // Point 9 lies past the three points, so the second polygon is dropped and one
            // remains.
            writer.Begin("PolygonVertexIndex").IntArray({0, 1, -3, 0, 9, -3}).End();
            for (int32_t i = 0; i < kLayers; ++i)
            {
                BeginElement(writer, "LayerElementNormal", 101, "ByPolygonVertex", "Direct");
                // One normal for the three corners the mapping walks is too few, so every normal
                // element is dropped.
                writer.Begin("Normals").DoubleArray({0, 0, 1}).End();
                writer.End();
            }
            BeginElement(writer, "LayerElementSmoothing", 102, "ByPolygon", "Direct");
            // One smoothing value per polygon. Every layer shares this element through TypedIndex
            // 0, so it must lose value 2 once, not once per layer.
            writer.Begin("Smoothing").IntArray({1, 2}).End();
            writer.End();
            for (int32_t i = 0; i < kLayers; ++i)
            {
                writer.Begin("Layer").Int(i);
                // Layer i names normal element i, so each normal element belongs to exactly one
                // layer.
                LayerEntry(writer, "LayerElementNormal", i);
                LayerEntry(writer, "LayerElementSmoothing", 0);
                writer.End();
            }
        });
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(status.Code(), KitStatus::InvalidParameter);
    EXPECT_EQ(mesh->PolygonCount(), 1);
    ASSERT_EQ(mesh->LayerCount(), kLayers);
    for (int32_t i = 0; i < kLayers; ++i)
    {
        ASSERT_EQ(mesh->LayerAt(i)->Normals(), nullptr) << i;
        ASSERT_NE(mesh->LayerAt(i)->Smoothing(), nullptr) << i;
    }
    // The element the layers share lost the dropped polygon's entry once.
    EXPECT_EQ(Ints(*mesh->LayerAt(kLayers - 1)->Smoothing()->DirectArray()),
              (std::vector<int32_t>{1}));
}
