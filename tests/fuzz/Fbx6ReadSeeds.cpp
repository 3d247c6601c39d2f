// Writes the seeds of the Fbx6Read fuzz target into the folder given: a 6.x scene (definitions
// with a template, a model holding its mesh with layer elements, layers, a shape and a "Link",
// geometry objects of every kind, a material, a texture, a video with content, a thumbnail,
// a skin with a cluster, a pose, connections and a take) in binary and ASCII, and hostile
// variants: kHuge counts, dimensions and indices, names that make a node its own ancestor, deep
// nesting, and 7.x content declared as 6.x.

#include "../fileio/FieldFileFixture.h"
#include "support/AsciiFbxWriter.h"
#include "support/Fbx6ArrayValues.h"
#include "support/NamedFiles.h"
#include "support/SampleScene.h"
#include "support/WriterValues.h"

#include <string>
#include <utility>
#include <vector>

using namespace kit_test;

namespace
{

// The largest int32_t; every hostile count, dimension or index that uses it far exceeds the data
// actually written.
constexpr int32_t kHuge = 2147483647;

// Opens a layer element with set number 0 and writes its version, name and mapping fields, but
// leaves the record open: the caller adds the data arrays and calls End.
template <class Writer>
void Element(Writer& w, const char* record, const char* mapping, const char* reference)
{
    w.Begin(record).Int(0);
    Field(w, "Version", 101);
    Field(w, "Name", "Set::Main");
    Field(w, "MappingInformationType", mapping);
    Field(w, "ReferenceInformationType", reference);
}

// Writes a complete entry that points a layer at the element of the given type and set number.
template <class Writer> void LayerEntry(Writer& w, const char* type, int32_t index)
{
    w.Begin("LayerElement");
    Field(w, "Type", type);
    Field(w, "TypedIndex", index);
    w.End();
}

// A property record of name, type, an empty flags string and one double.
template <class Writer> void Property(Writer& w, const char* name, const char* type, double value)
{
    w.Begin("Property").String(name).String(type).String("").Double(value).End();
}

// Points, polygons, edges, elements of several kinds and their layer, a shape and a link.
template <class Writer> void MeshFields(Writer& w, bool hostile)
{
    Field(w, "Smoothness", 1);
    Field(w, "PreviewDivisionLevels", hostile ? kHuge : 2);
    DoubleRecord(w, "Vertices", {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0});
    // Two polygons closed by -4, the complement of 3: the quad 0, 1, 2, 3 and the triangle 0, 2,
    // 3. That makes seven polygon vertices, the count the by-polygon-vertex arrays below follow.
    IntRecord(w, "PolygonVertexIndex", {0, 1, hostile ? kHuge : 2, -4, 0, 2, -4});
    IntRecord(w, "Edges", {0, 1, hostile ? kHuge : 2, 3});
    Field(w, "GeometryVersion", 124);
    Element(w, "LayerElementNormal", "ByPolygonVertex", "IndexToDirect");
    DoubleRecord(w, "Normals", {0, 0, 1, 0, 1, 0});
    // One normal index per polygon vertex into two normals; the hostile form ends with -9.
    IntRecord(w, "NormalsIndex", {0, 0, 0, 0, 1, 1, hostile ? -9 : 1});
    w.End();
    Element(w, "LayerElementUV", "ByPolygonVertex", "IndexToDirect");
    DoubleRecord(w, "UV", {0, 0, 1, 0, 1, 1, 0, 1});
    // Four UV pairs exist; the hostile form's last index is 99.
    IntRecord(w, "UVIndex", {0, 1, 2, 3, 0, 2, hostile ? 99 : 3});
    w.End();
    Element(w, "LayerElementMaterial", "ByPolygon", "IndexToDirect");
    // By polygon, so there is one entry for each of the two polygons; the hostile second entry is
    // kHuge against one material.
    IntRecord(w, "Materials", {0, hostile ? kHuge : 0});
    w.End();
    Element(w, "LayerElementTexture", "ByPolygon", "IndexToDirect");
    Field(w, "BlendMode", "Translucent");
    w.Begin("TextureAlpha").Double(1).End();
    IntRecord(w, "TextureId", {0, hostile ? -5 : 0});
    w.End();
    Element(w, "LayerElementColor", "ByVertice", "IndexToDirect");
    // Two RGBA colors of four doubles each, and one index for each of the four vertices; the
    // hostile form's last index is 7.
    DoubleRecord(w, "Colors", {1, 0, 0, 1, 0, 1, 0, 1});
    IntRecord(w, "ColorIndex", {0, 1, 0, hostile ? 7 : 1});
    w.End();
    Element(w, "LayerElementSmoothing", "ByPolygon", "Direct");
    IntRecord(w, "Smoothing", {1, 0});
    w.End();
    // Written by hand rather than through Element, because its header carries UserDataId and no
    // Version or Name.
    w.Begin("LayerElementUserData").Int(0);
    Field(w, "UserDataId", 3);
    Field(w, "MappingInformationType", "ByPolygon");
    Field(w, "ReferenceInformationType", "Direct");
    w.Begin("UserDataArray");
    Field(w, "UserDataName", "weight");
    Field(w, "UserDataType", "float");
    DoubleRecord(w, "UserData", {0.5, 1});
    w.End();
    w.End();
    // The hostile form numbers the layer 5; its extra entry below points at UV set kHuge while
    // only set 0 exists.
    w.Begin("Layer").Int(hostile ? 5 : 0);
    Field(w, "Version", 100);
    for (const char* type :
         {"LayerElementNormal", "LayerElementUV", "LayerElementMaterial", "LayerElementTexture",
          "LayerElementColor", "LayerElementSmoothing", "LayerElementUserData"})
        LayerEntry(w, type, 0);
    if (hostile)
        LayerEntry(w, "LayerElementUV", kHuge);
    w.End();
    w.Begin("Shape").String("Face.Up");
    // Moves vertices 2 and 3 by the two offsets that follow; the hostile form replaces 2 with
    // kHuge.
    IntRecord(w, "Indexes", {hostile ? kHuge : 2, 3});
    DoubleRecord(w, "Vertices", {0, 0, 1, 0, 0, 1});
    DoubleRecord(w, "Normals", {0, 1, 0, 0, 1, 0});
    w.End();
    // The link weights vertices 0 and 1 (40 in the hostile form) and nests an AssociateModel with
    // its own transform before its final End.
    w.Begin("Link").String("Model::Bone");
    Field(w, "Mode", "Additive");
    IntRecord(w, "Indexes", {0, hostile ? 40 : 1});
    DoubleRecord(w, "Weights", {1, 0.5});
    DoubleRecord(w, "Transform", std::vector<double>(16, 1.0));
    DoubleRecord(w, "TransformLink", std::vector<double>(16, 0.5));
    w.Begin("AssociateModel").String("Model::Bone");
    DoubleRecord(w, "Transform", std::vector<double>(16, 2.0));
    w.End();
    w.End();
}

// NURBS, NURBS surface, patch and subdivision objects.
template <class Writer> void Surfaces(Writer& w, bool hostile)
{
    w.Begin("Geometry").String("Geometry::Nurb").String("Nurb");
    // Like the 5.x seed: a 2 by 2 grid of four 4-value points that the hostile form calls order
    // kHuge and 100000 by 100000. The V knot vector has five entries against four in U.
    IntRecord(w, "NurbOrder", {hostile ? kHuge : 2, 2});
    w.Begin("Form").String("Open").String("Closed").End();
    IntRecord(w, "Dimensions", {hostile ? 100000 : 2, hostile ? 100000 : 2});
    DoubleRecord(w, "Points", {0, 0, 0, 1, 1, 0, 0, 1, 0, 1, 0, 1, 1, 1, 0, 1});
    IntRecord(w, "MultiplicityU", {1, 1});
    DoubleRecord(w, "KnotVectorU", {0, 0, 1, 1});
    DoubleRecord(w, "KnotVectorV", {0, 0, 1, 1, 2});
    w.End();
    w.Begin("Geometry").String("Geometry::Surface").String("NurbsSurface");
    // The hostile form gives the V order -3; the second form value "Bogus" appears in every seed.
    IntRecord(w, "NurbsSurfaceOrder", {2, hostile ? -3 : 2});
    w.Begin("Form").String("Periodic").String("Bogus").End();
    IntRecord(w, "Dimensions", {2, hostile ? kHuge : 2});
    DoubleRecord(w, "Points", {0, 0, 0, 1, 1, 0, 0, 1, 0, 1, 0, 1, 1, 1, 0, 0});
    DoubleRecord(w, "KnotVectorU", {0, 0, 1, 1, 2});
    Field(w, "FlipNormals", 1);
    w.End();
    w.Begin("Geometry").String("Geometry::Patch").String("Patch");
    w.Begin("PatchType").String("bezier").String("BSpline").End();
    // A 4 by 4 patch over only twenty doubles, and kHuge by 4 in the hostile form.
    IntRecord(w, "Dimensions", {hostile ? kHuge : 4, 4});
    IntRecord(w, "Closed", {1, 0});
    DoubleRecord(w, "Points", std::vector<double>(20, 1.0));
    w.End();
    w.Begin("Geometry").String("Geometry::Sub").String("Subdiv");
    // The hostile form claims kHuge subdivision levels with no level data.
    Field(w, "LevelCount", hostile ? kHuge : 2);
    Field(w, "CurrentLevel", 1);
    w.End();
}

// A cycle makes the model its own ancestor, which stops the read before the passes after it.
template <class Writer> void Scene(Writer& w, bool hostile, bool cycle)
{
    w.Begin("Definitions");
    Field(w, "Version", 100);
    for (const char* type : {"Model", "Geometry", "Material", "Texture", "Video", "Thumbnail",
                             "Deformer", "Pose", "GlobalSettings"})
    {
        w.Begin("ObjectType").String(type);
        // Every type claims kHuge objects in the hostile seed; only the thumbnail type also gets a
        // property template, whose width and height become kHuge there.
        Field(w, "Count", hostile ? kHuge : 1);
        if (std::string(type) == "Thumbnail")
        {
            w.Begin("PropertyTemplate").String("FbxThumbnail");
            w.Begin("Properties60");
            w.Begin("Property")
                .String("CustomWidth")
                .String("int")
                .String("")
                .Int(hostile ? kHuge : 8)
                .End();
            w.Begin("Property")
                .String("CustomHeight")
                .String("int")
                .String("")
                .Int(hostile ? kHuge : 4)
                .End();
            w.End();
            w.End();
        }
        w.End();
    }
    w.End();

    w.Begin("Objects");
    w.Begin("Model").String("Model::Cube").String("Mesh");
    Field(w, "Version", 232);
    w.Begin("Properties60");
    // Translation (1, 2, 3) with flags "A+", so the model's placement comes from its Properties60
    // block.
    w.Begin("Property")
        .String("Lcl Translation")
        .String("Lcl Translation")
        .String("A+")
        .Double(1)
        .Double(2)
        .Double(3)
        .End();
    w.End();
    // The mesh data is written inside the model record itself, not as a separate geometry object.
    MeshFields(w, hostile);
    w.End();
    w.Begin("Model").String("Model::Bone").String("Limb");
    Field(w, "Version", 232);
    w.End();
    w.Begin("Geometry").String("Geometry::Loose").String("Mesh");
    // Given the opposite flag, so every seed holds one hostile and one benign mesh: the model's
    // mesh in the hostile seed, the loose geometry otherwise.
    MeshFields(w, !hostile);
    w.End();
    Surfaces(w, hostile);
    w.Begin("Material").String("Material::Red").String("");
    Field(w, "Version", 101);
    Field(w, "ShadingModel", "phong");
    w.Begin("Properties60");
    Property(w, "Opacity", "double", 0.25);
    Property(w, "Shininess", "double", 30);
    w.End();
    w.End();
    w.Begin("Texture").String("Texture::Wood").String("");
    Field(w, "TextureName", "Texture::Wood");
    Field(w, "FileName", "wood.png");
    // In the hostile seed, the texture's relative path and the video's Path property climb out of
    // the folder the file is read from.
    Field(w, "RelativeFilename", hostile ? "../../wood.png" : "wood.png");
    Field(w, "Media", "Video::Wood");
    w.Begin("ModelUVTranslation").Double(0.25).Double(0.75).End();
    w.Begin("Cropping").Int(1).Int(2).Int(3).Int(hostile ? kHuge : 4).End();
    Field(w, "Texture_Alpha_Source", "Alpha_Black");
    w.End();
    w.Begin("Video").String("Video::Wood").String("Clip");
    Field(w, "Type", "Clip");
    w.Begin("Properties60");
    w.Begin("Property")
        .String("Path")
        .String("charptr")
        .String("")
        .String(hostile ? "../../../wood.png" : "wood.png")
        .End();
    w.End();
    Field(w, "Version", 101);
    Field(w, "Filename", "wood.png");
    Field(w, "RelativeFilename", "wood.png");
    // Embedded bytes, which the read extracts beside the file.
    w.Begin("Content").Raw("PNGDATA").End();
    w.End();
    w.Begin("Thumbnail").String("Thumbnail::Icon").String("");
    Field(w, "Format", 1);
    // The hostile seed gives the thumbnail a size of -1.
    Field(w, "Size", hostile ? -1 : 64);
    IntRecord(w, "ImageData", {300, 1, 2, 3});
    w.End();
    w.Begin("Deformer").String("Deformer::Skin").String("Skin");
    Field(w, "Version", 101);
    w.Begin("Link_DeformAcuracy").Double(50).End();
    w.End();
    w.Begin("Deformer").String("SubDeformer::Cluster").String("Cluster");
    Field(w, "Version", 100);
    Field(w, "Mode", "Total1");
    // Three indexes against two weights in every seed; the hostile seed adds 1000 and -1.
    IntRecord(w, "Indexes", {0, hostile ? 1000 : 1, hostile ? -1 : 2});
    DoubleRecord(w, "Weights", {1, 1});
    DoubleRecord(w, "Transform", std::vector<double>(16, 1.0));
    // Unlike the mesh's Link, this AssociateModel names no model.
    w.Begin("AssociateModel");
    DoubleRecord(w, "Transform", std::vector<double>(16, 1.0));
    w.End();
    w.End();
    w.Begin("Pose").String("Pose::Bind").String("BindPose");
    Field(w, "NbPoseNodes", hostile ? kHuge : 1);
    w.Begin("PoseNode");
    Field(w, "Node", "Model::Cube");
    DoubleRecord(w, "Matrix", std::vector<double>(16, 1.0));
    w.End();
    w.End();
    w.End();

    w.Begin("Connections");
    // The skin hangs from both Model::Cube and Geometry::Loose, so one deformer has two parents in
    // every seed.
    std::vector<std::pair<const char*, const char*>> links = {
        {"Model::Cube", "Model::Scene"},
        {"Model::Bone", "Model::Cube"},
        {"Material::Red", "Model::Cube"},
        {"Texture::Wood", "Model::Cube"},
        {"Video::Wood", "Texture::Wood"},
        {"Deformer::Skin", "Model::Cube"},
        {"SubDeformer::Cluster", "Deformer::Skin"},
        {"Model::Bone", "SubDeformer::Cluster"},
        {"Deformer::Skin", "Geometry::Loose"}};
    if (cycle)
        links.push_back({"Model::Cube", "Model::Bone"});
    for (const auto& [child, parent] : links)
        w.Begin("Connect").String("OO").String(child).String(parent).End();
    w.End();

    w.Begin("Takes");
    Field(w, "Current", "Walk");
    w.Begin("Take").String("Walk");
    w.Begin("Model").String("Model::Cube");
    w.Begin("Channel").String("Transform");
    w.Begin("Channel").String("T");
    w.Begin("Channel").String("X");
    w.Begin("Default").Double(1).End();
    Field(w, "KeyVer", 4005);
    // The same take as the 5.x seed, except that the hostile seed claims kHuge keys against the
    // two written.
    Field(w, "KeyCount", hostile ? kHuge : 2);
    w.Begin("Key");
    Letter(w.Long(0).Double(0), 'L');
    Letter(w.Long(46186158000).Double(1), 'L');
    // Seven Ends close Key, the three Channels, Model, Take and Takes.
    w.End();
    w.End();
    w.End();
    w.End();
    w.End();
    w.End();
    w.End();
}

template <class Writer> void Deep(Writer& w)
{
    // The 2000 nested models sit inside Objects, where 6.x objects are read.
    w.Begin("Objects");
    const int depth = 2000;
    for (int i = 0; i < depth; ++i)
        w.Begin("Model").String("Model::Deep");
    for (int i = 0; i < depth; ++i)
        w.End();
    w.End();
}

template <class Fill> std::string Ascii(Fill fill)
{
    // The header version text and the extension number must agree, both 6.1.0.
    AsciiFbxWriter file("6.1.0");
    file.HeaderExtension(6100);
    fill(file);
    return file.Text();
}

} // namespace

int main(int argc, char** argv)
{
    // Every cycle seed is also hostile, since cycle is only set together with hostile.
    auto scene = [](bool hostile, bool cycle = false)
    { return [hostile, cycle](auto& w) { Scene(w, hostile, cycle); }; };
    // The exit status is whatever WriteNamedFiles returns for writing these name and content
    // pairs.
    return WriteNamedFiles(
        argc, argv,
        {
            {"scene-6100.fbx", BinaryFile(6100, scene(false))},
            {"scene-ascii-6100.fbx", Ascii(scene(false))},
            {"hostile-6100.fbx", BinaryFile(6100, scene(true))},
            {"hostile-ascii-6100.fbx", Ascii(scene(true))},
            {"cycle-6100.fbx", BinaryFile(6100, scene(true, true))},
            {"deep-6100.fbx", BinaryFile(6100, [](auto& w) { Deep(w); })},
            {"seven-content-6100.fbx", BinaryFile(6100, WriteSampleScene<BinaryFbxWriter>)},
        });
}
