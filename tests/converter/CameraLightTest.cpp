#include "ConverterFixture.h"

#include "converter/CameraLightComponents.h"
#include "converter/ConversionDriver.h"
#include "converter/LightTextures.h"
#include "converter/SceneBuilder.h"
#include "engine/Camera.h"
#include "engine/Image.h"
#include "engine/Light.h"
#include "readers/legacy/Fbx5ReadFixture.h"
#include "scene/FbxCamera.h"
#include "scene/FbxLight.h"
#include "support/AsciiFbxWriter.h"
#include "support/BinaryFbxWriter.h"
#include "support/SampleScene.h"

#include <cmath>
#include <limits>
#include <string>

using namespace kit;
using namespace Urho3D;
using converter_test::ConverterTest;
using kit_test::Encoding;
namespace sample = kit_test::sample_scene;

class CameraLightTest : public ConverterTest
{
protected:
    FbxCamera* MakeCamera(int32_t apertureMode)
    {
        FbxCamera* camera = FbxCamera::MakeInContainer(scene, "camera");
        camera->WriteApertureMode(apertureMode);
        camera->fieldOfView.AssignAsDouble(90);
        camera->fieldOfViewY.AssignAsDouble(30);
        camera->aspectWidth.AssignAsDouble(1920);
        camera->aspectHeight.AssignAsDouble(1080);
        return camera;
    }
    // The component made for the attribute on a new node.
    template <class T> T* Converted(FbxNodeAttribute* attribute, const char* name = "node")
    {
        FbxNode* node = AddNode(name);
        node->ConnectNodeAttribute(attribute);
        return ConvertedNode<T>(node);
    }
    // The component made for the node of the name in the file, imported as a run imports it;
    // null (and a failure) without such a node.
    template <class T> T* ConvertedFromFile(const std::string& bytes, const char* name)
    {
        ConversionOptions options;
        options.inputName = folder.Write("input.fbx", bytes).c_str();
        imported = OpenInputFile(options);
        FbxNode* node = imported->FindNodeNamed(name);
        EXPECT_NE(node, nullptr) << name;
        return node ? ConvertedNode<T>(node) : nullptr;
    }
    template <class T> T* ConvertedNode(FbxNode* node)
    {
        if (!root_)
            root_ = new Node(Globals().context);
        return CreateNodeFromFbx(node, root_)->GetComponent<T>();
    }

    FbxScene* imported = nullptr;
    SharedPtr<Node> root_;
};

TEST_F(CameraLightTest, TheApertureModeRulesTheFieldOfView)
{
    EXPECT_NEAR(VerticalFovOf(90, 1080.0 / 1920.0), 58.7155, 1e-4);
    const struct
    {
        int32_t mode;
        double fov;
    } cases[] = {{0, 30}, {1, 2 * std::atan(0.5625) * 180 / M_PI}, {2, 90}, {7, 0}};
    for (const auto& c : cases)
        EXPECT_NEAR(CameraFovOf(*MakeCamera(c.mode)), c.fov, 1e-9) << c.mode;

    FbxCamera* focal = MakeCamera(FbxCamera::kFocalLength);
    EXPECT_DOUBLE_EQ(CameraFovOf(*focal),
                     VerticalFovOf(focal->FieldOfViewFromFocalLength(
                                       focal->focalLength.ValueAsDouble()),
                                   0.5625));

    FbxCamera* perspective = MakeCamera(1);
    perspective->nearPlane.AssignAsDouble(2);
    perspective->farPlane.AssignAsDouble(500);
    const Camera* camera = Converted<Camera>(perspective);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->GetNearClip(), 2.0f);
    EXPECT_EQ(camera->GetFarClip(), 500.0f);
    EXPECT_FLOAT_EQ(camera->GetFov(), 58.7155f);
    EXPECT_FALSE(camera->IsOrthographic());
}

