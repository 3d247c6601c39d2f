// Writes the seeds of the Fbx5Read fuzz target into the folder given: a scene of files before 5.8
// (top-level models with meshes, materials, textures, links, shapes, surfaces, a media block,
// settings blocks and a take) and one of 5.8 (definitions, objects, connections, poses), in
// binary and ASCII, and hostile variants: kHuge counts and indices, names that make a node its
// own ancestor, deep nesting, and 7.x content declared as 5.x.

#include "../fileio/FieldFileFixture.h"
#include "support/AsciiFbxWriter.h"
#include "support/NamedFiles.h"
#include "support/SampleScene.h"
#include "support/WriterValues.h"

#include <string>
#include <type_traits>
#include <vector>

using namespace kit_test;

namespace
{

// The largest int32_t; every hostile count, order or index that uses it far exceeds the data
// actually written.
constexpr int32_t kHuge = 2147483647;

// A take "Walk" animating the model's translation on X.
template <class Writer> void Take(Writer& w, const char* model)
{
    // Opens Takes, names "Walk" as current, and nests Take, Model and three Channel records down
    // to the X translation channel.
    w.Begin("Takes");
    Field(w, "Current", "Walk");
    w.Begin("Take").String("Walk");
    w.Begin("Model").String(model);
    w.Begin("Channel").String("Transform");
    w.Begin("Channel").String("T");
    w.Begin("Channel").String("X");
    w.Begin("Default").Double(1).End();
    Field(w, "KeyVer", 4005);
    Field(w, "KeyCount", 2);
    w.Begin("Key");
    // Two keys, at time 0 with value 0 and at 46186158000 with value 1, each followed by the
    // letter 'L', matching KeyCount 2.
    Letter(w.Long(0).Double(0), 'L');
    Letter(w.Long(46186158000).Double(1), 'L');
    // Seven Ends close Key, the three Channels, Model, Take and Takes, innermost first; a missing
    // one would leave the rest of the file nested inside the take.
    w.End();
    w.End();
    w.End();
    w.End();
    w.End();
    w.End();
    w.End();
}

// Older files: everything inside top-level models; sizes and indices as the hostile flag says.
template <class Writer> void OldScene(Writer& w, bool hostile)
{
    // Begins Media, a Video list, and then one Video entry whose raw content bytes stand for the
    // embedded media.
    w.Begin("Media").Begin("Video");
    w.Begin("Video").String("Video::Wood");
    Field(w, "Type", "Clip");
    Field(w, "Filename", "wood.png");
    w.Begin("Content").Raw("PNGDATA").End();
    w.End();
    // The inner Video was closed just above; these two Ends close the Video list and Media.
    w.End().End();

    w.Begin("Model").String("Model::Mesh");
    Field(w, "Version", 232);
    // The hostile seed declares zero children yet still writes a Children record, and that record
    // names the mesh itself.
    Ints(w, "Children", {hostile ? 0 : 1});
    w.Begin("Children").String(hostile ? "Model::Mesh" : "Model::Bone").End();
    Doubles(w, "Vertices", {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0});
    // -4 ends a polygon as the bitwise complement of 3, giving the quad 0, 1, 2, 3; the hostile
    // seed puts kHuge where only four vertices exist.
    Ints(w, "PolygonVertexIndex", {0, 1, hostile ? kHuge : 2, -4});
    w.Begin("Normals").Double(0).Double(0).Double(1).End();
    Field(w, "MaterialAssignation", "ByPolygon");
    // One material is written, so the hostile index kHuge points past it; TextureId does the same
    // for the single texture.
    Ints(w, "Materials", {hostile ? kHuge : 0});
    Field(w, "TextureMode", "ByPolygon");
    Ints(w, "TextureId", {hostile ? kHuge : 0});
    w.Begin("Material").String("Material::Red");
    Doubles(w, "Diffuse", {1, 0, 0});
    w.Begin("Shininess").Double(64).End();
    w.End();
    w.Begin("Texture").String("Texture::Wood");
    Field(w, "Media", "Video::Wood");
    Doubles(w, "ModelUVTranslation", {0.25, 0.75});
    Ints(w, "Cropping", {1, 2, 3, 4});
    w.End();
    w.Begin("GeometryUVInfo");
    Field(w, "MappingInformationType", "ByPolygon");
    Doubles(w, "TextureUV", {0, 0, 1, 0, 1, 1, 0, 1});
    // Four UV pairs exist; the hostile seed puts -7 in the third index.
    Ints(w, "TextureUVVerticeIndex", {0, 1, hostile ? -7 : 2, 3});
    w.End();
    w.Begin("GeometryLayer").Begin("LayerTextureInfo");
    Field(w, "TextureMode", 6);
    Ints(w, "TextureId", {hostile ? kHuge : 0});
    Field(w, "UVMode", 4);
    // UVCount claims kHuge entries in the hostile seed while UV holds a single pair; the UVId
    // values -1 and 7 appear in every seed.
    Field(w, "UVCount", hostile ? kHuge : 1);
    Doubles(w, "UV", {0.5, 0.5});
    Ints(w, "UVId", {-1, 0, 7, 0});
    w.End().End();
    w.Begin("Link").String("Model::Bone");
    // The link weights vertices 0 and 1; in the hostile seed the 1 becomes 9, past the four
    // vertices.
    Ints(w, "Indexes", {0, hostile ? 4 + 5 : 1});
    Doubles(w, "Weights", {1, 0.5});
    Doubles(w, "Transform", std::vector<double>(16, 1.0));
    w.End();
    w.Begin("Shape").String("Shape::Up");
    // The shape moves vertex 2 by (0, 0, 1); in the hostile seed the index is kHuge.
    Ints(w, "Indexes", {hostile ? kHuge : 2});
    Doubles(w, "Vertices", {0, 0, 1});
    w.End();
    w.End();

    w.Begin("Model").String("Model::Bone");
    Field(w, "Type", "LimbNode");
    // In the hostile seed the bone names the mesh as its child while the mesh also lists the bone,
    // so each becomes the other's ancestor; otherwise the name is empty.
    w.Begin("Children").String(hostile ? "Model::Mesh" : "").End();
    w.End();

    w.Begin("Model").String("Model::Surface");
    Field(w, "Type", "Nurb");
    Field(w, "NurbVersion", 200);
    // Order and dimensions describe a 2 by 2 grid of four 4-value points; the hostile seed asks
    // for order kHuge and a 100000 by 100000 grid over the same sixteen doubles.
    Ints(w, "NurbOrder", {hostile ? kHuge : 2, 2});
    w.Begin("Form").String("Open").String("Closed").End();
    Ints(w, "Dimensions", {hostile ? 100000 : 2, hostile ? 100000 : 2});
    Doubles(w, "Points", {0, 0, 0, 1, 1, 0, 0, 1, 0, 1, 0, 1, 1, 1, 0, 1});
    Doubles(w, "KnotVectorU", {0, 0, 1, 1});
    w.End();

    w.Begin("Model").String("Model::Patch");
    Field(w, "Type", "Patch");
    w.Begin("PatchType").String("Bezier").String("BSpline").End();
    Ints(w, "Dimensions", {hostile ? kHuge : 2, 2});
    Doubles(w, "Points", std::vector<double>(12, 1.0));
    w.End();

    w.Begin("ShadowPlanes");
    // A count of kHuge planes in the hostile seed against one plane of six doubles.
    Field(w, "Count", hostile ? kHuge : 1);
    Doubles(w, "Plane", {0, 0, 0, 0, 0, 1});
    w.End();
    w.Begin("FogOptions");
    w.Begin("FogStart").Double(2000).End();
    w.End();
    Take(w, "Model::Mesh");
}

// 5.8 files: definitions, objects and connections.
template <class Writer> void NewScene(Writer& w, bool hostile)
{
    // Lists the object types the Objects section that follows uses.
    w.Begin("Definitions");
    for (const char* type : {"Model", "Material", "Texture", "Video", "Deformer", "Pose"})
        w.Begin("ObjectType").String(type).End();
    w.End();
    w.Begin("Objects");
    w.Begin("Model").String("Model::Mesh").String("Mesh");
    Doubles(w, "Vertices", {0, 0, 0, 1, 0, 0, 1, 1, 0});
    // A triangle closed by -3, the complement of 2; in the hostile seed -8 closes it at vertex 7
    // of three.
    Ints(w, "PolygonVertexIndex", {0, 1, hostile ? -8 : -3});
    // Layer number -1 in the hostile seed, whose entry also points at UV set kHuge.
    w.Begin("Layer").Int(hostile ? -1 : 0);
    w.Begin("LayerElement");
    Field(w, "Type", "LayerElementUV");
    Field(w, "TypedIndex", hostile ? kHuge : 0);
    w.End();
    w.End();
    w.Begin("LayerElementUV").Int(0);
    Field(w, "MappingInformationType", "ByPolygonVertex");
    Field(w, "ReferenceInformationType", "IndexToDirect");
    Doubles(w, "UV", {0, 0, 1, 0, 1, 1});
    // The hostile seed indexes UV 5 of three pairs.
    Ints(w, "UVIndex", {0, 1, hostile ? 5 : 2});
    w.End();
    w.End();
    w.Begin("Model").String("Model::Bone").String("LimbNode");
    Field(w, "Type", "LimbNode");
    w.End();
    w.Begin("Material").String("Material::Red").String("");
    w.Begin("Properties").Begin("Property").String("DiffuseColor").String("Color").String("")
        .Double(1).Double(0).Double(0).End().End();
    w.End();
    w.Begin("Deformer").String("Deformer::Skin").String("Skin");
    Field(w, "Version", 100);
    w.End();
    w.Begin("Deformer").String("SubDeformer::Cluster").String("Cluster");
    // The hostile seed weights vertex 1000 of a three-vertex mesh.
    Ints(w, "Indexes", {0, hostile ? 1000 : 1});
    Doubles(w, "Weights", {1, 1});
    w.End();
    w.Begin("Pose").String("Pose::Bind").String("BindPose");
    // Claims kHuge pose nodes in the hostile seed while only one PoseNode follows.
    Field(w, "NbPoseNodes", hostile ? kHuge : 1);
    w.Begin("PoseNode");
    Field(w, "Node", "Model::Mesh");
    Doubles(w, "Matrix", std::vector<double>(16, 1.0));
    w.End();
    w.End();
    w.End();
    w.Begin("Connections");
    // Child and parent pairs written as OO connections; the mesh hangs from Model::Scene and the
    // bone from the mesh.
    std::vector<std::pair<const char*, const char*>> links = {
        {"Model::Mesh", "Model::Scene"},           {"Model::Bone", "Model::Mesh"},
        {"Material::Red", "Model::Mesh"},          {"Deformer::Skin", "Model::Mesh"},
        {"SubDeformer::Cluster", "Deformer::Skin"}, {"Model::Bone", "SubDeformer::Cluster"}};
    // Putting the mesh under the bone closes a cycle with the bone-under-mesh link.
    if (hostile)
        links.push_back({"Model::Mesh", "Model::Bone"});
    for (const auto& [child, parent] : links)
        w.Begin("Connect").String("OO").String(child).String(parent).End();
    w.End();
    Take(w, "Model::Mesh");
}

// Records nested far deeper than any file needs.
template <class Writer> void Deep(Writer& w)
{
    // Opens 2000 nested models before closing any, so a reader that recurses once per level goes
    // 2000 deep.
    const int depth = 2000;
    for (int i = 0; i < depth; ++i)
        w.Begin("Model").String("Model::Deep");
    for (int i = 0; i < depth; ++i)
        w.End();
}

// Splits a version number into its text form: 5800 becomes 5 (5800 / 1000), 8 (800 / 100) and 0
// (5800 % 100), giving "5.8.0", and 3000 gives "3.0.0".
std::string VersionText(int32_t version)
{
    return std::to_string(version / 1000) + "." + std::to_string(version % 1000 / 100) + "." +
           std::to_string(version % 100);
}

template <class Fill> std::string Binary(int32_t version, Fill fill)
{
    return BinaryFile(uint32_t(version), fill);
}

// The ASCII header carries the version both as text and in the header extension, so both must come
// from the same number.
template <class Fill> std::string Ascii(int32_t version, Fill fill)
{
    AsciiFbxWriter file(VersionText(version));
    file.HeaderExtension(version);
    fill(file);
    return file.Text();
}

} // namespace

