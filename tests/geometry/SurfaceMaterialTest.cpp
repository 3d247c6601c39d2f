/*
 * Exercises the surface material classes: the property set each class declares, in order, with
 * default values and flags; resetting the shading model; creation in a container; copying; and
 * file type lookup. The Expected tables list Lambert's properties and then Phong's additions in
 * declaration order. PropertyNames walks an object's properties in the order it reports them, and
 * ExpectDefaults checks each table row against one material.
 */
#include "MaterialFixture.h"

#include "objects/PropertyEntry.h"

#include <string>
#include <vector>

using namespace kit;

namespace
{

// One row per class property. Triples are compared as three Double3 components; other rows are
// Number properties, and only x is compared.
struct Expected
{
    const char* name;
    double x, y, z; // a number's value is x
    bool triple;
    bool animatable;
};

// Row order is the declaration order that PhongDefaultsAndPropertyOrder expects after ShadingModel
// and MultiLayer.
const Expected kLambert[] = {
    {"EmissiveColor", 0, 0, 0, true, true},
    {"EmissiveFactor", 1, 0, 0, false, true},
    {"AmbientColor", 0.2, 0.2, 0.2, true, true},
    {"AmbientFactor", 1, 0, 0, false, true},
    {"DiffuseColor", 0.8, 0.8, 0.8, true, true},
    {"DiffuseFactor", 1, 0, 0, false, true},
    {"Bump", 0, 0, 0, true, false},
    {"NormalMap", 0, 0, 0, true, false},
    {"BumpFactor", 1, 0, 0, false, false},
    {"TransparentColor", 0, 0, 0, true, true},
    {"TransparencyFactor", 0, 0, 0, false, true},
    {"DisplacementColor", 0, 0, 0, true, false},
    {"DisplacementFactor", 1, 0, 0, false, false},
    {"VectorDisplacementColor", 0, 0, 0, true, false},
    {"VectorDisplacementFactor", 1, 0, 0, false, false},
};

// Phong's rows follow Lambert's in the property walk.
const Expected kPhong[] = {
    {"SpecularColor", 0.2, 0.2, 0.2, true, true}, {"SpecularFactor", 1, 0, 0, false, true},
    {"ShininessExponent", 20, 0, 0, false, true}, {"ReflectionColor", 0, 0, 0, true, true},
    {"ReflectionFactor", 1, 0, 0, false, true},
};

std::vector<std::string> PropertyNames(const FbxObject& object)
{
    std::vector<std::string> names;
    // The walk ends at the first reference that does not exist.
    for (PropertyRef p = object.PropertyWalkStart(); p.Exists(); p = object.PropertyWalkNext(p))
        names.push_back(p.NameChars());
    return names;
}

// Every row must exist, be class-defined and match its animatable flag. Values are compared
// exactly, with no tolerance.
void ExpectDefaults(const FbxObject& material, const Expected* table, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        const Expected& e = table[i];
        SCOPED_TRACE(e.name);
        PropertyRef property = material.LookupProperty(e.name, true);
        ASSERT_TRUE(property.Exists());
        EXPECT_TRUE(property.HasFlag(PropertyFlags::ClassDefined));
        EXPECT_EQ(property.HasFlag(PropertyFlags::Animatable), e.animatable);
        if (e.triple)
        {
            EXPECT_EQ(property.BaseTypeCode(), TypeCode::Double3);
            const double3 value = property.ValueAsDouble3();
            EXPECT_EQ(value[0], e.x);
            EXPECT_EQ(value[1], e.y);
            EXPECT_EQ(value[2], e.z);
        }
        else
        {
            EXPECT_EQ(property.DataType().Name(), KitString("Number"));
            EXPECT_EQ(property.ValueAsDouble(), e.x);
        }
    }
}

} // namespace

TEST_F(MaterialTest, BaseMaterialHasOnlyShadingModelAndMultiLayer)
{
    FbxSurfaceMaterial* material = FbxSurfaceMaterial::MakeInManager(manager, "base");
    ASSERT_NE(material, nullptr);
    // The base class declares only these two properties, with "Unknown" and false as their values.
    EXPECT_EQ(PropertyNames(*material), (std::vector<std::string>{"ShadingModel", "MultiLayer"}));
    EXPECT_EQ(material->ShadingModel().ValueAsString(), "Unknown");
    EXPECT_FALSE(material->MultiLayer().ValueAsBool());
    EXPECT_EQ(material->PrefixedName(), "Material::base");
}