// A render size of 0 by 0 has no shape: the film's gives the angle. A 45-degree horizontal view
// on a 4:3 film is 34.5 degrees high.
TEST_F(CameraLightTest, ARenderSizeWithoutShapeTakesTheFilms)
{
    FbxCamera* flat = MakeCamera(1);
    flat->fieldOfView.AssignAsDouble(45);
    flat->aspectWidth.AssignAsDouble(0);
    flat->aspectHeight.AssignAsDouble(0);
    flat->filmWidth.AssignAsDouble(0.816);
    flat->filmHeight.AssignAsDouble(0.612);
    EXPECT_NEAR(CameraFovOf(*flat), 34.516, 1e-3);
    EXPECT_NEAR(Converted<Camera>(flat)->GetFov(), 34.516f, 1e-3f);

    FbxCamera* wide = MakeCamera(FbxCamera::kFocalLength);
    wide->aspectHeight.AssignAsDouble(0);
    wide->filmWidth.AssignAsDouble(1.0);
    wide->filmHeight.AssignAsDouble(0.5);
    EXPECT_DOUBLE_EQ(CameraFovOf(*wide),
                     VerticalFovOf(wide->FieldOfViewFromFocalLength(
                                       wide->focalLength.ValueAsDouble()),
                                   0.5));
}

TEST_F(CameraLightTest, AFieldOfViewOrSizeThatIsNotFiniteIsNotSet)
{
    // Neither the render size nor the film has a shape.
    FbxCamera* flat = MakeCamera(1);
    flat->aspectWidth.AssignAsDouble(0);
    flat->aspectHeight.AssignAsDouble(0);
    flat->filmWidth.AssignAsDouble(0);
    EXPECT_EQ(Converted<Camera>(flat)->GetFov(), 45.0f);

    FbxCamera* broken = MakeCamera(2);
    broken->fieldOfView.AssignAsDouble(std::numeric_limits<double>::quiet_NaN());
    broken->cameraProjectionType.AssignAsInteger(FbxCamera::kOrthogonal);
    broken->orthoZoom.AssignAsDouble(0);
    const Camera* orthographic = Converted<Camera>(broken);
    EXPECT_TRUE(orthographic->IsOrthographic());
    EXPECT_EQ(orthographic->GetOrthoSize(), 20.0f);
}

// The size is the extent the file gives, "OrthoZoom" × 30 units (the tools' default shows 30);
// only a camera without a usable zoom shows what its field of view spans at the distance it
// looks at, and a size of 0 never comes out.
TEST_F(CameraLightTest, AnOrthographicCameraShowsTheExtentItWasGiven)
{
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        double zoom; // NaN: left at the class default
        double lookAtDistance;
        float size;
    } cases[] = {{1.0 / 3.0, 5, 10},   {1, 5, 30},  {10.0 / 3.0, 5, 100},
                 {kNaN, 5, 30},        {0, 5, 10},  {-2, 5, 10},
                 {0, 0, 30},           {0, 2.5, 5}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.zoom << " " << c.lookAtDistance);
        FbxCamera* camera = MakeCamera(2);
        camera->cameraProjectionType.AssignAsInteger(FbxCamera::kOrthogonal);
        if (!std::isnan(c.zoom))
            camera->orthoZoom.AssignAsDouble(c.zoom);
        camera->position.AssignAsDouble3({{1, 2, 3}});
        camera->interestPosition.AssignAsDouble3({{1, 2, 3 + c.lookAtDistance}});
        const Camera* converted = Converted<Camera>(camera);
        EXPECT_TRUE(converted->IsOrthographic());
        EXPECT_FLOAT_EQ(converted->GetOrthoSize(), c.size);
    }
}