int main(int argc, char** argv)
{
    // Each factory returns a generic lambda, so one scene function can fill either the binary or
    // the ASCII writer.
    auto old = [](bool hostile) { return [hostile](auto& w) { OldScene(w, hostile); }; };
    auto made = [](bool hostile) { return [hostile](auto& w) { NewScene(w, hostile); }; };
    // The exit status is whatever WriteNamedFiles returns for writing these name and content
    // pairs.
    return WriteNamedFiles(argc, argv, {
        {"old-2000.fbx", Binary(2000, old(false))},
        {"old-5000.fbx", Binary(5000, old(false))},
        {"old-ascii-5000.fbx", Ascii(5000, old(false))},
        {"old-hostile-5000.fbx", Binary(5000, old(true))},
        {"old-hostile-ascii-3000.fbx", Ascii(3000, old(true))},
        {"new-5800.fbx", Binary(5800, made(false))},
        {"new-ascii-5800.fbx", Ascii(5800, made(false))},
        {"new-hostile-5800.fbx", Binary(5800, made(true))},
        {"deep-5000.fbx", Binary(5000, [](auto& w) { Deep(w); })},
        {"seven-content-5000.fbx", Binary(5000, WriteSampleScene<BinaryFbxWriter>)},
        {"seven-content-ascii-5800.fbx",
         Ascii(5800, [](auto& w) { WriteSampleScene(w); })},
    });
}
