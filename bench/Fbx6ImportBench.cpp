// A whole import of 6.x files through the importer and the 6.x reader into a scene, beside the
// 7.x import of the 7400 yardstick: the 6100 binary file has the yardstick's shape (500 meshes
// of 3980 polygons, 40 of them n-gons, each mesh in its model with per-corner normals, indexed
// UVs and one material, nodes chained five deep, a take with 60 keys on translation and rotation
// of every node), big arrays compressed; it should import in no more than 1.2 times the 7.x
// time. The ASCII form of the same scene with 5, 10 and 20 meshes shows the text read growing
// linearly (ns_per_byte stays put).
//
// The 6.x files are written once by the fixture writers into ../bigfiles/ (or the folder
// KESTROVA_BIGFILES names); the 7400 yardstick is ../bigfiles/big.fbx (or KESTROVA_BIG_FBX),
// made by ../shared/tools/gen_fbx.py --meshes 500 --polys 3980 --ngons 40 --keys 60 --depth 5.
#include "fileio/FbxImporter.h"
#include "objects/FbxObjectManager.h"
#include "scene/FbxScene.h"
#include "support/AsciiFbxWriter.h"
#include "support/BinaryFbxWriter.h"
#include "support/Fbx6ArrayValues.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <type_traits>
#include <vector>

namespace
{

using namespace kit;
using kit_test::AsciiFbxWriter;
using kit_test::BinaryFbxWriter;
using kit_test::DoubleRecord;
using kit_test::IntRecord;

constexpr int kPolygons = 3980;
constexpr int kNgons = 40;
constexpr int kKeys = 60;
constexpr int kDepth = 5;
// Ticks per frame at 24 frames a second: 1924423250. The last key sits at 59 times this, which is
// past the int32 range, so the products must stay 64-bit (an int times this int64_t is 64-bit).
constexpr int64_t kTicksPerFrame = 46186158000 / 24;

// One mesh's arrays: a near-square grid of quads over a wavy surface, then n-gon islands of 5 to
// 8 corners with points of their own.
struct MeshArrays
{
    // Three doubles per point: the grid's points row by row, then each n-gon's own points.
    std::vector<double> points;
    // Point indices per corner; the last corner of each polygon is stored as -(index) - 1 to close
    // it.
    std::vector<int32_t> polygonVertices;
    // Three entries per quad and one per n-gon corner, each a corner's position in
    // polygonVertices.
    std::vector<int32_t> edges;
    std::vector<double> normals; // one per corner
    std::vector<double> uvs;     // one per point, indexed by corner
    // One per corner, equal to the corner's point index, since uvs is filled point by point.
    std::vector<int32_t> uvIndices;
};

MeshArrays MakeMesh(int seed)
{
    MeshArrays m;
    // For 3940 quads: cols = round(sqrt 3940) = 63, rows = ceil(3940 / 63) = 63, and the last row
    // holds 3940 - 62 * 63 = 34 quads, so the grid gives exactly `quads`.
    const int quads = kPolygons - kNgons;
    const int cols = int(std::lround(std::sqrt(double(quads))));
    const int rows = (quads + cols - 1) / cols;
    const int last = quads - (rows - 1) * cols;
    // Points per full row. The last point row holds only last + 1 = 35 points, but it starts at
    // rows * width like the others, so b below needs no special case.
    const int width = cols + 1;
    // Dividing by the longer side keeps the grid within -0.5 to 0.5 in x and z.
    const double step = 1.0 / std::max(rows, cols);
    const double phase = 0.37 * seed;
    auto addPoint = [&](double x, double y, double z, double u, double v)
    {
        // Stored as float precision, as modelling tools write them.
        for (double value : {x, y, z})
            m.points.push_back(double(float(value)));
        m.uvs.push_back(double(float(u)));
        m.uvs.push_back(double(float(v)));
    };
    // There are rows + 1 point rows; all of them but the last are full.
    for (int i = 0; i <= rows; ++i)
        for (int j = 0; j < (i < rows ? width : last + 1); ++j)
            addPoint((j - cols / 2.0) * step, 0.05 * std::sin(0.2 * j + phase) * std::cos(0.1 * i),
                     (i - rows / 2.0) * step, double(j) / cols, double(i) / rows);
    // Each corner adds its UV index and a normal of its own, so normals and uvIndices grow in step
    // with polygonVertices.
    auto corner = [&](int point)
    {
        m.uvIndices.push_back(point);
        const double nx = -0.01 * std::cos(0.2 * (point % width) + phase);
        // The normal is normalised; for nx = -0.01 the length is about 1.00005 and the normal
        // about (-0.0099995, 0.99995, 0).
        const double length = std::sqrt(nx * nx + 1.0);
        for (double value : {nx / length, 1.0 / length, 0.0})
            m.normals.push_back(double(float(value)));
    };
    // Quads run a, b, b + 1, a + 1, with b the point one row further on; the last quad row stops
    // at `last`.
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < (i < rows - 1 ? cols : last); ++j)
        {
            const int a = i * width + j, b = (i + 1) * width + j;
            const int start = int(m.polygonVertices.size());
            for (int point : {a, b, b + 1, a + 1})
                corner(point);
            // Writing -(a + 1) - 1 closes the quad on point a + 1; for example, point 10 is
            // written as -11.
            m.polygonVertices.insert(m.polygonVertices.end(), {a, b, b + 1, -(a + 1) - 1});
            m.edges.insert(m.edges.end(), {start, start + 1, start + 2});
        }
    // Each n-gon gets `size` new points on a circle of radius 0.02 at height 0.2, shared with
    // nothing else.
    for (int k = 0; k < kNgons; ++k)
    {
        // Sizes cycle through 5 to 8 corners, shifted by the seed, so the corner totals differ
        // between meshes.
        const int size = 5 + (k + seed) % 4;
        // This is the index of the n-gon's first point: the number of points so far.
        const int first = int(m.points.size() / 3);
        const int start = int(m.polygonVertices.size());
        for (int c = 0; c < size; ++c)
        {
            const double angle = -6.283185307 * c / size;
            addPoint(0.3 * std::cos(0.7 * k) + 0.02 * std::cos(angle), 0.2,
                     0.3 * std::sin(0.7 * k) + 0.02 * std::sin(angle), 0.5 + 0.5 * std::cos(angle),
                     0.5 + 0.5 * std::sin(angle));
            corner(first + c);
            // Only the last corner is written negated, which closes the n-gon.
            m.polygonVertices.push_back(c + 1 < size ? first + c : -(first + c) - 1);
            m.edges.push_back(start + c);
        }
    }
    return m;
}