// The engine's size is the view's height, while the extent spans the side of the render size
// that the gate fit fits: on a 16:9 render 60 units across are 33.75 high, 10 are 5.625. A fill
// fit covers the render with the film, so a film narrower than the render fits the width; an
// overscan fit shows the whole film, so a film wider than the render fits the width.
TEST_F(CameraLightTest, AnOrthographicExtentAcrossTheWidthGivesItsHeight)
{
    const struct
    {
        int32_t fit;
        double zoom;
        double renderWidth;
        double renderHeight;
        double filmWidth;
        double filmHeight;
        double lookAtDistance;
        float size;
    } cases[] = {
        {FbxCamera::kHorizontalFit, 2, 1920, 1080, 0.816, 0.612, 5, 33.75f},
        {FbxCamera::kHorizontalFit, 1.0 / 3.0, 1920, 1080, 0.816, 0.612, 5, 5.625f},
        {FbxCamera::kVerticalFit, 2, 1920, 1080, 0.816, 0.612, 5, 60},
        {FbxCamera::kNoFit, 2, 1920, 1080, 0.816, 0.612, 5, 60},
        {FbxCamera::kStretchFit, 2, 1920, 1080, 0.816, 0.612, 5, 60},
        // A 4:3 film is narrower than the render, a 2:1 film wider.
        {FbxCamera::kFillFit, 2, 1920, 1080, 0.816, 0.612, 5, 33.75f},
        {FbxCamera::kOverscanFit, 2, 1920, 1080, 0.816, 0.612, 5, 60},
        {FbxCamera::kFillFit, 2, 1920, 1080, 2, 1, 5, 60},
        {FbxCamera::kOverscanFit, 2, 1920, 1080, 2, 1, 5, 33.75f},
        // A film of the render's shape, or of none, leaves the extent the height.
        {FbxCamera::kFillFit, 2, 1920, 1080, 1, 0.5625, 5, 60},
        {FbxCamera::kOverscanFit, 2, 1920, 1080, 1, 0.5625, 5, 60},
        {FbxCamera::kFillFit, 2, 1920, 1080, 0, 0.612, 5, 60},
        // A render size without shape takes the film's; with neither, the extent stays.
        {FbxCamera::kHorizontalFit, 2, 0, 0, 0.816, 0.612, 5, 45},
        {FbxCamera::kHorizontalFit, 2, 0, 0, 0, 0, 5, 60},
        // Without a usable zoom the vertical field of view's span is a height already (90
        // degrees at 5 units: 10); the default zoom's extent stands in for a span of 0.
        {FbxCamera::kHorizontalFit, 0, 1920, 1080, 0.816, 0.612, 5, 10},
        {FbxCamera::kHorizontalFit, 0, 1920, 1080, 0.816, 0.612, 0, 16.875f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.fit << " " << c.zoom << " " << c.renderWidth << " "
                                        << c.filmWidth << " " << c.lookAtDistance);
        FbxCamera* camera = MakeCamera(FbxCamera::kVertical);
        camera->cameraProjectionType.AssignAsInteger(FbxCamera::kOrthogonal);
        camera->gateFit.AssignAsInteger(c.fit);
        camera->orthoZoom.AssignAsDouble(c.zoom);
        camera->aspectWidth.AssignAsDouble(c.renderWidth);
        camera->aspectHeight.AssignAsDouble(c.renderHeight);
        camera->filmWidth.AssignAsDouble(c.filmWidth);
        camera->filmHeight.AssignAsDouble(c.filmHeight);
        camera->position.AssignAsDouble3({{1, 2, 3}});
        camera->interestPosition.AssignAsDouble3({{1, 2, 3 + c.lookAtDistance}});
        const Camera* converted = Converted<Camera>(camera);
        EXPECT_TRUE(converted->IsOrthographic());
        EXPECT_NEAR(converted->GetOrthoSize(), c.size, 1e-4f);
    }
}

TEST_F(CameraLightTest, LightTypesRangesAndTextures)
{
    const struct
    {
        int32_t type;
        int32_t decay;
        LightType engineType;
        float range;
        bool ramp;
        bool shape;
    } cases[] = {
        {FbxLight::kPoint, 2, LIGHT_POINT, 70, true, false},
        {FbxLight::kSpot, 1, LIGHT_SPOT, 510, true, true},
        {FbxLight::kSpot, 0, LIGHT_SPOT, 1000000, false, true},
        {FbxLight::kPoint, 0, LIGHT_POINT, 1000000, false, false},
        {FbxLight::kInfinite, 1, LIGHT_DIRECTIONAL, 10, false, false},
        // Area and volume lights shine from a shape the engine lacks: a point light is nearest.
        {FbxLight::kArea, 1, LIGHT_POINT, 510, true, false},
        {FbxLight::kVolume, 2, LIGHT_POINT, 70, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.decay);
        FbxLight* fbxLight = FbxLight::MakeInContainer(scene, "light");
        fbxLight->lightType.AssignAsInteger(c.type);
        fbxLight->decayType.AssignAsInteger(c.decay);
        fbxLight->decayStart.AssignAsDouble(10);
        fbxLight->enableFarAttenuation.AssignAsBool(false);
        fbxLight->outerAngle.AssignAsDouble(50);
        fbxLight->intensity.AssignAsDouble(100);
        fbxLight->color.AssignAsDouble3({{0.5, 0.25, 1}});
        fbxLight->castShadows.AssignAsBool(true);
        const Light* light = Converted<Light>(fbxLight, "lamp");
        ASSERT_NE(light, nullptr);
        EXPECT_EQ(light->GetLightType(), c.engineType);
        EXPECT_EQ(light->GetRange(), c.range);
        ASSERT_EQ(light->GetRampTexture() != nullptr, c.ramp);
        EXPECT_EQ(light->GetShapeTexture() != nullptr, c.shape);
        EXPECT_EQ(light->GetFov(), c.shape ? 50.0f : 30.0f);
        EXPECT_EQ(light->GetBrightness(), 1.0f);
        EXPECT_EQ(light->GetColor(), Color(0.5f, 0.25f, 1.0f, 1.0f));
        EXPECT_TRUE(light->GetCastShadows());
        if (c.ramp)
        {
            EXPECT_EQ(light->GetRampTexture()->GetName().rfind("scene_Data/Textures/lamp_Ramp", 0),
                      0u);
        }
    }
}

