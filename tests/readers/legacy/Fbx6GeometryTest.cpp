// Meshes of 6.x files (points, polygons, edges, layer elements and their layers, shapes) and
// their skins, clusters and "Link" records, with the indices the file gives checked before
// anything uses them.
#include "Fbx6ReadFixture.h"

#include "foundation/AffineMatrix.h"
#include "foundation/KitStatus.h"
#include "geometry/FbxBlendShape.h"
#include "geometry/FbxBlendShapeChannel.h"
#include "geometry/FbxCluster.h"
#include "geometry/FbxMesh.h"
#include "geometry/FbxShape.h"
#include "geometry/FbxSkin.h"
#include "geometry/LayerElementMaterial.h"
#include "geometry/LayerElementTexture.h"
#include "geometry/LayerElementUserData.h"
#include "geometry/MeshLayer.h"
#include "objects/ObjectCast.h"
#include "support/Fbx6ArrayValues.h"

#include <string>
#include <vector>

using namespace kit;
using namespace kit_test;

namespace
{

// Six points, two triangles (0, 1, 2) and (3, 4, 5).
template <class Writer> void WriteTwoTriangles(Writer& w)
{
    // Eighteen doubles are six xyz points. In PolygonVertexIndex a negative value v closes its
    // polygon and stands for point -v-1, so -3 is point 2 and -6 is point 5.
    DoubleRecord(w, "Vertices", {0, 0, 0, 1, 0, 0, 1, 1, 0, 2, 0, 0, 3, 0, 0, 3, 1, 0});
    IntRecord(w, "PolygonVertexIndex", {0, 1, -3, 3, 4, -6});
}

// An element record: number, version, name and modes; its data follows through the writer.
template <class Writer>
Writer& BeginElement(Writer& w, const std::string& record, int32_t version,
                     const std::string& mapping, const std::string& reference)
{
    // Every element is numbered 0 here. The TypedIndex test shows that index 1 picks the second of
    // two such elements, so the pick follows order among elements of one kind.
    w.Begin(record).Int(0);
    w.Begin("Version").Int(version).End();
    // The name is "Set::" plus the record name, for example "Set::LayerElementNormal".
    w.Begin("Name").String("Set::" + record).End();
    w.Begin("MappingInformationType").String(mapping).End();
    w.Begin("ReferenceInformationType").String(reference).End();
    // Returns the writer with the element record still open: the caller writes the data records
    // and must close it with End.
    return w;
}

// Written inside an open "Layer" record. The type names the element kind, and the index picks
// among the elements of that kind.
template <class Writer> void LayerEntry(Writer& w, const std::string& type, int32_t index)
{
    w.Begin("LayerElement");
    w.Begin("Type").String(type).End();
    w.Begin("TypedIndex").Int(index).End();
    w.End();
}

template <class Writer>
void Connect(Writer& w, const std::string& source, const std::string& destination)
{
    // Always writes an object-to-object "OO" link, so the skin tests pass only the two names.
    w.Begin("Connect").String("OO").String(source).String(destination).End();
}

std::vector<int32_t> Ints(const LayerDataArray& array)
{
    // Sizes the result from the array's count, then asks CopyAt for each entry as an Integer.
    std::vector<int32_t> values(size_t(array.Count()));
    for (size_t i = 0; i < values.size(); ++i)
        array.CopyAt(int32_t(i), &values[i], TypeCode::Integer);
    return values;
}

std::vector<std::vector<int32_t>> Polygons(const FbxMesh& mesh)
{
    // Flattens the mesh into one vector of point indices per polygon, so a test compares all
    // polygons with a single EXPECT_EQ.
    std::vector<std::vector<int32_t>> polygons;
    for (int32_t p = 0; p < mesh.PolygonCount(); ++p)
    {
        polygons.emplace_back();
        for (int32_t k = 0; k < mesh.PolygonSizeAt(p); ++k)
            polygons.back().push_back(mesh.PolygonVertexAt(p, k));
    }
    return polygons;
}

std::vector<int32_t> ClusterIndices(const FbxCluster& cluster)
{
    // The index and weight arrays share WeightedIndexCount as their length, so the two copies line
    // up entry by entry.
    return {cluster.IndexValues(), cluster.IndexValues() + cluster.WeightedIndexCount()};
}

std::vector<double> ClusterWeights(const FbxCluster& cluster)
{
    return {cluster.WeightValues(), cluster.WeightValues() + cluster.WeightedIndexCount()};
}

// kScale2 has 2 on the diagonal except its last entry, and kMove123 is the identity with 1, 2, 3
// in its last row. These two do not commute, which the transform test relies on.
const std::vector<double> kScale2 = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
const std::vector<double> kMove123 = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};

} // namespace

