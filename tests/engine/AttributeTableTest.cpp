/*
 * Pins down the attribute tables that scene, node and component types register, and how objects
 * behave against them. Describe renders each registered attribute as the same "name|Type|default"
 * text the fixed tables hold, so a whole table is compared at once, order included. Further tests
 * check that fresh components report every default and that saving to XML omits defaults and
 * writes enum names. They also check that setters clamp their input, that the light's shape
 * texture reference follows the light type, and that a static model's material list is sized from
 * its model.
 */
#include "EngineFixture.h"

#include "engine/Camera.h"
#include "engine/DebugRenderer.h"
#include "engine/Light.h"
#include "engine/Octree.h"
#include "engine/StaticModel.h"
#include "engine/XMLFile.h"
#include "engine/Zone.h"

using namespace Urho3D;

namespace
{

// One expected table: the type name it is registered under and its attributes as text, compared in
// full against the registration.
struct TableCase
{
    const char* type;
    // "name|TypeName|default text" per attribute, in registration order.
    std::vector<std::string> attributes;
};

// Gets the default's text by writing it into a throwaway XML element's value attribute and reading
// it back. Enum attributes instead write the name found at the default's integer index. A resource
// reference prints as its type name, a semicolon and its (here empty) resource name, as in
// "TextureCube;".
std::string Describe(Context* context, const AttributeInfo& attribute)
{
    // The default as XML shows it, resource references with their type names.
    SharedPtr<XMLFile> xml(new XMLFile(context));
    XMLElement root = xml->CreateRoot("a");
    // The default of an enum attribute must be a valid index into its names, or the look-up below
    // reads out of range.
    if (!attribute.enumNames_.empty())
        root.SetAttribute("value", attribute.enumNames_[attribute.defaultValue_.GetInt()]);
    else
        root.SetVariantValue(attribute.defaultValue_);
    return attribute.name_ + "|" + Variant::GetTypeName(attribute.type_) + "|" +
           root.GetAttribute("value");
}

// Compared as whole vectors, so adding, removing, renaming or reordering any registered attribute
// of these types means editing its row here in registration order.
const TableCase tableCases[] = {
    {"Scene",
     {"Name|String|", "Time Scale|Float|1", "Smoothing Constant|Float|50", "Snap Threshold|Float|5",
      "Elapsed Time|Float|0", "Next Replicated Node ID|Int|1", "Next Replicated Component ID|Int|1",
      "Next Local Node ID|Int|16777216", "Next Local Component ID|Int|16777216",
      "Variables|VariantMap|", "Variable Names|String|"}},
    {"Node",
     {"Is Enabled|Bool|true", "Name|String|", "Tags|StringVector|", "Position|Vector3|0 0 0",
      "Rotation|Quaternion|1 0 0 0", "Scale|Vector3|1 1 1", "Variables|VariantMap|"}},
    {"Octree",
     {"Bounding Box Min|Vector3|-1000 -1000 -1000", "Bounding Box Max|Vector3|1000 1000 1000",
      "Number of Levels|Int|8"}},
    {"DebugRenderer", {"Line Antialias|Bool|false"}},
    {"Zone",
     {"Is Enabled|Bool|true", "Bounding Box Min|Vector3|-10 -10 -10",
      "Bounding Box Max|Vector3|10 10 10", "Ambient Color|Color|0.1 0.1 0.1 1",
      "Fog Color|Color|0 0 0 1", "Fog Start|Float|250", "Fog End|Float|1000", "Fog Height|Float|0",
      "Fog Height Scale|Float|0.5", "Height Fog Mode|Bool|false", "Override Mode|Bool|false",
      "Ambient Gradient|Bool|false", "Priority|Int|0", "Zone Texture|ResourceRef|TextureCube;",
      "Light Mask|Int|-1", "Shadow Mask|Int|-1", "Zone Mask|Int|-1"}},
    {"StaticModel",
     {"Is Enabled|Bool|true", "Model|ResourceRef|Model;", "Material|ResourceRefList|Material",
      "Is Occluder|Bool|false", "Can Be Occluded|Bool|true", "Cast Shadows|Bool|false",
      "Draw Distance|Float|0", "Shadow Distance|Float|0", "LOD Bias|Float|1", "Max Lights|Int|0",
      "View Mask|Int|-1", "Light Mask|Int|-1", "Shadow Mask|Int|-1", "Zone Mask|Int|-1",
      "Occlusion LOD Level|Int|-1"}},
    {"Light",
     {"Is Enabled|Bool|true",
      "Light Type|Int|Point",
      "Color|Color|1 1 1 1",
      "Specular Intensity|Float|1",
      "Brightness Multiplier|Float|1",
      "Temperature|Float|6590",
      "Use Physical Values|Bool|false",
      "Radius|Float|0",
      "Length|Float|0",
      "Range|Float|10",
      "Spot FOV|Float|30",
      "Spot Aspect Ratio|Float|1",
      "Attenuation Texture|ResourceRef|Texture2D;",
      "Light Shape Texture|ResourceRef|Texture2D;",
      "Can Be Occluded|Bool|true",
      "Cast Shadows|Bool|false",
      "Per Vertex|Bool|false",
      "Draw Distance|Float|0",
      "Fade Distance|Float|0",
      "Shadow Distance|Float|0",
      "Shadow Fade Distance|Float|0",
      "Shadow Intensity|Float|0",
      "Shadow Resolution|Float|1",
      "Focus To Scene|Bool|true",
      "Non-uniform View|Bool|true",
      "Auto-Reduce Size|Bool|true",
      "CSM Splits|Vector4|1000 0 0 0",
      "CSM Fade Start|Float|0.8",
      "CSM Bias Auto Adjust|Float|1",
      "View Size Quantize|Float|0.5",
      "View Size Minimum|Float|3",
      "Depth Constant Bias|Float|0.0002",
      "Depth Slope Bias|Float|0.5",
      "Normal Offset|Float|0",
      "Near/Farclip Ratio|Float|0.002",
      "Max Extrusion|Float|1000",
      "View Mask|Int|-1",
      "Light Mask|Int|-1"}},
    {"Camera",
     {"Is Enabled|Bool|true", "Near Clip|Float|0.1", "Far Clip|Float|1000", "FOV|Float|45",
      "Aspect Ratio|Float|1", "Fill Mode|Int|Solid", "Auto Aspect Ratio|Bool|true",
      "Orthographic|Bool|false", "Orthographic Size|Float|20", "Zoom|Float|1", "LOD Bias|Float|1",
      "View Mask|Int|-1", "View Override Flags|Int|0", "Projection Offset|Vector2|0 0",
      "Reflection Plane|Vector4|0 1 0 0", "Clip Plane|Vector4|0 1 0 0", "Use Reflection|Bool|false",
      "Use Clipping|Bool|false"}},
};

} // namespace

