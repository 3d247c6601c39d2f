#include "ConverterFixture.h"

#include "converter/CameraLightComponents.h"
#include "converter/SceneBuilder.h"
#include "engine/Camera.h"
#include "engine/Light.h"
#include "scene/FbxCamera.h"
#include "scene/FbxLight.h"

#include <cmath>
#include <limits>

using namespace kit;
using namespace Urho3D;
using converter_test::ConverterTest;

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
        if (!root_)
            root_ = new Node(Globals().context);
        Node* converted = CreateNodeFromFbx(node, root_).Get();
        return converted->GetComponent<T>();
    }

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

TEST_F(CameraLightTest, AFieldOfViewOrSizeThatIsNotFiniteIsNotSet)
{
    FbxCamera* flat = MakeCamera(1);
    flat->aspectWidth.AssignAsDouble(0);
    flat->aspectHeight.AssignAsDouble(0);
    EXPECT_EQ(Converted<Camera>(flat)->GetFov(), 45.0f);

    FbxCamera* broken = MakeCamera(2);
    broken->fieldOfView.AssignAsDouble(std::numeric_limits<double>::quiet_NaN());
    broken->cameraProjectionType.AssignAsInteger(FbxCamera::kOrthogonal);
    const Camera* orthographic = Converted<Camera>(broken);
    EXPECT_TRUE(orthographic->IsOrthographic());
    EXPECT_EQ(orthographic->GetOrthoSize(), 20.0f);
}

TEST_F(CameraLightTest, AnOrthographicCameraShowsWhatItLooksAt)
{
    FbxCamera* camera = MakeCamera(2);
    camera->cameraProjectionType.AssignAsInteger(FbxCamera::kOrthogonal);
    camera->position.AssignAsDouble3({{1, 2, 3}});
    camera->interestPosition.AssignAsDouble3({{1, 2, 3}});
    EXPECT_EQ(Converted<Camera>(camera)->GetOrthoSize(), 0.0f);

    FbxCamera* away = MakeCamera(2);
    away->cameraProjectionType.AssignAsInteger(FbxCamera::kOrthogonal);
    away->position.AssignAsDouble3({{0, 0, 0}});
    away->interestPosition.AssignAsDouble3({{0, 0, 5}});
    EXPECT_FLOAT_EQ(Converted<Camera>(away)->GetOrthoSize(), 10.0f);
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
        {FbxLight::kArea, 1, LIGHT_DIRECTIONAL, 10, false, false},
        {FbxLight::kVolume, 1, LIGHT_DIRECTIONAL, 10, false, false},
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
        EXPECT_EQ(light->GetRampTexture() != nullptr, c.ramp);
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