class Fbx6MeshesTest : public Fbx6ReadTest
{
protected:
    // Read into a document that is no scene, the mesh's layers stay as the reader left them:
    // the passes after a scene's read move its materials and textures.
    void SetUp() override
    {
        Fbx6ReadTest::SetUp();
        // Assigned after the base SetUp, so it replaces any document that step left before
        // ReadFile runs.
        document = FbxDocument::MakeInManager(manager, "document");
    }

    // One "Geometry::Cube" mesh object whose fields fill writes.
    template <class Fill> FbxMesh* ReadMesh(Fill fill)
    {
        // EXPECT rather than ASSERT, because a gtest ASSERT cannot return a value from a function
        // returning a pointer. Each caller checks the result against nullptr instead.
        EXPECT_TRUE(ReadFile(
            [&](auto& w)
            {
                WriteDefinitions(w, {"Geometry"});
                w.Begin("Objects");
                BeginObject(w, "Geometry", "Cube", "Mesh");
                // The fill records go inside the open geometry object, before that object and then
                // Objects are closed.
                fill(w);
                w.End();
                w.End();
            }))
            << status.MessageText();
        // Callers check this against nullptr before use, which also catches a read that failed
        // above.
        return ObjectCast<FbxMesh>(ObjectNamed("Geometry::Cube"));
    }
};
FBX6_ENCODINGS(Fbx6MeshesTest);

TEST_P(Fbx6MeshesTest, NegativeIndicesEndPolygons)
{
    // The third case ends on 4 with no negative value, so its last polygon {3, 4} stays open with
    // two corners, and the status still reports success.
    const struct
    {
        std::vector<int32_t> indices;
        std::vector<std::vector<int32_t>> polygons;
    } cases[] = {
        {{0, 1, -3, 3, 4, -6}, {{0, 1, 2}, {3, 4, 5}}},
        // No negative value: one open polygon.
        {{0, 1, 2}, {{0, 1, 2}}},
        {{0, 1, -3, 3, 4}, {{0, 1, 2}, {3, 4}}},
    };
    for (const auto& c : cases)
    {
        FbxMesh* mesh = ReadMesh(
            [&](auto& w)
            {
                // Eighteen zeros give six points, enough for every index up to 5 used in the
                // cases.
                DoubleRecord(w, "Vertices", std::vector<double>(18, 0.0));
                IntRecord(w, "PolygonVertexIndex", c.indices);
            });
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(Polygons(*mesh), c.polygons);
        EXPECT_TRUE(status.IsSuccess()) << status.MessageText();
    }
}

TEST_P(Fbx6MeshesTest, SubdivisionSettingsNeedSmoothness)
{
    // Without a Smoothness record the preview level of 4 is not taken, and the mesh keeps its
    // default. With Smoothness written, both values are kept.
    FbxMesh* mesh = ReadMesh([](auto& w) { w.Begin("PreviewDivisionLevels").Int(4).End(); });
    ASSERT_NE(mesh, nullptr);
    const int32_t defaultLevels = mesh->SubdivPreviewLevels();
    EXPECT_NE(defaultLevels, 4);

    mesh = ReadMesh(
        [](auto& w)
        {
            w.Begin("Smoothness").Int(2).End();
            w.Begin("PreviewDivisionLevels").Int(4).End();
        });
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->SubdivSmoothness(), 2);
    EXPECT_EQ(mesh->SubdivPreviewLevels(), 4);
}