// Lists as 6.x files write them, typed arrays compressed from 1 KiB on as writers do.
template <class Writer> void Doubles(Writer& w, const char* name, const std::vector<double>& values)
{
    // An array is compressed once its raw bytes reach 1024, that is from 128 doubles on.
    DoubleRecord(w, name, values, values.size() * 8 >= 1024);
}

template <class Writer> void Ints(Writer& w, const char* name, const std::vector<int32_t>& values)
{
    // From 256 ints on; the one-entry Materials list (4 bytes) stays plain.
    IntRecord(w, name, values, values.size() * 4 >= 1024);
}

template <class Writer>
void Element(Writer& w, const char* record, const char* name, const char* mapping,
             const char* reference)
{
    // The record is left open: the caller writes the element's arrays into it and then calls End.
    w.Begin(record).Int(0);
    w.Begin("Version").Int(101).End();
    w.Begin("Name").String(name).End();
    w.Begin("MappingInformationType").String(mapping).End();
    w.Begin("ReferenceInformationType").String(reference).End();
}

std::string MeshName(int i)
{
    return "Mesh" + std::to_string(i);
}

// The model of a mesh with its geometry fields inside, as 6.x files keep them.
template <class Writer> void WriteMeshModel(Writer& w, int i, const MeshArrays& m)
{
    w.Begin("Model").String(MeshName(i), "Model").String("Mesh");
    w.Begin("Version").Int(232).End();
    w.Begin("Properties60");
    w.Begin("Property").String("Lcl Translation").String("Lcl Translation").String("A+");
    w.Double(i % 7).Double(0).Double(i % 11).End();
    w.End();
    w.Begin("MultiLayer").Int(0).End();
    w.Begin("Shading").String("Y").End();
    Doubles(w, "Vertices", m.points);
    Ints(w, "PolygonVertexIndex", m.polygonVertices);
    Ints(w, "Edges", m.edges);
    w.Begin("GeometryVersion").Int(124).End();
    // The matching End follows the array, closing each element after its data.
    Element(w, "LayerElementNormal", "", "ByPolygonVertex", "Direct");
    Doubles(w, "Normals", m.normals);
    w.End();
    Element(w, "LayerElementUV", "map1", "ByPolygonVertex", "IndexToDirect");
    Doubles(w, "UV", m.uvs);
    Ints(w, "UVIndex", m.uvIndices);
    w.End();
    Element(w, "LayerElementMaterial", "", "AllSame", "IndexToDirect");
    // With AllSame, the single index 0 gives every polygon the model's one material.
    Ints(w, "Materials", {0});
    w.End();
    w.Begin("Layer").Int(0);
    w.Begin("Version").Int(100).End();
    // Layer 0 points at element 0 of each of the three types written above.
    for (const char* type : {"LayerElementNormal", "LayerElementMaterial", "LayerElementUV"})
    {
        w.Begin("LayerElement");
        w.Begin("Type").String(type).End();
        w.Begin("TypedIndex").Int(0).End();
        w.End();
    }
    w.End();
    w.End();
}