// Cameras and lights as files of older versions write them, made by the fixture writers in
// either encoding and imported as a run imports them.
class CameraLightFileTest : public CameraLightTest, public testing::WithParamInterface<Encoding>
{
protected:
    // A 6.1 file holding one model of the subtype whose "Properties60" block write fills.
    template <class Block>
    std::string Fbx6Model(const char* name, const char* subType, Block block,
                          double orthoZoom = 0)
    {
        return kit_test::Fbx6File(
            GetParam(),
            [&](auto& w)
            {
                kit_test::WriteDefinitions(w, {"Model"});
                w.Begin("Objects");
                kit_test::BeginObject(w, "Model", name, subType);
                w.Begin("Version").Int(232).End();
                w.Begin("Properties60");
                block(w);
                w.End();
                if (orthoZoom != 0)
                    w.Begin("CameraOrthoZoom").Double(orthoZoom).End();
                w.End();
                w.End();
            });
    }
};

INSTANTIATE_TEST_SUITE_P(Encodings, CameraLightFileTest,
                         testing::Values(Encoding::Binary, Encoding::Ascii),
                         [](const auto& info) { return kit_test::EncodingName(info.param); });

namespace
{

template <class Writer>
void NumberProperty(Writer& w, const char* name, const char* type, double value)
{
    kit_test::BeginProperty(w, name, type, nullptr, "").Double(value).End();
}

template <class Writer> void EnumProperty(Writer& w, const char* name, int32_t value)
{
    kit_test::BeginProperty(w, name, "enum", nullptr, "").Int(value).End();
}

} // namespace

// An older camera model holds two "Type" records, "Camera" and then its projection: read from
// the number, the same scene's camera is perspective in both encodings.
TEST_P(CameraLightFileTest, AnOlderCameraIsPerspectiveInBothEncodings)
{
    const struct
    {
        int32_t projection;
        bool orthographic;
    } cases[] = {{FbxCamera::kPerspective, false}, {FbxCamera::kOrthogonal, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.projection);
        const std::string file = kit_test::Fbx5File(GetParam(), 5000,
                                                    [&](auto& w)
                                                    {
                                                        kit_test::BeginModel(w, "Eye");
                                                        kit_test::Field(w, "Type", "Camera");
                                                        kit_test::Field(w, "Version", 209);
                                                        kit_test::Field(w, "Type", c.projection);
                                                        kit_test::Field(w, "ApertureMode", 2);
                                                        kit_test::Field(w, "Aperture", 40.0);
                                                        w.End();
                                                    });
        const Camera* camera = ConvertedFromFile<Camera>(file, "Eye");
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(camera->IsOrthographic(), c.orthographic);
        EXPECT_EQ(camera->GetFov(), c.orthographic ? 45.0f : 40.0f);
    }
}

