/*
 * Checks how the 7.x binary reader turns a Material object into a surface material. It covers
 * which class the shading model and subtype pick, how version-101 colour properties move to
 * current names, what a Lambert keeps, how a class property template supplies values, and what
 * happens when two records share an id. Each test writes a file with BinaryFbxWriter inside the
 * fixture's ReadBinary, then finds the object by id and reads its properties. ReadMaterial wraps
 * the common frame (definitions, an Objects block and one Material record of id 10), so most tests
 * write only the record's body.
 */
#include "Fbx7ReadFixture.h"

#include "geometry/FbxSurfacePhong.h"

#include <array>

using namespace kit;
using kit_test::BeginObject;
using kit_test::BeginP;
using kit_test::BinaryFbxWriter;

namespace
{

// Adds a helper that reads one material, and helpers that fetch a colour or number property by
// name for comparison.
class MaterialReadTest : public Fbx7ReadTest
{
protected:
    // Reads one "Material" record of id 10 whose block the fill writes.
    template <class Fill> FbxSurfaceMaterial* ReadMaterial(const std::string& subType, Fill fill)
    {
        // Begin and End calls must pair. The first End closes the Material record opened by
        // BeginObject and the second closes Objects, so whatever fill writes lands inside the
        // material.
        bool read = ReadBinary(7400, [&](BinaryFbxWriter& writer) {
            kit_test::WriteDefinitions(writer, {"Material"});
            writer.Begin("Objects");
            BeginObject(writer, "Material", 10, "mat", "Material", subType);
            fill(writer);
            writer.End();
            writer.End();
        });
        // EXPECT_TRUE records a failed read without stopping, so the lookup below still runs.
        // Callers check the returned pointer against null before using it.
        EXPECT_TRUE(read) << status.MessageText();
        return CastToSurfaceMaterial(ObjectById(10));
    }

    using Triple = std::array<double, 3>;
    // Packs a three-component property into a std::array, so a whole colour compares in one
    // EXPECT_EQ and shows all three values on failure.
    static Triple Colour(FbxObject* object, const char* name)
    {
        double3 value = object->LookupProperty(name, true).ValueAsDouble3();
        return {value[0], value[1], value[2]};
    }
    static double Number(FbxObject* object, const char* name)
    {
        return object->LookupProperty(name, true).ValueAsDouble();
    }
};

} // namespace

// Every case writes Version 102, an optional ShadingModel and MultiLayer 1. The table shows that
// "phong" and "Blinn" both give the Phong class with text "Phong", and a missing record also falls
// back to Phong. A non-empty subtype overrides the record, and a model with no class of its own
// makes the base material holding the text as written.
TEST_F(MaterialReadTest, TheShadingModelChoosesTheClass)
{
    struct Case
    {
        const char* subType;
        const char* shadingModel; // null: no record
        ClassRef expected;
        const char* modelText;
    };
    const Case cases[] = {
        {"", "phong", FbxSurfacePhong::ClassId, "Phong"},
        {"", "Blinn", FbxSurfacePhong::ClassId, "Phong"},
        {"", "lambert", FbxSurfaceLambert::ClassId, "Lambert"},
        {"", nullptr, FbxSurfacePhong::ClassId, "Phong"},
        // The subtype wins over the record.
        {"Lambert", "phong", FbxSurfaceLambert::ClassId, "Lambert"},
        // A model without a class keeps its text on the base material.
        {"", "toon", FbxSurfaceMaterial::ClassId, "toon"},
        {"Unlit", nullptr, FbxSurfaceMaterial::ClassId, "Unlit"},
    };
    for (const Case& c : cases)
    {
        // The label joins subtype and model, for example "/phong" or "Lambert/phong", with "-"
        // when no record is written, so a failure names its case.
        SCOPED_TRACE(std::string(c.subType) + "/" + (c.shadingModel ? c.shadingModel : "-"));
        FbxSurfaceMaterial* material = ReadMaterial(c.subType, [&](BinaryFbxWriter& writer) {
            writer.Begin("Version").Int(102).End();
            if (c.shadingModel)
                writer.Begin("ShadingModel").String(c.shadingModel).End();
            // MultiLayer is written after ShadingModel and must read true on every class the table
            // produces, including the base material.
            writer.Begin("MultiLayer").Int(1).End();
        });
        ASSERT_NE(material, nullptr);
        EXPECT_EQ(material->ClassOf(), c.expected);
        EXPECT_EQ(material->ShadingModel().ValueAsString(), c.modelText);
        EXPECT_TRUE(material->MultiLayer().ValueAsBool());
        EXPECT_STREQ(material->ReadName(), "mat");
    }
}

