#pragma once
// Small FBX scenes for the tests of what a run writes: the sample scene, textured cubes (with
// embedded images and a spot light when asked), and a grid whose model and animation files are
// as large as a test needs.

#include "support/AsciiFbxWriter.h"
#include "support/SampleScene.h"

#include <string>
#include <vector>

namespace converter_test
{

// The fixture writers' sample scene as an ASCII file.
inline std::string SampleFbx()
{
    kit_test::AsciiFbxWriter file("7.4.0");
    file.HeaderExtension(7400);
    kit_test::WriteSampleScene(file);
    return file.Text();
}

// A node showing the sample's cube, with a material of its own whose diffuse colour has a
// texture of the file name (none when empty), its image embedded in the file when given.
struct TexturedCube
{
    std::string node;
    std::string material;
    std::string texture;
    std::string embedded = "";
};

// What follows the header extension in a scene of textured cubes and, when named, a spot light
// (which gets a generated shape texture with its parameter file).
template <class Writer>
void WriteTexturedCubes(Writer& file, const std::vector<TexturedCube>& cubes,
                        const std::string& spotLight = "")
{
    using namespace kit_test::sample_scene;
    file.Begin("Definitions");
    for (const char* type : {"Model", "NodeAttribute", "Geometry", "Material", "Texture", "Video"})
        file.Begin("ObjectType").String(type).Begin("Count").Int(1).End().End();
    file.End();
    file.Begin("Objects");
    CubeMesh(file);
    const double transform[3][3] = {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}};
    for (std::size_t i = 0; i < cubes.size(); ++i)
    {
        const int64_t id = 1000 + 10 * int64_t(i);
        Model(file, id, cubes[i].node, "Mesh", transform);
        BeginObject(file, "Material", id + 1, cubes[i].material, "Material", "");
        file.Begin("ShadingModel").String("lambert").End();
        file.End();
        if (cubes[i].texture.empty())
            continue;
        BeginObject(file, "Texture", id + 2, "Map", "Texture", "");
        file.Begin("FileName").String(cubes[i].texture).End();
        file.Begin("RelativeFilename").String(cubes[i].texture).End();
        file.End();
        if (cubes[i].embedded.empty())
            continue;
        BeginObject(file, "Video", id + 3, "Map", "Video", "Clip");
        file.Begin("Type").String("Clip").End();
        file.Begin("Properties70");
        P(file, "Path", "KString", "XRefUrl", "").String(cubes[i].texture).End();
        file.End();
        file.Begin("RelativeFilename").String(cubes[i].texture).End();
        file.Begin("Content").Raw(cubes[i].embedded).End();
        file.End();
    }
    if (!spotLight.empty())
    {
        Model(file, 900, spotLight, "Light", transform);
        BeginObject(file, "NodeAttribute", 901, spotLight, "NodeAttribute", "Light");
        file.Begin("Properties70");
        P(file, "LightType", "enum", "", "").Int(2).End();
        file.End();
        file.End();
    }
    file.End();
    file.Begin("Connections");
    for (std::size_t i = 0; i < cubes.size(); ++i)
    {
        const int64_t id = 1000 + 10 * int64_t(i);
        Connect(file, "OO", id, 0);
        Connect(file, "OO", kCubeMesh, id);
        Connect(file, "OO", id + 1, id);
        if (!cubes[i].texture.empty())
            Connect(file, "OP", id + 2, id + 1, "DiffuseColor");
        if (!cubes[i].embedded.empty())
            Connect(file, "OO", id + 3, id + 2);
    }
    if (!spotLight.empty())
    {
        Connect(file, "OO", 900, 0);
        Connect(file, "OO", 901, 900);
    }
    file.End();
}

// The textured cubes (and spot light) as an ASCII file.
inline std::string TexturedCubesFbx(const std::vector<TexturedCube>& cubes,
                                    const std::string& spotLight = "")
{
    kit_test::AsciiFbxWriter file("7.4.0");
    file.HeaderExtension(7400);
    WriteTexturedCubes(file, cubes, spotLight);
    return file.Text();
}

// One node, "Grid", showing a flat mesh of n x n quads (its model file takes about 37 n^2
// bytes), its translation keyed from 0 at 0 s to 100 at 100 s: an animation of its frames
// keys every one of them.
inline std::string GridFbx(int n)
{
    using namespace kit_test::sample_scene;
    kit_test::AsciiFbxWriter file("7.4.0");
    file.HeaderExtension(7400);
    file.Begin("Definitions");
    for (const char* type : {"Model", "Geometry", "AnimationStack", "AnimationLayer",
                             "AnimationCurveNode", "AnimationCurve"})
        file.Begin("ObjectType").String(type).Begin("Count").Int(1).End().End();
    file.End();
    file.Begin("Objects");
    std::vector<double> points;
    for (int y = 0; y <= n; ++y)
        for (int x = 0; x <= n; ++x)
            points.insert(points.end(), {double(x), double(y), 0.0});
    std::vector<int32_t> corners;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            const int32_t first = y * (n + 1) + x;
            corners.insert(corners.end(), {first, first + 1, first + n + 2, ~(first + n + 1)});
        }
    BeginObject(file, "Geometry", 10, "Grid", "Geometry", "Mesh");
    file.Begin("Vertices").DoubleArray(points).End();
    file.Begin("PolygonVertexIndex").IntArray(corners).End();
    file.End();
    const double transform[3][3] = {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}};
    Model(file, 11, "Grid", "Mesh", transform);
    BeginObject(file, "AnimationStack", 20, "Take 001", "AnimStack", "");
    file.Begin("Properties70").End();
    file.End();
    BeginObject(file, "AnimationLayer", 21, "BaseLayer", "AnimLayer", "");
    file.Begin("Properties70").End();
    file.End();
    BeginObject(file, "AnimationCurveNode", 22, "T", "AnimCurveNode", "");
    file.Begin("Properties70");
    P(file, "d|X", "Number", "", "A").Double(0).End();
    file.End();
    file.End();
    BeginObject(file, "AnimationCurve", 23, "", "AnimCurve", "");
    file.Begin("Default").Double(0).End();
    file.Begin("KeyVer").Int(4009).End();
    file.Begin("KeyTime").LongArray({0, 100 * 46186158000}).End();
    file.Begin("KeyValueFloat").FloatArray({0, 100}).End();
    file.Begin("KeyAttrFlags").IntArray({24840}).End();
    file.Begin("KeyAttrDataFloat").FloatArray({0, 0, 0, 0}).End();
    file.Begin("KeyAttrRefCount").IntArray({2}).End();
    file.End();
    file.End();
    file.Begin("Connections");
    Connect(file, "OO", 11, 0);
    Connect(file, "OO", 10, 11);
    Connect(file, "OO", 21, 20);
    Connect(file, "OO", 22, 21);
    Connect(file, "OP", 22, 11, "Lcl Translation");
    Connect(file, "OP", 23, 22, "d|X");
    file.End();
    return file.Text();
}

} // namespace converter_test