using AttributeTableTest = EngineFixture;

TEST_F(AttributeTableTest, TablesListNamesTypesAndDefaultsInOrder)
{
    for (const TableCase& table : tableCases)
    {
        SCOPED_TRACE(table.type);
        // A type with no registered attributes gives null, and the assertion ends this test there.
        const Vector<AttributeInfo>* attributes = context_->GetAttributes(StringHash(table.type));
        ASSERT_NE(attributes, nullptr);
        std::vector<std::string> described;
        for (const AttributeInfo& attribute : *attributes)
        {
            described.push_back(Describe(context_, attribute));
            // Every attribute listed must be saved to file, checked apart from the table text.
            EXPECT_EQ(attribute.mode_ & AM_FILE, AM_FILE) << attribute.name_;
        }
        EXPECT_EQ(described, table.attributes);
    }
}

TEST_F(AttributeTableTest, FreshObjectsReportTheirDefaults)
{
    // The one exception is documented engine behaviour: a point light's shape texture
    // reports the cube texture type, so it differs from its default.
    SharedPtr<Scene> scene(new Scene(context_));
    Node* node = scene->CreateChild("n");
    // Only component types are created here; Scene and Node from the tables are not covered by
    // this loop.
    for (const char* type : {"Octree", "DebugRenderer", "Zone", "StaticModel", "Light", "Camera"})
    {
        SCOPED_TRACE(type);
        Component* component = node->CreateComponent(StringHash(type));
        // Creation by an unregistered type name gives null, which would otherwise be dereferenced
        // below.
        ASSERT_NE(component, nullptr);
        const Vector<AttributeInfo>& attributes = component->GetAttributes();
        // The same index reads the registered default and the object's live value, so both refer
        // to the same attribute.
        for (unsigned i = 0; i < attributes.size(); ++i)
        {
            if (std::string(type) == "Light" && attributes[i].name_ == "Light Shape Texture")
                EXPECT_NE(component->GetAttribute(i), attributes[i].defaultValue_);
            else
                EXPECT_EQ(component->GetAttribute(i), attributes[i].defaultValue_)
                    << attributes[i].name_;
        }
    }
}