TEST_P(Fbx6MeshesTest, TypedIndexPicksTheElementOfItsKind)
{
    FbxMesh* mesh = ReadMesh(
        [](auto& w)
        {
            WriteTwoTriangles(w);
            // Two normal elements, +z then -z, both numbered 0 by BeginElement.
            for (double z : {1.0, -1.0})
            {
                BeginElement(w, "LayerElementNormal", 101, "ByVertice", "Direct");
                DoubleRecord(w, "Normals", {0, 0, z, 0, 0, z, 0, 0, z, 0, 0, z, 0, 0, z, 0, 0, z});
                w.End();
            }
            w.Begin("Layer").Int(0);
            w.Begin("Version").Int(100).End();
            // TypedIndex 1 picks the second normal element; the first normal having z of -1 proves
            // it.
            LayerEntry(w, "LayerElementNormal", 1);
            w.End();
        });
    ASSERT_NE(mesh, nullptr);
    // Only one layer results, though two elements were read: an element that no entry names is not
    // placed on any layer.
    ASSERT_EQ(mesh->LayerCount(), 1);
    LayerElementNormal* normals = mesh->LayerAt(0)->Normals();
    ASSERT_NE(normals, nullptr);
    Vec4d first;
    ASSERT_TRUE(normals->DirectArray()->CopyAt(0, &first, TypeCode::Double4));
    EXPECT_EQ(first.z, -1.0);
    EXPECT_EQ(normals->MappingMode(), LayerMappingMode::ByVertice);
}

TEST_P(Fbx6MeshesTest, EntriesWithoutElementRecordsGetNewAllSameElements)
{
    FbxMesh* mesh = ReadMesh(
        [](auto& w)
        {
            WriteTwoTriangles(w);
            // A texture element naming its textures directly is not kept.
            BeginElement(w, "LayerElementTexture", 101, "ByPolygon", "Direct");
            IntRecord(w, "TextureId", {0, 0});
            w.End();
            w.Begin("Layer").Int(0);
            // No LayerElementMaterial record exists, yet the entry still yields a material element
            // with AllSame mapping, Direct reference and an empty index array.
            LayerEntry(w, "LayerElementMaterial", 0);
            LayerEntry(w, "LayerElementTexture", 0);
            w.End();
        });
    ASSERT_NE(mesh, nullptr);
    MeshLayer* layer = mesh->LayerAt(0);
    ASSERT_NE(layer, nullptr);
    LayerElementMaterial* materials = layer->Materials();
    ASSERT_NE(materials, nullptr);
    EXPECT_EQ(materials->MappingMode(), LayerMappingMode::AllSame);
    EXPECT_EQ(materials->ReferenceMode(), LayerReferenceMode::Direct);
    EXPECT_EQ(materials->IndexArray()->Count(), 0);
    LayerElementTexture* textures = layer->Textures(LayerKind::FirstChannel);
    ASSERT_NE(textures, nullptr);
    EXPECT_EQ(textures->MappingMode(), LayerMappingMode::AllSame);
    EXPECT_EQ(textures->ReferenceMode(), LayerReferenceMode::Direct);
    EXPECT_EQ(textures->IndexArray()->Count(), 0);
    // The element made here has an empty name, unlike the "Set::" names of elements read from the
    // file.
    EXPECT_STREQ(textures->Name().ConstChars(), "");
}

