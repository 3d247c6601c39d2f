// Models of 5.x files and the attributes their "Type" names: versions, visibility, shading,
// skeleton sizes, the camera fields of older files and the light fields of each version.
#include "Fbx5ReadFixture.h"

#include "scene/FbxCamera.h"
#include "scene/FbxLight.h"
#include "scene/FbxNode.h"
#include "scene/FbxSkeleton.h"

using namespace kit;
using namespace kit_test;

using Fbx5ModelsTest = Fbx5ReadTest;
FBX5_ENCODINGS(Fbx5ModelsTest);

namespace
{

// An older file's top-level model "Thing" holding what body writes.
template <class Body> auto OldThing(Body body)
{
    return [body](auto& w)
    {
        BeginModel(w, "Thing");
        body(w);
        w.End();
    };
}

} // namespace

TEST_P(Fbx5ModelsTest, VersionVisibilityAndShadingOfAModel)
{
    struct Case
    {
        int32_t version;
        const char* hidden;
        char shading;
        bool legacy;
        bool visible;
        int32_t shadingMode;
    } cases[] = {{231, "TRUE", 'T', true, false, 4},
                 {232, "False", 'W', false, true, 1},
                 {232, "True", 'Q', false, false, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        ASSERT_TRUE(ReadFile(5000, OldThing(
                                       [&](auto& w)
                                       {
                                           Field(w, "Version", c.version);
                                           Field(w, "Type", "Null");
                                           Field(w, "Hidden", c.hidden);
                                           Letter(w.Begin("Shading"), c.shading).End();
                                       })))
            << status.MessageText();
        FbxNode* node = Node("Thing");
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->IsLegacyModel(), c.legacy);
        EXPECT_EQ(node->show.ValueAsBool(), c.visible);
        EXPECT_EQ(node->ShadingModeOf(), c.shadingMode);
    }
}

TEST_P(Fbx5ModelsTest, ABareLimbNodeTakesItsModelSizeInHundredths)
{
    ASSERT_TRUE(ReadFile(5000, OldThing(
                                   [](auto& w)
                                   {
                                       Field(w, "Type", "LimbNode");
                                       Field(w, "Size", 0.5);
                                   })))
        << status.MessageText();
    FbxSkeleton* skeleton = Node("Thing")->SkeletonAttribute();
    ASSERT_NE(skeleton, nullptr);
    EXPECT_EQ(skeleton->size.ValueAsDouble(), 50.0);
}

TEST_P(Fbx5ModelsTest, OlderCamerasReadTheirLensByVersionAndTheirDisplayBits)
{
    struct Case
    {
        int32_t version;
        bool apertureIsFieldOfView;
    } cases[] = {{209, true}, {210, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        ASSERT_TRUE(ReadFile(5000, OldThing(
                                       [&](auto& w)
                                       {
                                           Field(w, "Type", "Camera");
                                           Field(w, "Version", c.version);
                                           Field(w, "Aperture", 40.0);
                                           Field(w, "FocalLength", 50.0);
                                           Field(w, "DisplayMode", 6);
                                       })))
            << status.MessageText();
        FbxCamera* camera = Node("Thing")->CameraAttribute();
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(camera->fieldOfView.ValueAsDouble() == 40.0, c.apertureIsFieldOfView);
        EXPECT_EQ(camera->focalLength.ValueAsDouble() == 50.0, !c.apertureIsFieldOfView);
        // 6: the back plate is centred and keeps its ratio, neither fitted nor cropped.
        EXPECT_FALSE(camera->backPlateFitImage.ValueAsBool());
        EXPECT_TRUE(camera->backPlateCenter.ValueAsBool());
        EXPECT_TRUE(camera->backPlateKeepRatio.ValueAsBool());
        EXPECT_FALSE(camera->backPlateCrop.ValueAsBool());
        // No "FrameColor": the older files' grey.
        const double3 frame = camera->frameColor.ValueAsDouble3();
        EXPECT_EQ(frame.v[0], 0.3);
        EXPECT_EQ(frame.v[2], 0.3);
    }
}

TEST_P(Fbx5ModelsTest, LightFieldsAreReadFromLightTypeVersion202On)
{
    struct Case
    {
        int32_t version;
        bool read;
    } cases[] = {{201, false}, {202, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        ASSERT_TRUE(ReadFile(5000, OldThing(
                                       [&](auto& w)
                                       {
                                           Field(w, "Type", "Light");
                                           Field(w, "LightTypeVersion", c.version);
                                           Field(w, "Intensity", 42.0);
                                       })))
            << status.MessageText();
        FbxLight* light = Node("Thing")->LightAttribute();
        ASSERT_NE(light, nullptr);
        EXPECT_EQ(light->intensity.ValueAsDouble() == 42.0, c.read);
    }
}