TEST_F(AttributeTableTest, ComponentXmlOmitsDefaultsAndNamesEnums)
{
    SharedPtr<Scene> scene(new Scene(context_));
    SharedPtr<XMLFile> xml(new XMLFile(context_));
    XMLElement root = xml->CreateRoot("root");

    auto* camera = scene->CreateComponent<Camera>();
    XMLElement untouched = root.CreateChild("component");
    // A camera with every attribute at its default saves an element with no attribute children at
    // all.
    camera->SaveXML(untouched);
    EXPECT_TRUE(untouched.GetChild("attribute").IsNull());

    camera->SetFillMode(FILL_POINT);
    camera->SetFov(45.0f); // equal to the default: still omitted
    camera->SetZoom(2.0f);
    XMLElement changed = root.CreateChild("component");
    camera->SaveXML(changed);
    // Both elements carry id 1 because the same camera is saved twice. Fill Mode is written as the
    // enum name Point rather than a number, and only the two non-default values appear.
    EXPECT_EQ(xml->ToString(), "<?xml version=\"1.0\"?>\n"
                               "<root>\n"
                               "\t<component type=\"Camera\" id=\"1\" />\n"
                               "\t<component type=\"Camera\" id=\"1\">\n"
                               "\t\t<attribute name=\"Fill Mode\" value=\"Point\" />\n"
                               "\t\t<attribute name=\"Zoom\" value=\"2\" />\n"
                               "\t</component>\n"
                               "</root>\n");
}

TEST_F(AttributeTableTest, SettersClampAndNormalise)
{
    SharedPtr<Scene> scene(new Scene(context_));
    Node* node = scene->CreateChild();
    auto* light = node->CreateComponent<Light>();
    auto* camera = node->CreateComponent<Camera>();
    auto* zone = node->CreateComponent<Zone>();
    const float nan = std::numeric_limits<float>::quiet_NaN();

    // A light's colour alpha is forced to 1 whatever is passed.
    light->SetColor(Color(0.5f, 0.25f, 1.0f, 0.0f));
    EXPECT_EQ(light->GetColor(), Color(0.5f, 0.25f, 1.0f, 1.0f));
    // Each row gives one input, fed to every setter below, and the exact value each getter must
    // return afterwards. For example, 500 leaves range, clips and fog as 500 but caps both fields
    // of view at 160. A NaN input reads back like -5, as the lowest value of each.
    struct
    {
        float in, range, lightFov, nearClip, farClip, cameraFov, fog;
    } const cases[] = {
        {-5.0f, 0.0f, 0.0f, 0.01f, 0.01f, 0.0f, 0.0f},
        {0.001f, 0.001f, 0.001f, 0.01f, 0.01f, 0.001f, 0.001f},
        {90.0f, 90.0f, 90.0f, 90.0f, 90.0f, 90.0f, 90.0f},
        {500.0f, 500.0f, 160.0f, 500.0f, 500.0f, 160.0f, 500.0f},
        {nan, 0.0f, 0.0f, 0.01f, 0.01f, 0.0f, 0.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.in);
        light->SetRange(c.in);
        light->SetFov(c.in);
        camera->SetNearClip(c.in);
        camera->SetFarClip(c.in);
        camera->SetFov(c.in);
        zone->SetFogStart(c.in);
        zone->SetFogEnd(c.in);
        // Exact float equality is used, so clamped values must come back bit for bit, such as 0.01
        // for the clip distances.
        EXPECT_EQ(light->GetRange(), c.range);
        EXPECT_EQ(light->GetFov(), c.lightFov);
        EXPECT_EQ(camera->GetNearClip(), c.nearClip);
        EXPECT_EQ(camera->GetFarClip(), c.farClip);
        EXPECT_EQ(camera->GetFov(), c.cameraFov);
        EXPECT_EQ(zone->GetFogStart(), c.fog);
        EXPECT_EQ(zone->GetFogEnd(), c.fog);
    }

    // After these two calls the aspect ratio reads back 1, not the 1.5 given.
    camera->SetAspectRatio(1.5f);
    camera->SetOrthoSize(12.0f);
    EXPECT_EQ(camera->GetAspectRatio(), 1.0f);
    camera->SetNearClip(3.0f);
    // In orthographic mode the Near Clip attribute reads 0. The stored near clip is kept, though,
    // and returns once perspective is restored.
    camera->SetOrthographic(true);
    EXPECT_EQ(camera->GetAttribute("Near Clip"), Variant(0.0f));
    camera->SetOrthographic(false);
    EXPECT_EQ(camera->GetNearClip(), 3.0f);

    // Zero scale components of either sign become 0.000001, while a negative non-zero component is
    // kept as given.
    node->SetScale(Vector3(0.0f, -0.0f, -2.0f));
    EXPECT_EQ(node->GetScale(), Vector3(0.000001f, 0.000001f, -2.0f));
}