TEST_P(Fbx6MeshesTest, TextureElementsKeepBlendModeAndAlpha)
{
    const struct
    {
        const char* name;
        int32_t mode;
    } cases[] = {
        {"Screen", 5}, {"Screen\t", 12}, {"Hardlight\t", 17}, {"Add", 1}, {"MaxBlend", 31}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mode);
        FbxMesh* mesh = ReadMesh(
            [&](auto& w)
            {
                WriteTwoTriangles(w);
                BeginElement(w, "LayerElementTexture", 101, "ByPolygon", "IndexToDirect");
                w.Begin("BlendMode").String(c.name).End();
                w.Begin("TextureAlpha").Double(2.5).End();
                IntRecord(w, "TextureId", {0, 0});
                w.End();
                w.Begin("Layer").Int(0);
                LayerEntry(w, "LayerElementTexture", 0);
                w.End();
            });
        ASSERT_NE(mesh, nullptr);
        LayerElementTexture* textures = mesh->LayerAt(0)->Textures(LayerKind::FirstChannel);
        ASSERT_NE(textures, nullptr);
        EXPECT_EQ(textures->BlendMode(), c.mode);
        // The written alpha of 2.5 is not kept; the element holds 1.0.
        EXPECT_EQ(textures->Alpha(), 1.0);
        // With IndexToDirect, the TextureId values become the index array.
        EXPECT_EQ(Ints(*textures->IndexArray()), (std::vector<int32_t>{0, 0}));
    }
}

TEST_P(Fbx6MeshesTest, SmoothingIsBoolsBeforeVersion102)
{
    const struct
    {
        int32_t version;
        std::vector<int32_t> values;
    } cases[] = {{101, {1, 0}}, {102, {5, 0}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.version);
        FbxMesh* mesh = ReadMesh(
            [&](auto& w)
            {
                WriteTwoTriangles(w);
                BeginElement(w, "LayerElementSmoothing", c.version, "ByPolygon", "Direct");
                IntRecord(w, "Smoothing", {5, 0});
                w.End();
                w.Begin("Layer").Int(0);
                LayerEntry(w, "LayerElementSmoothing", 0);
                w.End();
            });
        ASSERT_NE(mesh, nullptr);
        LayerElementSmoothing* smoothing = mesh->LayerAt(0)->Smoothing();
        ASSERT_NE(smoothing, nullptr);
        EXPECT_EQ(Ints(*smoothing->DirectArray()), c.values);
    }
}

TEST_P(Fbx6MeshesTest, UserDataOfOtherTypesIsSkippedWhole)
{
    FbxMesh* mesh = ReadMesh(
        [](auto& w)
        {
            WriteTwoTriangles(w);
            // Two user-data elements, both numbered 0. The KString one is skipped whole, so entry
            // 0 reaches the float one.
            for (const char* type : {"KString", "float"})
            {
                w.Begin("LayerElementUserData").Int(0);
                w.Begin("UserDataId").Int(7).End();
                w.Begin("MappingInformationType").String("ByPolygon").End();
                w.Begin("ReferenceInformationType").String("Direct").End();
                // The field's name, type and values sit inside a UserDataArray record within the
                // element.
                w.Begin("UserDataArray");
                w.Begin("UserDataName").String(std::string("field ") + type).End();
                w.Begin("UserDataType").String(type).End();
                DoubleRecord(w, "UserData", {0.5, 1.5});
                w.End();
                w.End();
            }
            w.Begin("Layer").Int(0);
            LayerEntry(w, "LayerElementUserData", 0);
            w.End();
        });
    ASSERT_NE(mesh, nullptr);
    LayerElementUserData* userData = mesh->LayerAt(0)->UserData();
    ASSERT_NE(userData, nullptr);
    // A single field shows that nothing of the skipped element was added.
    ASSERT_EQ(userData->FieldCount(), 1);
    EXPECT_STREQ(userData->FieldNameAt(0), "field float");
    LayerDataArray* values = userData->FieldArrayAt(0);
    ASSERT_NE(values, nullptr);
    ASSERT_EQ(values->Count(), 2);
    float second = 0;
    ASSERT_TRUE(values->CopyAt(1, &second, TypeCode::Float));
    // The doubles written are read back through CopyAt as Float, so 1.5 compares as 1.5f.
    EXPECT_EQ(second, 1.5f);
}

