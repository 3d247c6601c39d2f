// One rule for every array record: an array whose count its stored bytes do not hold (cut
// short, or a stream that inflates to less) fails the read as a corrupt file, whatever the
// record and whatever the reader reports after it.
#include "Fbx7ReadFixture.h"

#include "foundation/KitStatus.h"

#include <functional>
#include <string>
#include <vector>

using namespace kit;
using kit_test::BeginObject;
using kit_test::BinaryFbxWriter;
using kit_test::Connect;

namespace
{

// Writes the damaged array value of a record, elements of the letter's kind.
using BadArray = std::function<void(BinaryFbxWriter&, char letter)>;

// Bytes per element for an array letter: 1 for 'b', 8 for 'd' and 'l', and 4 for any other letter,
// which covers 'i' and 'f' here.
unsigned ElementSize(char letter)
{
    switch (letter)
    {
    case 'b':
        return 1;
    case 'd':
    case 'l':
        return 8;
    default:
        return 4;
    }
}

// Twelve elements announced, 64 bytes stored.
void CutShort(BinaryFbxWriter& writer, char letter)
{
    // The flag is 0 with raw bytes, while InflatesShort passes 1 with Compress output. For 'd' or
    // 'l', twelve elements need 96 bytes against the 64 given.
    writer.ArrayValue(letter, 12, 0, std::string(64, '\0'));
}

// Four thousand elements announced, a stream of three stored: within the ratio deflate
// reaches, so only inflating tells.
void InflatesShort(BinaryFbxWriter& writer, char letter)
{
    // For 'd' the stream inflates to 24 bytes while 4000 elements need 32000.
    writer.ArrayValue(letter, 4000, 1,
                      BinaryFbxWriter::Compress(std::string(3 * ElementSize(letter), '\0')));
}

void BeginMesh(BinaryFbxWriter& writer)
{
    // Writes a valid one-triangle mesh with id 5 and leaves its object open for further records.
    BeginObject(writer, "Geometry", 5, "Cube", "Geometry", "Mesh");
    writer.Begin("Vertices").DoubleArray({0, 0, 0, 1, 0, 0, 1, 1, 0}).End();
    writer.Begin("PolygonVertexIndex").IntArray({0, 1, -3}).End();
}

// A mesh whose element record holds the damaged array in the field.
void MeshElement(BinaryFbxWriter& writer, const BadArray& bad, const std::string& record,
                 int32_t version, const std::string& reference, const char* field, char letter,
                 const std::function<void(BinaryFbxWriter&)>& before = nullptr)
{
    BeginMesh(writer);
    // The element record takes layer index 0 and stays open until after the damaged field.
    writer.Begin(record).Int(0);
    writer.Begin("Version").Int(version).End();
    writer.Begin("MappingInformationType").String("ByPolygonVertex").End();
    writer.Begin("ReferenceInformationType").String(reference).End();
    // Valid fields that some elements need before the damaged one are written here, so only the
    // field under test is bad.
    if (before)
        before(writer);
    writer.Begin(field);
    bad(writer, letter);
    // Three closings: the field, the element record, then the mesh object BeginMesh left open.
    writer.End();
    writer.End();
    writer.End();
}

void Deformer(BinaryFbxWriter& writer, const BadArray& bad, const std::string& subType,
              const char* field, char letter)
{
    // Every deformer row uses object id 11.
    BeginObject(writer, "Deformer", 11, "d", "SubDeformer", subType);
    // A cluster reads its weights only for the indices it has.
    if (subType == "Cluster" && field != std::string("Indexes"))
        writer.Begin("Indexes").IntArray({0, 1}).End();
    writer.Begin(field);
    bad(writer, letter);
    writer.End();
    writer.End();
}

void Curve(BinaryFbxWriter& writer, const BadArray& bad, const char* field, char letter)
{
    BeginObject(writer, "AnimationCurve", 12, "", "AnimCurve", "");
    writer.Begin("Default").Double(0).End();
    writer.Begin("KeyVer").Int(4009).End();
    // Each key field holds one valid element unless it is the field under test, so any failure
    // comes from the damaged field alone.
    const std::vector<std::pair<const char*, char>> fields = {
        {"KeyTime", 'l'}, {"KeyValueFloat", 'f'}, {"KeyAttrFlags", 'i'}};
    for (const auto& [name, kind] : fields)
    {
        writer.Begin(name);
        if (name == std::string(field))
            bad(writer, letter);
        else if (kind == 'l')
            writer.ArrayValue('l', 1, 0, std::string(8, '\0'));
        else
            writer.ArrayValue(kind, 1, 0, std::string(4, '\0'));
        writer.End();
    }
    writer.End();
}

// One row per array record: its name for the trace, and a writer that puts the damaged array in
// that record.
struct ArrayRecord
{
    const char* record;
    std::function<void(BinaryFbxWriter&, const BadArray&)> write;
};

const ArrayRecord kRecords[] = {
    {"Vertices",
     [](BinaryFbxWriter& w, const BadArray& bad)
     {
         BeginObject(w, "Geometry", 5, "Cube", "Geometry", "Mesh");
         w.Begin("Vertices");
         bad(w, 'd');
         w.End();
         w.Begin("PolygonVertexIndex").IntArray({0, 1, -3}).End();
         w.End();
     }},
    {"PolygonVertexIndex",
     [](BinaryFbxWriter& w, const BadArray& bad)
     {
         BeginObject(w, "Geometry", 5, "Cube", "Geometry", "Mesh");
         w.Begin("Vertices").DoubleArray({0, 0, 0, 1, 0, 0, 1, 1, 0}).End();
         w.Begin("PolygonVertexIndex");
         bad(w, 'i');
         w.End();
         w.End();
     }},
    {"Edges",
     [](BinaryFbxWriter& w, const BadArray& bad)
     {
         BeginMesh(w);
         w.Begin("Edges");
         bad(w, 'i');
         w.End();
         w.End();
     }},
    {"Normals", [](BinaryFbxWriter& w, const BadArray& bad)
     { MeshElement(w, bad, "LayerElementNormal", 101, "Direct", "Normals", 'd'); }},
    {"NormalsW",
     [](BinaryFbxWriter& w, const BadArray& bad)
     {
         // Valid Normals are written ahead of NormalsW, which holds the damage.
         MeshElement(w, bad, "LayerElementNormal", 102, "Direct", "NormalsW", 'd',
                     [](BinaryFbxWriter& e) {
                         e.Begin("Normals").DoubleArray({0, 0, 1, 0, 0, 1, 0, 0, 1}).End();
                     });
     }},
    {"UVIndex",
     [](BinaryFbxWriter& w, const BadArray& bad)
     {
         // The UV direct array is written valid, so only the index array is damaged.
         MeshElement(w, bad, "LayerElementUV", 101, "IndexToDirect", "UVIndex", 'i',
                     [](BinaryFbxWriter& e) {
                         e.Begin("UV").DoubleArray({0, 0, 1, 1}).End();
                     });
     }},
    {"Materials", [](BinaryFbxWriter& w, const BadArray& bad)
     { MeshElement(w, bad, "LayerElementMaterial", 101, "IndexToDirect", "Materials", 'i'); }},
    {"Smoothing", [](BinaryFbxWriter& w, const BadArray& bad)
     { MeshElement(w, bad, "LayerElementSmoothing", 102, "Direct", "Smoothing", 'i'); }},
    {"Visibility", [](BinaryFbxWriter& w, const BadArray& bad)
     { MeshElement(w, bad, "LayerElementVisibility", 101, "Direct", "Visibility", 'b'); }},
    {"EdgeCrease", [](BinaryFbxWriter& w, const BadArray& bad)
     { MeshElement(w, bad, "LayerElementEdgeCrease", 101, "Direct", "EdgeCrease", 'd'); }},
    {"Cluster Indexes",
     [](BinaryFbxWriter& w, const BadArray& bad) { Deformer(w, bad, "Cluster", "Indexes", 'i'); }},
    {"Cluster Weights",
     [](BinaryFbxWriter& w, const BadArray& bad) { Deformer(w, bad, "Cluster", "Weights", 'd'); }},
    {"Cluster Transform", [](BinaryFbxWriter& w, const BadArray& bad)
     { Deformer(w, bad, "Cluster", "Transform", 'd'); }},
    {"FullWeights", [](BinaryFbxWriter& w, const BadArray& bad)
     { Deformer(w, bad, "BlendShapeChannel", "FullWeights", 'd'); }},
    {"Shape Vertices",
     [](BinaryFbxWriter& w, const BadArray& bad)
     {
         BeginObject(w, "Geometry", 20, "Smile", "Geometry", "Shape");
         w.Begin("Indexes").IntArray({0, 1}).End();
         w.Begin("Vertices");
         bad(w, 'd');
         w.End();
         w.End();
     }},
    {"Pose Matrix",
     [](BinaryFbxWriter& w, const BadArray& bad)
     {
         // The model is closed at once. The pose then names node 1 in its one pose node, whose
         // matrix is damaged.
         BeginObject(w, "Model", 1, "Node", "Model", "Null").End();
         w.Begin("Pose").Long(9).String("pose", "Pose").String("BindPose");
         w.Begin("NbPoseNodes").Int(1).End();
         w.Begin("PoseNode");
         w.Begin("Node").Long(1).End();
         w.Begin("Matrix");
         bad(w, 'd');
         w.End();
         w.End();
         w.End();
     }},
    {"NurbsSurface Points",
     [](BinaryFbxWriter& w, const BadArray& bad)
     {
         BeginObject(w, "Geometry", 6, "Patch", "Geometry", "NurbsSurface");
         w.Begin("Dimensions").Int(4).Int(4).End();
         w.Begin("Points");
         bad(w, 'd');
         w.End();
         w.End();
     }},
    {"KeyTime", [](BinaryFbxWriter& w, const BadArray& bad) { Curve(w, bad, "KeyTime", 'l'); }},
    {"KeyValueFloat",
     [](BinaryFbxWriter& w, const BadArray& bad) { Curve(w, bad, "KeyValueFloat", 'f'); }},
    {"KeyAttrFlags",
     [](BinaryFbxWriter& w, const BadArray& bad) { Curve(w, bad, "KeyAttrFlags", 'i'); }},
};

} // namespace