template <class Writer> void WriteMaterial(Writer& w, int i)
{
    w.Begin("Material").String("Material" + std::to_string(i), "Material").String("");
    w.Begin("Version").Int(102).End();
    w.Begin("ShadingModel").String("phong").End();
    w.Begin("MultiLayer").Int(0).End();
    w.Begin("Properties60");
    w.Begin("Property").String("DiffuseColor").String("ColorRGB").String("");
    w.Double(0.8).Double(0.1 * (i % 10)).Double(0.2).End();
    w.Begin("Property").String("ShininessExponent").String("double").String("").Double(20).End();
    w.End();
    w.End();
}

// Keys of a channel: linear, on every frame, a sine around the default.
template <class Writer> void WriteChannel(Writer& w, const char* name, double base, double phase)
{
    w.Begin("Channel").String(name);
    w.Begin("Default").Double(base).End();
    w.Begin("KeyVer").Int(4005).End();
    w.Begin("KeyCount").Int(kKeys).End();
    w.Begin("Key");
    for (int k = 0; k < kKeys; ++k)
    {
        // The sine spans one period over the take: its argument runs from phase at key 0 to phase
        // + 6.283 at key 59.
        w.Long(k * kTicksPerFrame).Double(base + std::sin(phase + 6.283 * k / (kKeys - 1)));
        // Each key ends with its interpolation flag: a char value in binary, a bare token in
        // ASCII.
        if constexpr (std::is_same_v<Writer, BinaryFbxWriter>)
            w.Char('L');
        else
            w.Token("L");
    }
    w.End();
    w.End();
}

template <class Writer> void WriteScene(Writer& w, int meshes)
{
    w.Begin("Definitions");
    w.Begin("Version").Int(100).End();
    // Models, materials and the one GlobalSettings: 1001 for 500 meshes.
    w.Begin("Count").Int(2 * meshes + 1).End();
    for (auto [type, count] :
         {std::pair{"Model", meshes}, {"Material", meshes}, {"GlobalSettings", 1}})
        w.Begin("ObjectType").String(type).Begin("Count").Int(count).End().End();
    w.End();

    w.Begin("Objects");
    for (int i = 0; i < meshes; ++i)
        WriteMeshModel(w, i, MakeMesh(i));
    for (int i = 0; i < meshes; ++i)
        WriteMaterial(w, i);
    w.Begin("GlobalSettings");
    w.Begin("Version").Int(1000).End();
    w.Begin("Properties60");
    w.Begin("Property").String("TimeMode").String("enum").String("").Int(11).End();
    w.End();
    w.End();
    w.End();

    w.Begin("Connections");
    for (int i = 0; i < meshes; ++i)
    {
        // Meshes form chains of kDepth: 0, 5, 10 and so on hang from the scene, and every other
        // mesh hangs from the one before it, so mesh 7 sits in the chain 5, 6, 7, 8, 9.
        const std::string parent = i % kDepth == 0 ? "Model::Scene" : "Model::" + MeshName(i - 1);
        w.Begin("Connect").String("OO").String("Model::" + MeshName(i)).String(parent).End();
        w.Begin("Connect")
            .String("OO")
            .String("Material::Material" + std::to_string(i))
            .String("Model::" + MeshName(i))
            .End();
    }
    w.End();

    w.Begin("Takes");
    w.Begin("Current").String("Take 001").End();
    w.Begin("Take").String("Take 001");
    w.Begin("FileName").String("Take_001.tak").End();
    // The take runs from frame 0 to frame 59, the span of the keys.
    w.Begin("LocalTime").Long(0).Long((kKeys - 1) * kTicksPerFrame).End();
    w.Begin("ReferenceTime").Long(0).Long((kKeys - 1) * kTicksPerFrame).End();
    for (int i = 0; i < meshes; ++i)
    {
        w.Begin("Model").String("Model::" + MeshName(i));
        w.Begin("Version").Double(1.1).End();
        w.Begin("Channel").String("Transform");
        for (const char* group : {"T", "R"})
        {
            w.Begin("Channel").String(group);
            for (const char* axis : {"X", "Y", "Z"})
                WriteChannel(w, axis, i % 5, 0.1 * i + axis[0]);
            w.End();
        }
        w.End();
        w.End();
    }
    w.End();
    w.End();
}