// The layer index is not a position: each entry of a layer that does not exist appends one.
TEST_P(Fbx6MeshesTest, ALayerBeyondTheLastIsReachedOneEntryAtATime)
{
    FbxMesh* mesh = ReadMesh(
        [](auto& w)
        {
            WriteTwoTriangles(w);
            BeginElement(w, "LayerElementNormal", 101, "ByVertice", "Direct");
            DoubleRecord(w, "Normals", std::vector<double>(18, 1.0));
            w.End();
            // Layer 0 is written empty; the next record names layer 3 and carries three entries.
            w.Begin("Layer").Int(0);
            w.End();
            w.Begin("Layer").Int(3);
            for (int i = 0; i < 3; ++i)
                LayerEntry(w, "LayerElementNormal", 0);
            w.End();
        });
    ASSERT_NE(mesh, nullptr);
    // Layer 0 exists, so the first two entries each append a layer (1 and 2) without normals on
    // it. The third reaches layer 3 and places the normals there.
    ASSERT_EQ(mesh->LayerCount(), 4);
    for (int32_t layer : {0, 1, 2})
        EXPECT_EQ(mesh->LayerAt(layer)->Normals(), nullptr) << layer;
    EXPECT_NE(mesh->LayerAt(3)->Normals(), nullptr);
}

TEST_P(Fbx6MeshesTest, ShapesMovePointsAndNormalsTheyName)
{
    FbxMesh* mesh = ReadMesh(
        [](auto& w)
        {
            WriteTwoTriangles(w);
            BeginElement(w, "LayerElementNormal", 101, "ByVertice", "Direct");
            DoubleRecord(w, "Normals", std::vector<double>(18, 0.0));
            w.End();
            w.Begin("Layer").Int(0);
            LayerEntry(w, "LayerElementNormal", 0);
            w.End();
            // Indexes pick points 2 and 5. Vertices and Normals give one xyz offset per index, in
            // the same order.
            w.Begin("Shape").String("Face.Smile");
            IntRecord(w, "Indexes", {2, 5});
            DoubleRecord(w, "Vertices", {1, 0, 0, 0, 0, 1});
            DoubleRecord(w, "Normals", {0, 1, 0, 0, 0, 0});
            w.End();
        });
    ASSERT_NE(mesh, nullptr);
    // The shape comes through a blend-shape deformer at index 0 with one channel, whose first
    // target is the shape.
    auto* blend = static_cast<FbxBlendShape*>(mesh->DeformerOfTypeAt(0, kBlendShapeDeformer));
    ASSERT_NE(blend, nullptr);
    ASSERT_EQ(blend->ChannelCount(), 1);
    FbxShape* shape = blend->ChannelAt(0)->TargetAt(0);
    ASSERT_NE(shape, nullptr);
    // The shape holds all six points, not just the two it names.
    ASSERT_EQ(shape->ControlPointCount(), 6);
    for (int32_t i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(i);
        Vec4d base = mesh->ControlPointCopy(i);
        Vec4d moved = shape->ControlPointCopy(i);
        // Offsets add to the base: point 2 moves +1 in x from (1,0,0), and point 5 moves +1 in z
        // from (0,0,1).
        EXPECT_EQ(moved.x, base.x + (i == 2 ? 1 : 0));
        EXPECT_EQ(moved.y, base.y);
        EXPECT_EQ(moved.z, base.z + (i == 5 ? 1 : 0));
    }
    LayerElementNormal* normals = shape->LayerAt(0)->Normals();
    ASSERT_NE(normals, nullptr);
    Vec4d normal;
    ASSERT_TRUE(normals->DirectArray()->CopyAt(2, &normal, TypeCode::Double4));
    // Normal 2 gets the offset (0,1,0) on a zero base, so its y is 1.
    EXPECT_EQ(normal.y, 1.0);
}