// Files that store a render size of 0 by 0 get the angle their film's shape gives (4:3: a
// 45-degree horizontal view is 34.5 degrees high); older exporters' "AspectW" and "AspectH" are
// the render size (1920 by 1080: 49.13 degrees wide is 28.84 high, not the 31.9 of the class's
// 320 by 200).
TEST_P(CameraLightFileTest, TheFieldOfViewFollowsTheShapeTheFileGives)
{
    const struct
    {
        const char* widthName;
        const char* heightName;
        double width;
        double height;
        double horizontalFov;
        float fov;
    } cases[] = {{"AspectWidth", "AspectHeight", 0, 0, 45, 34.5163f},
                 {"AspectW", "AspectH", 0, 0, 45, 34.5163f},
                 {"AspectW", "AspectH", 1920, 1080, 49.1343, 28.8415f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.widthName << " " << c.width);
        const Camera* camera = ConvertedFromFile<Camera>(
            Fbx6Model("Eye", "Camera",
                      [&](auto& w)
                      {
                          EnumProperty(w, "ApertureMode", FbxCamera::kHorizontal);
                          NumberProperty(w, "FieldOfView", "double", c.horizontalFov);
                          NumberProperty(w, c.widthName, "double", c.width);
                          NumberProperty(w, c.heightName, "double", c.height);
                          NumberProperty(w, "FilmWidth", "double", 0.816);
                          NumberProperty(w, "FilmHeight", "double", 0.612);
                      }),
            "Eye");
        ASSERT_NE(camera, nullptr);
        EXPECT_NEAR(camera->GetFov(), c.fov, 1e-3f);
    }
}

// "CameraOrthoZoom" 1/3, 1 and 10/3 show 10, 30 and 100 units; a camera without one shows the
// tools' default 30, not the 0 of a camera standing where it looks.
TEST_P(CameraLightFileTest, OrthographicCamerasShowTheExtentTheFileGives)
{
    const struct
    {
        double zoom; // 0: no "CameraOrthoZoom"
        float size;
    } cases[] = {{1.0 / 3.0, 10}, {1, 30}, {10.0 / 3.0, 100}, {0, 30}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.zoom);
        const Camera* camera = ConvertedFromFile<Camera>(
            Fbx6Model(
                "Top", "Camera",
                [](auto& w) { EnumProperty(w, "CameraProjectionType", FbxCamera::kOrthogonal); },
                c.zoom),
            "Top");
        ASSERT_NE(camera, nullptr);
        EXPECT_TRUE(camera->IsOrthographic());
        EXPECT_NEAR(camera->GetOrthoSize(), c.size, 1e-4f);
    }
}

namespace
{

// A 7.4 file in the encoding whose header names the creator, holding the orthographic camera
// "Top" with "OrthoZoom" 8 on a 16:9 render size, fitted horizontally.
std::string OrthographicCameraFile(Encoding encoding, const std::string& creator)
{
    const auto header = [&](auto& w)
    {
        w.Begin("FBXHeaderExtension");
        w.Begin("FBXHeaderVersion").Int(1003).End();
        w.Begin("FBXVersion").Int(7400).End();
        w.Begin("Creator").String(creator).End();
        w.End();
    };
    const auto objects = [](auto& w)
    {
        kit_test::WriteDefinitions(w, {"NodeAttribute", "Model"});
        w.Begin("Objects");
        sample::BeginObject(w, "NodeAttribute", 1, "Top", "NodeAttribute", "Camera");
        w.Begin("Properties70");
        sample::P(w, "CameraProjectionType", "enum", "", "").Int(FbxCamera::kOrthogonal).End();
        sample::P(w, "GateFit", "enum", "", "").Int(FbxCamera::kHorizontalFit).End();
        sample::P(w, "AspectWidth", "double", "Number", "").Double(1920).End();
        sample::P(w, "AspectHeight", "double", "Number", "").Double(1080).End();
        sample::P(w, "OrthoZoom", "double", "Number", "").Double(8).End();
        w.End();
        w.End();
        sample::Model(w, 2, "Top", "Camera", {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}});
        w.End();
        w.Begin("Connections");
        sample::Connect(w, "OO", 2, 0);
        sample::Connect(w, "OO", 1, 2);
        w.End();
    };
    if (encoding == Encoding::Ascii)
    {
        kit_test::AsciiFbxWriter w("7.4.0");
        header(w);
        objects(w);
        return w.Text();
    }
    kit_test::BinaryFbxWriter w;
    header(w);
    w.MarkSectionStart();
    w.Identity(kit_test::kFileId, kit_test::kCreationTime);
    objects(w);
    return w.Finish();
}

} // namespace

