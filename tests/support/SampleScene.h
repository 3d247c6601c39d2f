// A small but complete 7.x scene written through either fixture writer, so that one scene can
// be read from every encoding and the results compared:
//
//   std::string binary = BinaryFile(7500, WriteSampleScene<BinaryFbxWriter>);
//   AsciiFbxWriter ascii("7.4.0");
//   ascii.HeaderExtension(7400);
//   WriteSampleScene(ascii);
//
// It holds a node tree three deep with transforms, a cube mesh with normals, UVs and a material
// element, a material with a texture on its diffuse colour, a light, a camera, and one
// animation stack whose curves move the cube. It writes what follows the header extension.
#pragma once

#include "support/FbxDefinitions.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kit_test
{

namespace sample_scene
{

// Every object below is written with its id as its first value, and Connections names objects only
// by these ids; none of them is 0, the destination the cube is connected to.
enum Id : int64_t
{
    kCubeMesh = 100,
    kCube = 101,
    kLampAttribute = 200,
    kLamp = 201,
    kCameraAttribute = 300,
    kCamera = 301,
    kMaterial = 400,
    kTexture = 500,
    kStack = 600,
    kLayer = 601,
    kCurveNode = 602,
    kCurveX = 603,
    kCurveY = 604,
};

// Opens a "P" record with its four strings (name, type, label, flags) and leaves it open, so the
// caller appends the property's values and then calls End.
template <class Writer>
Writer& P(Writer& writer, const std::string& name, const std::string& type,
          const std::string& label, const std::string& flags)
{
    return writer.Begin("P").String(name).String(type).String(label).String(flags);
}

// Writes a three-double property whose type string repeats its name, so "Lcl Scaling" gets type
// "Lcl Scaling", with an empty label and flags "A". The record is closed here.
template <class Writer> void Vector3(Writer& writer, const std::string& name, double x, double y,
                                     double z)
{
    P(writer, name, name, "", "A").Double(x).Double(y).Double(z).End();
}

// Opens an object record whose values are the id, then "name" joined with className (so readers
// see e.g. "Model::Cube"), then the subtype. It stays open for the object's children, and each
// caller closes it with End.
template <class Writer>
Writer& BeginObject(Writer& writer, const std::string& type, int64_t id, const std::string& name,
                    const std::string& className, const std::string& subType)
{
    return writer.Begin(type).Long(id).String(name, className).String(subType);
}

// Writes a "C" record with kind, source id and destination id. "OP" links also carry the
// destination property's name as a fourth value. An empty property adds no value, so "OO" links
// have exactly three values.
template <class Writer>
void Connect(Writer& writer, const std::string& kind, int64_t source, int64_t destination,
             const std::string& property = "")
{
    writer.Begin("C").String(kind).Long(source).Long(destination);
    if (!property.empty())
        writer.String(property);
    writer.End();
}

// Opens a layer element with index 0, its version, an empty name and the mapping and reference
// types. It is left open so the caller adds the data arrays and then closes it.
template <class Writer>
Writer& BeginElement(Writer& writer, const std::string& record, int32_t version,
                     const std::string& mapping, const std::string& reference)
{
    writer.Begin(record).Int(0);
    writer.Begin("Version").Int(version).End();
    writer.Begin("Name").String("").End();
    writer.Begin("MappingInformationType").String(mapping).End();
    writer.Begin("ReferenceInformationType").String(reference).End();
    return writer;
}

// A "Layer" entry pointing at the element of the given type with typed index 0, the only one of
// each type the mesh has.
template <class Writer> void LayerEntry(Writer& writer, const std::string& type)
{
    writer.Begin("LayerElement");
    writer.Begin("Type").String(type).End();
    writer.Begin("TypedIndex").Int(0).End();
    writer.End();
}

// Eight corners as 24 compressed doubles, then six quads. A negative index ends a polygon and
// stands for -index-1, so 0, 1, 3, -3 is the face 0, 1, 3, 2.
template <class Writer> void CubeMesh(Writer& writer)
{
    BeginObject(writer, "Geometry", kCubeMesh, "Cube", "Geometry", "Mesh");
    writer.Begin("Properties70").End();
    writer.Begin("GeometryVersion").Int(124).End();
    writer.Begin("Vertices")
        .DoubleArray({-1, -1, 1, 1, -1, 1, -1, 1, 1, 1, 1, 1, -1, 1, -1, 1, 1, -1, -1, -1, -1, 1,
                      -1, -1},
                     true)
        .End();
    writer.Begin("PolygonVertexIndex")
        .IntArray({0, 1, 3, -3, 2, 3, 5, -5, 4, 5, 7, -7, 6, 7, 1, -1, 1, 7, 5, -4, 6, 0, 2, -5})
        .End();
    // Each face normal is repeated for its four corners: 6 x 4 x 3 = 72 doubles, one normal per
    // polygon vertex as "ByPolygonVertex"/"Direct" requires.
    std::vector<double> normals;
    const double faceNormals[6][3] = {{0, 0, 1}, {0, 1, 0},  {0, 0, -1},
                                      {0, -1, 0}, {1, 0, 0}, {-1, 0, 0}};
    for (const auto& normal : faceNormals)
        for (int corner = 0; corner < 4; ++corner)
            normals.insert(normals.end(), normal, normal + 3);
    BeginElement(writer, "LayerElementNormal", 102, "ByPolygonVertex", "Direct");
    writer.Begin("Normals").DoubleArray(normals).End();
    writer.End();
    // Four UV pairs shared by all faces: UVIndex gives each of the 24 polygon vertices one of the
    // corners 0 to 3 in turn.
    BeginElement(writer, "LayerElementUV", 101, "ByPolygonVertex", "IndexToDirect");
    writer.Begin("UV").DoubleArray({0, 0, 1, 0, 1, 1, 0, 1}).End();
    writer.Begin("UVIndex")
        .IntArray({0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3})
        .End();
    writer.End();
    // "AllSame" with the single index 0 gives every polygon the mesh's first material.
    BeginElement(writer, "LayerElementMaterial", 101, "AllSame", "IndexToDirect");
    writer.Begin("Materials").IntArray({0}).End();
    writer.End();
    // Layer 0 lists the three elements above. The first End closes the layer and the second closes
    // the Geometry opened by BeginObject.
    writer.Begin("Layer").Int(0);
    writer.Begin("Version").Int(100).End();
    LayerEntry(writer, "LayerElementNormal");
    LayerEntry(writer, "LayerElementUV");
    LayerEntry(writer, "LayerElementMaterial");
    writer.End();
    writer.End();
}

// The transform's rows are translation, rotation and scaling, each written as a three-double
// property inside Properties70.
template <class Writer>
void Model(Writer& writer, int64_t id, const std::string& name, const std::string& subType,
           const double (&transform)[3][3])
{
    BeginObject(writer, "Model", id, name, "Model", subType);
    writer.Begin("Version").Int(232).End();
    writer.Begin("Properties70");
    // The attribute connected first is the node's own.
    P(writer, "DefaultAttributeIndex", "int", "Integer", "").Int(0).End();
    Vector3(writer, "Lcl Translation", transform[0][0], transform[0][1], transform[0][2]);
    Vector3(writer, "Lcl Rotation", transform[1][0], transform[1][1], transform[1][2]);
    Vector3(writer, "Lcl Scaling", transform[2][0], transform[2][1], transform[2][2]);
    writer.End();
    writer.End();
}

// Key flags of two keys: cubic with automatic tangents, or linear.
inline constexpr int32_t kCubicAutoKeys = 24840;
inline constexpr int32_t kLinearKeys = 4;

// Two keys at 0 and 1 second with values first and second; Default holds first. One flag entry,
// four attribute floats and a reference count of 2 describe both keys together.
template <class Writer>
void Curve(Writer& writer, int64_t id, float first, float second, int32_t keyFlags = kCubicAutoKeys)
{
    BeginObject(writer, "AnimationCurve", id, "", "AnimCurve", "");
    writer.Begin("Default").Double(first).End();
    writer.Begin("KeyVer").Int(4009).End();
    // Ticks of 0 and 1 second.
    writer.Begin("KeyTime").LongArray({0, 46186158000}).End();
    writer.Begin("KeyValueFloat").FloatArray({first, second}).End();
    writer.Begin("KeyAttrFlags").IntArray({keyFlags}).End();
    writer.Begin("KeyAttrDataFloat").FloatArray({0, 0, 0, 0}).End();
    writer.Begin("KeyAttrRefCount").IntArray({2}).End();
    writer.End();
}

// Each helper closes every record it opens, so the writer is back inside "Objects" between calls
// and the final End closes it.
template <class Writer> void Objects(Writer& writer)
{
    writer.Begin("Objects");
    CubeMesh(writer);
    // The cube is moved to (1, 2, 3), turned 45 degrees about Y and scaled by 2.
    Model(writer, kCube, "Cube", "Mesh", {{1, 2, 3}, {0, 45, 0}, {2, 2, 2}});
    Model(writer, kLamp, "Lamp", "Light", {{4, 5, 6}, {-90, 0, 0}, {1, 1, 1}});
    Model(writer, kCamera, "Camera", "Camera", {{0, 0, 10}, {0, 0, 0}, {0.5, 0.5, 0.5}});

    // Only the light's attribute carries a property (Intensity 150); the camera's attribute has an
    // empty Properties70.
    BeginObject(writer, "NodeAttribute", kLampAttribute, "Lamp", "NodeAttribute", "Light");
    writer.Begin("Properties70");
    P(writer, "Intensity", "Number", "", "A").Double(150).End();
    writer.End();
    writer.End();
    BeginObject(writer, "NodeAttribute", kCameraAttribute, "Camera", "NodeAttribute", "Camera");
    writer.Begin("Properties70").End();
    writer.End();

    BeginObject(writer, "Material", kMaterial, "Red", "Material", "");
    writer.Begin("Version").Int(102).End();
    writer.Begin("ShadingModel").String("phong").End();
    writer.Begin("Properties70");
    P(writer, "DiffuseColor", "Color", "", "A").Double(0.8).Double(0.1).Double(0.1).End();
    writer.End();
    writer.End();

    BeginObject(writer, "Texture", kTexture, "Checker", "Texture", "");
    writer.Begin("Type").String("TextureVideoClip").End();
    writer.Begin("Version").Int(202).End();
    writer.Begin("TextureName").String("Texture::Checker").End();
    writer.Begin("Properties70").End();
    writer.Begin("FileName").String("textures/checker.png").End();
    writer.Begin("RelativeFilename").String("textures/checker.png").End();
    writer.End();

    BeginObject(writer, "AnimationStack", kStack, "Take 001", "AnimStack", "");
    writer.Begin("Properties70").End();
    writer.End();
    BeginObject(writer, "AnimationLayer", kLayer, "BaseLayer", "AnimLayer", "");
    writer.Begin("Properties70").End();
    writer.End();
    // The curve node's defaults 1, 2, 3 equal the cube's translation. Only X and Y get curves (1
    // to 5 and 2 to -2.5), so Z keeps its default of 3.
    BeginObject(writer, "AnimationCurveNode", kCurveNode, "T", "AnimCurveNode", "");
    writer.Begin("Properties70");
    P(writer, "d|X", "Number", "", "A").Double(1).End();
    P(writer, "d|Y", "Number", "", "A").Double(2).End();
    P(writer, "d|Z", "Number", "", "A").Double(3).End();
    writer.End();
    writer.End();
    Curve(writer, kCurveX, 1, 5);
    Curve(writer, kCurveY, 2, -2.5f);
    writer.End();
}

// Builds the three-deep tree cube, lamp, camera. It then attaches the mesh, node attributes and
// material to their models and ties the texture to the material's DiffuseColor. Last come the
// animation links: layer to stack, curve node to layer and to the cube's "Lcl Translation", and
// curves to the node's channels.
template <class Writer> void Connections(Writer& writer)
{
    writer.Begin("Connections");
    Connect(writer, "OO", kCube, 0);
    Connect(writer, "OO", kLamp, kCube);
    Connect(writer, "OO", kCamera, kLamp);
    // These attribute links come after the tree links; each model gets one attribute, which
    // DefaultAttributeIndex 0 picks.
    Connect(writer, "OO", kCubeMesh, kCube);
    Connect(writer, "OO", kLampAttribute, kLamp);
    Connect(writer, "OO", kCameraAttribute, kCamera);
    Connect(writer, "OO", kMaterial, kCube);
    Connect(writer, "OP", kTexture, kMaterial, "DiffuseColor");
    Connect(writer, "OO", kLayer, kStack);
    Connect(writer, "OO", kCurveNode, kLayer);
    Connect(writer, "OP", kCurveNode, kCube, "Lcl Translation");
    Connect(writer, "OP", kCurveX, kCurveNode, "d|X");
    Connect(writer, "OP", kCurveY, kCurveNode, "d|Y");
    writer.End();
}

} // namespace sample_scene

// Writes the scene's top-level records after the header extension.
template <class Writer> void WriteSampleScene(Writer& writer)
{
    // The nine object types in the order given, each listed with count 1 by WriteDefinitions.
    WriteDefinitions(writer, {"Model", "NodeAttribute", "Geometry", "Material", "Texture",
                              "AnimationStack", "AnimationLayer", "AnimationCurveNode",
                              "AnimationCurve"});
    // Objects and Connections follow Definitions as closed top-level records, so the writer's top
    // level is left open for the caller to finish.
    sample_scene::Objects(writer);
    sample_scene::Connections(writer);
}

} // namespace kit_test