// Indices the file gives are checked once the mesh is read: a polygon with a corner outside
// the points, an edge outside the corners and an element indexing outside its values are
// dropped with code 3.
TEST_P(Fbx6MeshesTest, IndicesOutOfRangeAreDropped)
{
    FbxMesh* mesh = ReadMesh(
        [](auto& w)
        {
            DoubleRecord(w, "Vertices", {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0});
            // There are four points. The second polygon {0, 9, 2} names point 9, so it is dropped;
            // the third, 2, 3, -1, becomes {2, 3, 0}.
            IntRecord(w, "PolygonVertexIndex", {0, 1, -3, 0, 9, -3, 2, 3, -1});
            // Edges 400 and -2 fall outside the corners. The loop below checks only that every
            // kept edge is in range, not the exact values.
            IntRecord(w, "Edges", {0, 1, 400, -2, 2});
            BeginElement(w, "LayerElementUV", 101, "ByPolygonVertex", "IndexToDirect");
            DoubleRecord(w, "UV", {0, 0, 1, 0});
            // UVIndex 7 is past the two UVs, and NormalsIndex -5 is negative. Each drops its whole
            // element, so both layer slots end up null.
            IntRecord(w, "UVIndex", {0, 1, 0, 1, 0, 1, 7, 0, 1});
            w.End();
            BeginElement(w, "LayerElementNormal", 101, "ByPolygonVertex", "IndexToDirect");
            DoubleRecord(w, "Normals", {0, 0, 1});
            IntRecord(w, "NormalsIndex", {0, 0, 0, 0, 0, 0, 0, 0, -5});
            w.End();
            w.Begin("Layer").Int(0);
            LayerEntry(w, "LayerElementUV", 0);
            LayerEntry(w, "LayerElementNormal", 0);
            w.End();
        });
    ASSERT_NE(mesh, nullptr);
    // The read still yields a mesh; only the status carries InvalidParameter.
    EXPECT_EQ(status.Code(), KitStatus::InvalidParameter);
    EXPECT_EQ(Polygons(*mesh), (std::vector<std::vector<int32_t>>{{0, 1, 2}, {2, 3, 0}}));
    ASSERT_GT(mesh->EdgeCount(), 0);
    for (int32_t e = 0; e < mesh->EdgeCount(); ++e)
        EXPECT_TRUE(mesh->EdgeArray()[e] >= 0 && mesh->EdgeArray()[e] < mesh->CornerCount());
    EXPECT_EQ(mesh->LayerAt(0)->UVs(LayerKind::FirstChannel), nullptr);
    EXPECT_EQ(mesh->LayerAt(0)->Normals(), nullptr);
}

class Fbx6SkinsTest : public Fbx6ReadTest
{
protected:
    // A mesh of six points with a skin and one cluster whose fields fill writes, connected:
    // the skin to the geometry object, or, as most files do, to the model holding the mesh.
    template <class Fill> FbxCluster* ReadCluster(Fill fill, bool skinOnModel = false)
    {
        EXPECT_TRUE(ReadFile(
            [&](auto& w)
            {
                WriteDefinitions(w, {"Model", "Geometry", "Deformer"});
                w.Begin("Objects");
                if (skinOnModel)
                {
                    BeginObject(w, "Model", "Cube", "Mesh");
                    w.Begin("Version").Int(232).End();
                }
                else
                    BeginObject(w, "Geometry", "Cube", "Mesh");
                WriteTwoTriangles(w);
                w.End();
                BeginObject(w, "Deformer", "Skin", "Skin");
                w.Begin("Version").Int(101).End();
                w.End();
                BeginObject(w, "Deformer", "Bone", "Cluster");
                w.Begin("Version").Int(100).End();
                fill(w);
                w.End();
                w.End();
                w.Begin("Connections");
                if (skinOnModel)
                    Connect(w, "Model::Cube", "Model::Scene");
                Connect(w, "Deformer::Skin", skinOnModel ? "Model::Cube" : "Geometry::Cube");
                Connect(w, "Deformer::Bone", "Deformer::Skin");
                w.End();
            }))
            << status.MessageText();
        // Looks the cluster up by name, whichever way the connections attached it.
        return ObjectCast<FbxCluster>(ObjectNamed("Deformer::Bone"));
    }
};
FBX6_ENCODINGS(Fbx6SkinsTest);