// Blender's binary exporter writes the extent itself as "OrthoZoom" (8 units across, 4.5 high
// on 16:9) and names itself in the header; every other file holds a zoom of 30 units (240
// across, 135 high), an ASCII file naming Blender too.
TEST_P(CameraLightFileTest, ABlenderBinaryFileGivesTheExtentInUnits)
{
    const struct
    {
        const char* creator;
        bool blender;
    } cases[] = {
        {"Blender (stable FBX IO) - 2.79 (sub 0) - 3.7.13", true},
        {"FBX SDK/FBX Plugins version 2020.3", false},
        {"", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.creator);
        const Camera* camera =
            ConvertedFromFile<Camera>(OrthographicCameraFile(GetParam(), c.creator), "Top");
        ASSERT_NE(camera, nullptr);
        EXPECT_TRUE(camera->IsOrthographic());
        const bool extentInUnits = c.blender && GetParam() == Encoding::Binary;
        EXPECT_NEAR(camera->GetOrthoSize(), extentInUnits ? 4.5f : 135.0f, 1e-4f);
    }
}

// Decay with a start of 0 counts from the light's position: the light reaches where the decay
// has brought it to about 1/50 (51 units linear, 7 quadratic), or to the end of its far
// attenuation, and its ramp starts at full strength and falls, never black.
TEST_P(CameraLightFileTest, ALightDecayingFromItsPositionFadesOverAFiniteRange)
{
    const struct
    {
        int32_t decay;
        bool far;
        float range;
    } cases[] = {{FbxLight::kQuadraticDecay, false, 7},
                 {FbxLight::kLinearDecay, false, 51},
                 {FbxLight::kQuadraticDecay, true, 100},
                 {FbxLight::kLinearDecay, true, 100}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.decay << " " << c.far);
        const Light* light = ConvertedFromFile<Light>(
            Fbx6Model("Lamp", "Light",
                      [&](auto& w)
                      {
                          EnumProperty(w, "LightType", FbxLight::kPoint);
                          EnumProperty(w, "DecayType", c.decay);
                          NumberProperty(w, "DecayStart", "double", 0);
                          kit_test::BeginProperty(w, "EnableFarAttenuation", "bool", nullptr, "")
                              .Int(c.far)
                              .End();
                          NumberProperty(w, "FarAttenuationStart", "double", 0);
                          NumberProperty(w, "FarAttenuationEnd", "double", 100);
                      }),
            "Lamp");
        ASSERT_NE(light, nullptr);
        EXPECT_EQ(light->GetLightType(), LIGHT_POINT);
        EXPECT_EQ(light->GetRange(), c.range);
        EXPECT_NE(light->GetRampTexture(), nullptr);

        Image ramp(Globals().context);
        FillRampImage(ramp, *imported->FindNodeNamed("Lamp")->LightAttribute());
        const PODVector<unsigned char>& pixels = ramp.GetData();
        ASSERT_EQ(pixels.size(), 128u);
        EXPECT_EQ(pixels[0], 255);
        for (unsigned i = 1; i < pixels.size(); ++i)
            EXPECT_LE(pixels[i], pixels[i - 1]) << i;
        EXPECT_LT(pixels[64], 128);
    }
}

// An area light becomes a point light with the file's colour, intensity and range.
TEST_P(CameraLightFileTest, AnAreaLightShinesAsAPointLight)
{
    const Light* light = ConvertedFromFile<Light>(
        Fbx6Model("Panel", "Light",
                  [](auto& w)
                  {
                      EnumProperty(w, "LightType", FbxLight::kArea);
                      kit_test::BeginProperty(w, "Color", "Color", nullptr, "A")
                          .Double(1)
                          .Double(0.5)
                          .Double(0.25)
                          .End();
                      NumberProperty(w, "Intensity", "Number", 500);
                      EnumProperty(w, "DecayType", FbxLight::kQuadraticDecay);
                      NumberProperty(w, "DecayStart", "double", 10);
                  }),
        "Panel");
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->GetLightType(), LIGHT_POINT);
    EXPECT_EQ(light->GetColor(), Color(1.0f, 0.5f, 0.25f, 1.0f));
    EXPECT_EQ(light->GetBrightness(), 5.0f);
    EXPECT_EQ(light->GetRange(), 70.0f);
    EXPECT_NE(light->GetRampTexture(), nullptr);
}