// Both versions get the same properties, but only 101 is converted. At 101, Opacity 0.25 becomes
// TransparencyFactor 1 - 0.25 = 0.75, and Diffuse keeps (1,0,0) with DiffuseFactor set to 1
// although the file gave 0.5. Specular gets factor 1, and Reflectivity 0.3 becomes
// ReflectionFactor. At 102 the old names are not mapped: diffuse and shininess keep 0.8 and 20,
// transparency stays 0, and only DiffuseFactor, written under its current name, reads 0.5.
TEST_F(MaterialReadTest, OlderMaterialsMoveTheirColoursToTheCurrentNames)
{
    for (int version : {101, 102})
    {
        SCOPED_TRACE(version);
        FbxSurfaceMaterial* material = ReadMaterial("", [&](BinaryFbxWriter& writer) {
            writer.Begin("Version").Int(version).End();
            writer.Begin("ShadingModel").String("phong").End();
            writer.Begin("Properties70");
            BeginP(writer, "DiffuseFactor", "Number", "", "A").Double(0.5).End();
            BeginP(writer, "Diffuse", "Vector3D", "Vector", "").Double(1).Double(0).Double(0).End();
            BeginP(writer, "Opacity", "double", "Number", "").Double(0.25).End();
            BeginP(writer, "Specular", "Vector3D", "Vector", "").Double(0).Double(0).Double(1).End();
            BeginP(writer, "Shininess", "double", "Number", "").Double(12).End();
            BeginP(writer, "Reflectivity", "double", "Number", "").Double(0.3).End();
            writer.End();
        });
        ASSERT_NE(material, nullptr);
        using M = FbxSurfaceMaterial;
        if (version == 101)
        {
            EXPECT_EQ(Number(material, M::kTransparencyFactor), 0.75);
            EXPECT_EQ(Colour(material, M::kDiffuse), (Triple{1, 0, 0}));
            EXPECT_EQ(Number(material, M::kDiffuseFactor), 1.0);
            EXPECT_EQ(Colour(material, M::kSpecular), (Triple{0, 0, 1}));
            EXPECT_EQ(Number(material, M::kSpecularFactor), 1.0);
            EXPECT_EQ(Number(material, M::kShininess), 12.0);
            EXPECT_EQ(Number(material, M::kReflectionFactor), 0.3);
        }
        else
        {
            EXPECT_EQ(Number(material, M::kTransparencyFactor), 0.0);
            EXPECT_EQ(Colour(material, M::kDiffuse), (Triple{0.8, 0.8, 0.8}));
            EXPECT_EQ(Number(material, M::kDiffuseFactor), 0.5);
            EXPECT_EQ(Number(material, M::kShininess), 20.0);
        }
    }
}

// At version 100 the Lambert keeps the emissive colour (0,1,0) with an emissive factor of 1. The
// specular property, which the Lambert class does not carry, is not created at all, even though
// the file wrote it.
TEST_F(MaterialReadTest, LambertMaterialsTakeNoPhongOnlyColours)
{
    FbxSurfaceMaterial* material = ReadMaterial("", [](BinaryFbxWriter& writer) {
        writer.Begin("Version").Int(100).End();
        writer.Begin("ShadingModel").String("lambert").End();
        writer.Begin("Properties70");
        BeginP(writer, "Emissive", "Vector3D", "Vector", "").Double(0).Double(1).Double(0).End();
        BeginP(writer, "Specular", "Vector3D", "Vector", "").Double(0).Double(0).Double(1).End();
        writer.End();
    });
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->ClassOf(), FbxSurfaceLambert::ClassId);
    EXPECT_EQ(Colour(material, FbxSurfaceMaterial::kEmissive), (Triple{0, 1, 0}));
    EXPECT_EQ(Number(material, FbxSurfaceMaterial::kEmissiveFactor), 1.0);
    EXPECT_FALSE(material->LookupProperty(FbxSurfaceMaterial::kSpecular, true).Exists());
}

// The Definitions block is written by hand here so it can carry a PropertyTemplate for
// FbxSurfacePhong. The material itself sets no colour, so a diffuse of (0,1,0) can only come from
// the template.
TEST_F(MaterialReadTest, MaterialsGetTheirClassTemplate)
{
    ASSERT_TRUE(ReadBinary(7400, [](BinaryFbxWriter& writer) {
        writer.Begin("Definitions");
        writer.Begin("ObjectType").String("Material");
        writer.Begin("PropertyTemplate").String("FbxSurfacePhong");
        writer.Begin("Properties70");
        BeginP(writer, "DiffuseColor", "Color", "", "A").Double(0).Double(1).Double(0).End();
        // These four Ends close Properties70, PropertyTemplate, ObjectType and Definitions, in
        // that order.
        writer.End();
        writer.End();
        writer.End();
        writer.End();
        writer.Begin("Objects");
        BeginObject(writer, "Material", 10, "mat", "Material", "");
        writer.Begin("ShadingModel").String("phong").End();
        writer.End();
        writer.End();
    })) << status.MessageText();
    FbxObject* material = ObjectById(10);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(Colour(material, FbxSurfaceMaterial::kDiffuse), (Triple{0, 1, 0}));
}

// Two Material records share id 10. The first, named "first", is kept, and the second is not added
// as another object, which the root's source count of 1 confirms.
TEST_F(MaterialReadTest, OnlyTheFirstMaterialOfAnIdIsRead)
{
    ASSERT_TRUE(ReadBinary(7400, [](BinaryFbxWriter& writer) {
        kit_test::WriteDefinitions(writer, {"Material"});
        writer.Begin("Objects");
        BeginObject(writer, "Material", 10, "first", "Material", "");
        writer.Begin("ShadingModel").String("lambert").End();
        writer.End();
        BeginObject(writer, "Material", 10, "second", "Material", "");
        writer.Begin("ShadingModel").String("phong").End();
        writer.End();
        writer.End();
    })) << status.MessageText();
    FbxObject* material = ObjectById(10);
    ASSERT_NE(material, nullptr);
    EXPECT_STREQ(material->ReadName(), "first");
    EXPECT_EQ(document->RootProperty().SourceObjectCount(), 1);
}