TEST_P(Fbx6SkinsTest, ModeNamesInAnyCase)
{
    const struct
    {
        const char* text;
        int32_t mode;
    } cases[] = {{"additive", 1}, {"Additive", 1}, {"TOTAL1", 2}, {"Normalize", 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        FbxCluster* cluster = ReadCluster([&](auto& w) { w.Begin("Mode").String(c.text).End(); });
        ASSERT_NE(cluster, nullptr);
        EXPECT_EQ(cluster->LinkBlendMode(), c.mode);
    }
}

TEST_P(Fbx6SkinsTest, TheTransformIsTheLinkTimesTheTransform)
{
    FbxCluster* cluster = ReadCluster(
        [](auto& w)
        {
            DoubleRecord(w, "Transform", kMove123);
            DoubleRecord(w, "TransformLink", kScale2);
        });
    ASSERT_NE(cluster, nullptr);
    const AffineMatrix link(kScale2.data());
    const AffineMatrix transform(kMove123.data());
    // ReadTransform is kScale2 times kMove123. The EXPECT_NE shows that the order matters for
    // these matrices.
    EXPECT_EQ(cluster->ReadTransform(), link * transform);
    EXPECT_NE(cluster->ReadTransform(), transform * link);
    EXPECT_EQ(cluster->ReadTransformLink(), link);

    // Without TransformLink the link is the identity, so the transform reads back as kMove123
    // unchanged.
    cluster = ReadCluster([](auto& w) { DoubleRecord(w, "Transform", kMove123); });
    ASSERT_NE(cluster, nullptr);
    EXPECT_EQ(cluster->ReadTransform(), transform);
    EXPECT_EQ(cluster->ReadTransformLink(), AffineMatrix());
}

TEST_P(Fbx6SkinsTest, WeightsNeedIndices)
{
    // Weights without an Indexes record leave no weighted entries.
    FbxCluster* cluster = ReadCluster([](auto& w) { DoubleRecord(w, "Weights", {0.5, 0.5}); });
    ASSERT_NE(cluster, nullptr);
    EXPECT_EQ(cluster->WeightedIndexCount(), 0);

    cluster = ReadCluster(
        [](auto& w)
        {
            IntRecord(w, "Indexes", {1, 4});
            DoubleRecord(w, "Weights", {0.25, 0.75});
        });
    ASSERT_NE(cluster, nullptr);
    EXPECT_EQ(ClusterIndices(*cluster), (std::vector<int32_t>{1, 4}));
    EXPECT_EQ(ClusterWeights(*cluster), (std::vector<double>{0.25, 0.75}));
    EXPECT_TRUE(status.IsSuccess()) << status.MessageText();
}

TEST_P(Fbx6SkinsTest, LinkAccuracyWhenGiven)
{
    ASSERT_TRUE(ReadFile(
        [](auto& w)
        {
            WriteDefinitions(w, {"Deformer"});
            w.Begin("Objects");
            BeginObject(w, "Deformer", "Plain", "Skin");
            w.Begin("Version").Int(101).End();
            w.End();
            BeginObject(w, "Deformer", "Exact", "Skin");
            w.Begin("Link_DeformAcuracy").Double(12.5).End();
            w.End();
            w.End();
        }))
        << status.MessageText();
    auto* plain = ObjectCast<FbxSkin>(ObjectNamed("Deformer::Plain"));
    auto* exact = ObjectCast<FbxSkin>(ObjectNamed("Deformer::Exact"));
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(exact, nullptr);
    // Compared with a fresh skin's default rather than a number, since "Plain" writes no accuracy
    // record.
    EXPECT_EQ(plain->LinkAccuracy(), FbxSkin::MakeInManager(manager, "fresh")->LinkAccuracy());
    EXPECT_EQ(exact->LinkAccuracy(), 12.5);
}

// Once the connections say which geometry a cluster deforms, its indices outside the geometry's
// points are dropped with their weights (code 3).
TEST_P(Fbx6SkinsTest, ClusterIndicesOutsideThePointsAreDropped)
{
    for (const bool skinOnModel : {false, true})
    {
        SCOPED_TRACE(skinOnModel ? "skin on the model" : "skin on the geometry");
        // Reset on each round, so the code checked comes from this read alone.
        status.Reset();
        FbxCluster* cluster = ReadCluster(
            [](auto& w)
            {
                // 99 (past points 0 to 5) and -1 are dropped with their weights 0.2 and 0.4; 0 and
                // 5 keep 0.1 and 0.3.
                IntRecord(w, "Indexes", {0, 99, 5, -1});
                DoubleRecord(w, "Weights", {0.1, 0.2, 0.3, 0.4});
            },
            skinOnModel);
        ASSERT_NE(cluster, nullptr);
        EXPECT_EQ(status.Code(), KitStatus::InvalidParameter);
        EXPECT_EQ(ClusterIndices(*cluster), (std::vector<int32_t>{0, 5}));
        EXPECT_EQ(ClusterWeights(*cluster), (std::vector<double>{0.1, 0.3}));
    }
}

// The older form: "Link" records inside the geometry, a cluster each on a skin made for them.
TEST_P(Fbx6SkinsTest, LinkRecordsMakeClustersWhoseIndicesAreChecked)
{
    ASSERT_TRUE(ReadFile(
        [](auto& w)
        {
            WriteDefinitions(w, {"Geometry"});
            w.Begin("Objects");
            BeginObject(w, "Geometry", "Cube", "Mesh");
            WriteTwoTriangles(w);
            // The Link record carries the bone name, mode, indices, weights and transform. Index 6
            // is one past the six points, so it and its weight 1 are dropped.
            w.Begin("Link").String("Model::Bone");
            w.Begin("Mode").String("Total1").End();
            IntRecord(w, "Indexes", {3, 6});
            DoubleRecord(w, "Weights", {0.5, 1});
            DoubleRecord(w, "Transform", kMove123);
            w.End();
            w.End();
            w.End();
        }))
        << status.MessageText();
    auto* mesh = ObjectCast<FbxMesh>(ObjectNamed("Geometry::Cube"));
    ASSERT_NE(mesh, nullptr);
    auto* skin = static_cast<FbxSkin*>(mesh->DeformerOfTypeAt(0, kSkinDeformer));
    ASSERT_NE(skin, nullptr);
    // The reader makes one skin holding one cluster for the single Link record.
    ASSERT_EQ(skin->ClusterCount(), 1);
    FbxCluster* cluster = skin->ClusterAt(0);
    EXPECT_STREQ(cluster->LinkNodeName().ConstChars(), "Model::Bone");
    EXPECT_EQ(cluster->LinkBlendMode(), 2);
    EXPECT_EQ(ClusterIndices(*cluster), std::vector<int32_t>{3});
    EXPECT_EQ(ClusterWeights(*cluster), std::vector<double>{0.5});
    // ReadFile returned true even with this code, so a dropped index does not fail the read.
    EXPECT_EQ(status.Code(), KitStatus::InvalidParameter);
}