class CorruptArraysTest : public Fbx7SceneReadTest
{
};

TEST_F(CorruptArraysTest, EveryArrayRecordFailsTheReadAsCorrupt)
{
    // Every row is written twice, once per kind of damage, and the trace names both.
    for (const ArrayRecord& row : kRecords)
        for (const auto& damaged : {std::pair<const char*, BadArray>{"cut short", CutShort},
                                    {"inflating short", InflatesShort}})
        {
            const char* damage = damaged.first;
            const BadArray& bad = damaged.second;
            SCOPED_TRACE(std::string(row.record) + ", " + damage);
            // The shared status is reset so that one case's error cannot pass for the next.
            status.Reset();
            const bool read =
                ReadBinary(7400,
                           [&](BinaryFbxWriter& writer)
                           {
                               // The definitions cover every object type the rows write. The
                               // single connection links object 1 to id 0.
                               kit_test::WriteDefinitions(writer, {"Model", "Geometry", "Deformer",
                                                                   "Pose", "AnimationCurve"});
                               writer.Begin("Objects");
                               row.write(writer, bad);
                               writer.End();
                               writer.Begin("Connections");
                               Connect(writer, "OO", 1, 0);
                               writer.End();
                           });
            // The read must return false with code InvalidFile and a message that is exactly the
            // corrupt-file text followed by the file path.
            EXPECT_FALSE(read);
            EXPECT_EQ(status.Code(), KitStatus::InvalidFile);
            EXPECT_EQ(std::string(status.MessageText()), "File is corrupted " + path);
        }
}

// The relaxed check reads such a file as far as it goes, as it does any corrupt level.
TEST_F(CorruptArraysTest, TheRelaxedCheckReadsOn)
{
    // The relaxed check is switched on through the importer's settings path before reading.
    importer->IOSettingsOf()->WriteBool("Import|AdvOptGrp|FileFormat|Fbx|RelaxedFbxCheck", true);
    EXPECT_TRUE(ReadBinary(7400,
                           [](BinaryFbxWriter& writer)
                           {
                               kit_test::WriteDefinitions(writer, {"Geometry"});
                               writer.Begin("Objects");
                               // The first row, Vertices, is cut short, yet the geometry with id 5
                               // is still made.
                               kRecords[0].write(writer, CutShort);
                               writer.End();
                           }));
    EXPECT_NE(ObjectById(5), nullptr);
}