TEST_F(MaterialTest, LambertDefaultsAndFlags)
{
    // The second object reads the class values the first one left.
    FbxSurfaceLambert::MakeInManager(manager, "first");
    FbxSurfaceLambert* lambert = FbxSurfaceLambert::MakeInManager(manager, "second");
    ASSERT_NE(lambert, nullptr);
    EXPECT_EQ(lambert->ShadingModel().ValueAsString(), "Lambert");
    ExpectDefaults(*lambert, kLambert, std::size(kLambert));
    // Lambert does not declare Phong's specular property.
    EXPECT_FALSE(lambert->LookupProperty("SpecularColor", true).Exists());
    // The accessor and a lookup by name reach the same property.
    EXPECT_TRUE(lambert->DiffuseColor().SameAs(lambert->LookupProperty("DiffuseColor", true)));
}

TEST_F(MaterialTest, PhongDefaultsAndPropertyOrder)
{
    // The loop repeats for a second object, so it reads the class values the first one left, in
    // the same order.
    for (const char* name : {"first", "second"})
    {
        FbxSurfacePhong* phong = FbxSurfacePhong::MakeInManager(manager, name);
        ASSERT_NE(phong, nullptr);
        EXPECT_EQ(phong->ShadingModel().ValueAsString(), "Phong");
        ExpectDefaults(*phong, kLambert, std::size(kLambert));
        ExpectDefaults(*phong, kPhong, std::size(kPhong));

        std::vector<std::string> expected = {"ShadingModel", "MultiLayer"};
        for (const Expected& e : kLambert)
            expected.push_back(e.name);
        for (const Expected& e : kPhong)
            expected.push_back(e.name);
        EXPECT_EQ(PropertyNames(*phong), expected);
    }
}

TEST_F(MaterialTest, ShadingModelReturnsToTheClassValue)
{
    FbxSurfacePhong* phong = FbxSurfacePhong::MakeInManager(manager, "phong");
    const KitString blinn("Blinn");
    ASSERT_TRUE(phong->ShadingModel().WriteTyped(&blinn, TypeCode::String, true));
    EXPECT_EQ(phong->ShadingModel().ValueAsString(), "Blinn");
    // Restoring brings back the class value "Phong" and clears the override.
    phong->RestoreShadingModel();
    EXPECT_EQ(phong->ShadingModel().ValueAsString(), "Phong");
    EXPECT_FALSE(phong->ShadingModel().IsValueOverridden());
}

TEST_F(MaterialTest, CreateInContainerNeedsAContainerWithManager)
{
    // A null container or manager makes nothing.
    EXPECT_EQ(FbxSurfaceMaterial::MakeInContainer(nullptr, "m"), nullptr);
    EXPECT_EQ(FbxSurfaceLambert::MakeInContainer(nullptr, "m"), nullptr);
    EXPECT_EQ(FbxSurfacePhong::MakeInContainer(nullptr, "m"), nullptr);
    EXPECT_EQ(FbxSurfacePhong::MakeInManager(nullptr, "m"), nullptr);

    FbxObject* container = manager->CreateObject(FbxObject::ClassId, "container");
    FbxSurfacePhong* phong = FbxSurfacePhong::MakeInContainer(container, "m");
    ASSERT_NE(phong, nullptr);
    // The new material is linked as a source of the container's root property.
    EXPECT_TRUE(container->RootProperty().HasSourceObject(phong));
    EXPECT_EQ(CastToSurfaceMaterial(phong), phong);
    // A plain object does not cast to a surface material.
    EXPECT_EQ(CastToSurfaceMaterial(container), nullptr);
}

TEST_F(MaterialTest, CopyTakesPropertyValues)
{
    FbxSurfacePhong* a = FbxSurfacePhong::MakeInManager(manager, "a");
    FbxSurfacePhong* b = FbxSurfacePhong::MakeInManager(manager, "b");
    a->ShininessExponent().AssignAsDouble(64.0);
    b->CopyFrom(*a);
    EXPECT_EQ(b->ShininessExponent().ValueAsDouble(), 64.0);
    // CopyFrom takes the name as well as property values.
    EXPECT_STREQ(b->ReadName(), "a");
}

TEST_F(MaterialTest, FileTypesSelectTheirClasses)
{
    const struct
    {
        const char *type, *subType;
        ClassRef expected;
    } cases[] = {
        {"Material", "", FbxSurfaceMaterial::ClassId},
        {"Texture", "", FbxFileTexture::ClassId},
        {"LayeredTexture", "", FbxLayeredTexture::ClassId},
        {"Video", "Clip", FbxVideo::ClassId},
    };
    for (const auto& c : cases)
        EXPECT_EQ(manager->FindClassByFileType(c.type, c.subType), c.expected) << c.type;
    EXPECT_TRUE(FbxSurfacePhong::ClassId.IsA(FbxSurfaceLambert::ClassId));
    EXPECT_TRUE(FbxLayeredTexture::ClassId.IsA(FbxTexture::ClassId));
    // "Texture" finds FbxFileTexture, while FbxTexture itself reports an empty file type name.
    EXPECT_STREQ(ClassInfo::FileTypeName(FbxTexture::ClassId, false), "");
}