TEST_F(AttributeTableTest, ShapeTextureTypeFollowsLightType)
{
    SharedPtr<Scene> scene(new Scene(context_));
    auto* light = scene->CreateComponent<Light>();
    // A fresh light, a point light by default, reports a cube texture type with no name.
    EXPECT_EQ(light->GetAttribute("Light Shape Texture"),
              Variant(ResourceRef(StringHash("TextureCube"))));
    light->SetLightType(LIGHT_SPOT);
    // The attribute records only the resource's name, under the type the light type selects, so
    // any named Resource will do.
    SharedPtr<Resource> shape(new Resource(context_));
    shape->SetName("level_Data/Textures/Lamp_Shape.png");
    light->SetShapeTexture(shape);
    EXPECT_EQ(light->GetAttribute("Light Shape Texture"),
              Variant(ResourceRef(StringHash("Texture2D"), "level_Data/Textures/Lamp_Shape.png")));
    light->SetLightType(LIGHT_DIRECTIONAL);
    // With no texture the reference keeps its type, Texture2D for a directional light, and gets an
    // empty name.
    light->SetShapeTexture(nullptr);
    EXPECT_EQ(light->GetAttribute("Light Shape Texture"),
              Variant(ResourceRef(StringHash("Texture2D"))));
}

TEST_F(AttributeTableTest, StaticModelSizesMaterialSlotsFromTheModel)
{
    SharedPtr<Resource> model(new Resource(context_));
    model->SetName("m.mdl");
    SharedPtr<Resource> material(new Resource(context_));
    material->SetName("a.xml");

    SharedPtr<Node> loose(new Node(context_));
    auto* detached = loose->CreateComponent<StaticModel>();
    SharedPtr<StaticModel> orphan(new StaticModel(context_));
    // The model is expected to be dropped, so GetModel still returns null.
    orphan->SetModel(model, 2); // on no node: ignored
    EXPECT_EQ(orphan->GetModel(), nullptr);

    // Two material slots give valid indices 0 and 1, so slot 2 is refused and slot 0 accepted.
    detached->SetModel(model, 2);
    EXPECT_FALSE(detached->SetMaterial(2, material));
    EXPECT_TRUE(detached->SetMaterial(0, material));
    // The list holds one entry per slot, the unset second slot as an empty name.
    EXPECT_EQ(detached->GetAttribute("Material"),
              Variant(ResourceRefList(StringHash("Material"), {"a.xml", ""})));
    // Zero slots empty the material list, leaving only its type.
    detached->SetModel(model, 0);
    EXPECT_EQ(detached->GetAttribute("Material"), Variant(ResourceRefList(StringHash("Material"))));
}