std::filesystem::path BigFilesFolder()
{
    const char* folder = std::getenv("KESTROVA_BIGFILES");
    return folder ? std::filesystem::path(folder)
                  : std::filesystem::path(KESTROVA_SOURCE_DIR) / "../bigfiles";
}

// The 6.x file, written when missing.
std::string SceneFile(bool binary, int meshes)
{
    std::filesystem::create_directories(BigFilesFolder());
    const std::filesystem::path path =
        BigFilesFolder() /
        ("big6_" + std::to_string(meshes) + (binary ? "_binary" : "_ascii") + ".fbx");
    // An existing file is reused whatever it holds, so after a change to the writers the old files
    // must be deleted before they are written again.
    if (std::filesystem::exists(path))
        return path.string();
    std::ofstream out(path, std::ios::binary);
    if (binary)
    {
        BinaryFbxWriter::Options options;
        options.version = 6100;
        BinaryFbxWriter w(options);
        w.HeaderExtension(6100);
        w.Identity(std::string(16, '\x2a'), "2026-12-14 20:00:00:000");
        WriteScene(w, meshes);
        out << w.Finish();
    }
    else
    {
        AsciiFbxWriter w("6.1.0");
        w.HeaderExtension(6100);
        WriteScene(w, meshes);
        out << w.Text();
    }
    return path.string();
}

void ImportRounds(benchmark::State& state, const std::string& path)
{
    // A missing file skips the benchmark before any round runs.
    if (!std::filesystem::exists(path))
    {
        state.SkipWithError(("missing " + path).c_str());
        return;
    }
    for (auto _ : state)
    {
        // Making the manager, importer and scene, and disposing of them, stay outside the timing;
        // only PrepareFile and RunImport are timed.
        state.PauseTiming();
        FbxObjectManager* manager = FbxObjectManager::MakeManager();
        FbxImporter* importer = FbxImporter::MakeInstance(manager, "");
        FbxScene* scene = FbxScene::MakeInManager(manager, "scene");
        state.ResumeTiming();
        const bool read =
            importer->PrepareFile(path.c_str(), -1, nullptr) && importer->RunImport(scene);
        state.PauseTiming();
        if (!read)
            state.SkipWithError(importer->Status().MessageText());
        manager->DisposeManager();
        // Timing resumes before the loop is left, so each pause is matched.
        state.ResumeTiming();
        if (!read)
            break;
    }
    const double bytes = double(std::filesystem::file_size(path));
    // This takes the file size each round, whatever the round's outcome.
    state.SetBytesProcessed(int64_t(state.iterations() * bytes));
    state.counters["MB"] = bytes / 1e6;
    // As an inverted, iteration-invariant rate, the counter shows time per byte; it stays put when
    // import time grows in proportion to file size.
    state.counters["ns_per_byte"] = benchmark::Counter(
        bytes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Fbx6Binary(benchmark::State& state)
{
    ImportRounds(state, SceneFile(true, int(state.range(0))));
}
// Three rounds of the 500-mesh binary scene, the shape of the 7.x yardstick it is set beside.
BENCHMARK(BM_Fbx6Binary)->Arg(500)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Fbx6Ascii(benchmark::State& state)
{
    ImportRounds(state, SceneFile(false, int(state.range(0))));
}
// Three scene sizes, each twice the last, to show that time per byte holds steady for the text
// read.
BENCHMARK(BM_Fbx6Ascii)
    ->Arg(5)
    ->Arg(10)
    ->Arg(20)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The 7.x yardstick beside it.
void BM_Fbx7Yardstick(benchmark::State& state)
{
    const char* named = std::getenv("KESTROVA_BIG_FBX");
    // KESTROVA_BIG_FBX takes precedence; otherwise big.fbx in the big-files folder is used, and if
    // neither file exists the benchmark is skipped.
    ImportRounds(state, named ? named : (BigFilesFolder() / "big.fbx").string());
}
BENCHMARK(BM_Fbx7Yardstick)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
