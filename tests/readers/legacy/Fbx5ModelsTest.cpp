// Models of 5.x files and the attributes their "Type" names: versions, visibility, shading,
// skeleton sizes, the camera fields of older files and the light fields of each version; the
// look-at links, limits and pivots of older files.
#include "Fbx5ReadFixture.h"

#include "scene/FbxCamera.h"
#include "scene/FbxLight.h"
#include "scene/FbxNode.h"
#include "scene/FbxSkeleton.h"
#include "scene/NodeLimitsView.h"

#include <array>

using namespace kit;
using namespace kit_test;

using Fbx5ModelsTest = Fbx5ReadTest;
// Instantiates every TEST_P in this file once per encoding, so each expectation has to hold
// whether the writer produces text or binary records.
FBX5_ENCODINGS(Fbx5ModelsTest);

namespace
{

// An older file's top-level model "Thing" holding what body writes.
template <class Body> auto OldThing(Body body)
{
    // Returns a generic lambda so the same body can be driven by whichever writer type the fixture
    // passes for the current encoding; body is captured by value, while the callers' bodies
    // capture their loop case by reference, which holds only because ReadFile runs the callback
    // before the loop moves on.
    return [body](auto& w)
    {
        // The body's records land inside this model, so a body must close every record it opens or
        // the final End would close the wrong one.
        BeginModel(w, "Thing");
        body(w);
        w.End();
    };
}

// Writes one record holding exactly three doubles, the shape the rotation and pivot records below
// are expected to have.
template <class Writer> void Vector(Writer& w, const char* name, double x, double y, double z)
{
    w.Begin(name).Double(x).Double(y).Double(z).End();
}

using Xyz = std::array<double, 3>;

// Drops the fourth component so results compare against an std::array with ==, which checks each
// double exactly rather than within a tolerance.
Xyz XyzOf(const Vec4d& v)
{
    return {v.x, v.y, v.z};
}

} // namespace

// The cases pin the reader's rules: version 231 marks the model legacy while 232 does not; "TRUE"
// and "True" both hide it while "False" shows it; and the shading letters 'T', 'W' and 'Q' give
// modes 4, 1 and 0.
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
                                           // Letter writes the shading as a single character
                                           // rather than a string, which is the form these cases
                                           // feed the reader.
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

// A "Size" of 0.5 on a LimbNode is expected to come back as a skeleton size of 50, so the reader
// multiplies the model size by 100.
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

// Version 209 puts "Aperture" into the field of view and leaves focal length unset, while version
// 210 ignores it for the field of view and takes "FocalLength"; the boundary lies between these
// two versions.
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
        // Comparing to the case's flag lets one pair of lines cover both versions: for 209 the
        // field of view must equal 40 and focal length must not equal 50, and for 210 the reverse.
        EXPECT_EQ(camera->fieldOfView.ValueAsDouble() == 40.0, c.apertureIsFieldOfView);
        EXPECT_EQ(camera->focalLength.ValueAsDouble() == 50.0, !c.apertureIsFieldOfView);
        // 6: the back plate is centred and keeps its ratio, neither fitted nor cropped.
        EXPECT_FALSE(camera->backPlateFitImage.ValueAsBool());
        EXPECT_TRUE(camera->backPlateCenter.ValueAsBool());
        EXPECT_TRUE(camera->backPlateKeepRatio.ValueAsBool());
        EXPECT_FALSE(camera->backPlateCrop.ValueAsBool());
        // No "FrameColor": the older files' grey.
        const double3 frame = camera->frameColor.ValueAsDouble3();
        // Only the first and third components are checked against the grey.
        EXPECT_EQ(frame.v[0], 0.3);
        EXPECT_EQ(frame.v[2], 0.3);
    }
}

// An older camera model names its kind and then its projection, both in "Type" records: only
// the number is the projection, in either encoding (a binary text read as a number would make
// the camera orthographic).
TEST_P(Fbx5ModelsTest, AnOlderCameraTakesItsProjectionFromTheNumericType)
{
    for (int32_t projection : {FbxCamera::kPerspective, FbxCamera::kOrthogonal})
    {
        SCOPED_TRACE(projection);
        ASSERT_TRUE(ReadFile(5000, OldThing(
                                       [&](auto& w)
                                       {
                                           Field(w, "Type", "Camera");
                                           Field(w, "Version", 210);
                                           // A second "Type" record in the same model, this one
                                           // numeric, so the reader has to tell the projection
                                           // apart from the earlier "Camera" string by its kind.
                                           Field(w, "Type", projection);
                                       })))
            << status.MessageText();
        FbxCamera* camera = Node("Thing")->CameraAttribute();
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(camera->cameraProjectionType.ValueAsInteger(), projection);
    }
    // Without a number the camera is perspective.
    ASSERT_TRUE(ReadFile(5000, OldThing([](auto& w) { Field(w, "Type", "Camera"); })))
        << status.MessageText();
    // The attribute is not null-checked here because the loop above has already shown that a
    // camera model yields one.
    EXPECT_EQ(Node("Thing")->CameraAttribute()->cameraProjectionType.ValueAsInteger(),
              FbxCamera::kPerspective);
}

// With "LightTypeVersion" 201 the intensity of 42 is ignored and the light keeps another value,
// while 202 takes it, so the light fields are read only from 202 on.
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

TEST_P(Fbx5ModelsTest, LookAtAndUpVectorModelsAreLinkedByNameAfterTheRead)
{
    ASSERT_TRUE(ReadFile(5000,
                         [](auto& w)
                         {
                             // The targets come after the models that name them.
                             BeginModel(w, "Eye");
                             Field(w, "Type", "Null");
                             // The link names carry the "Model::" prefix, yet they must resolve to
                             // the nodes found by the bare names "Target" and "Up".
                             w.Begin("LookAtModel").String("Model::Target").End();
                             w.Begin("UpVectorModel").String("Model::Up").End();
                             Vector(w, "PostTargetRotation", 1, 2, 3);
                             Vector(w, "UpTargetRotation", 4, 5, 6);
                             w.End();
                             BeginModel(w, "Blind");
                             Field(w, "Type", "Null");
                             // Points at a name that no model in the file has, to check that an
                             // unresolved link stays empty instead of failing the read.
                             w.Begin("LookAtModel").String("Model::Nobody").End();
                             w.End();
                             // Declared after "Eye" so the links can only be resolved once every
                             // model has been read.
                             NullModel(w, "Target");
                             NullModel(w, "Up");
                         }))
        << status.MessageText();
    FbxNode* eye = Node("Eye");
    ASSERT_NE(eye, nullptr);
    ASSERT_NE(Node("Target"), nullptr);
    EXPECT_EQ(eye->LookAtTargetNode(), Node("Target"));
    EXPECT_EQ(eye->UpTargetNode(), Node("Up"));
    EXPECT_EQ(XyzOf(eye->PostTargetRotationOf()), (Xyz{1, 2, 3}));
    EXPECT_EQ(XyzOf(eye->UpTargetRotationOf()), (Xyz{4, 5, 6}));
    // A name no node has links nothing.
    EXPECT_EQ(Node("Blind")->LookAtTargetNode(), nullptr);
    // The target model itself gets no link back to the model that names it.
    EXPECT_EQ(Node("Target")->LookAtTargetNode(), nullptr);
}

// Fields left out of a block keep their defaults: no "SAuto" leaves scaling automatic, no
// "REnable" leaves rotation bounds off, no "SZDefault" leaves the scaling bound's Z at 1, and no
// "RYDefault" leaves the pre-rotation's Y at 0.
TEST_P(Fbx5ModelsTest, LimitsOfOlderFilesSetSwitchesBoundsAndRotations)
{
    ASSERT_TRUE(ReadFile(5000,
                         [](auto& w)
                         {
                             BeginModel(w, "Limited");
                             Field(w, "Type", "Null");
                             w.Begin("Limits");
                             Field(w, "TAuto", 0);
                             Field(w, "RAuto", 0);
                             Field(w, "TEnable", 1);
                             Field(w, "SEnable", 1);
                             Field(w, "TXDefault", 1.0);
                             Field(w, "TYDefault", 2.0);
                             Field(w, "TZDefault", 3.0);
                             Field(w, "RXDefault", 10.0);
                             Field(w, "RZDefault", 30.0);
                             Field(w, "SXDefault", 2.0);
                             Field(w, "SYDefault", 4.0);
                             Field(w, "RType", 0);
                             Field(w, "RXAxis", 5.0);
                             Field(w, "RYAxis", 6.0);
                             Field(w, "RZAxis", 7.0);
                             w.End();
                             w.End();
                             // A block of nothing read: every default.
                             BeginModel(w, "Free");
                             Field(w, "Type", "Null");
                             w.Begin("Limits");
                             Field(w, "RClampType", 1);
                             w.End();
                             w.End();
                         }))
        << status.MessageText();
    FbxNode* limited = Node("Limited");
    FbxNode* free = Node("Free");
    // Both lookups are asserted together so that neither pointer is dereferenced when either model
    // is missing.
    ASSERT_TRUE(limited && free);

    NodeLimitsView limits(limited);
    EXPECT_FALSE(limits.AutoOf(kTranslationLimit));
    EXPECT_FALSE(limits.AutoOf(kRotationLimit));
    EXPECT_TRUE(limits.AutoOf(kScalingLimit));
    EXPECT_TRUE(limits.MinMaxEnabledOf(kTranslationLimit));
    EXPECT_FALSE(limits.MinMaxEnabledOf(kRotationLimit));
    EXPECT_TRUE(limits.MinMaxEnabledOf(kScalingLimit));
    // A default bounds translation and scaling on both sides; the rotation's is the
    // pre-rotation.
    EXPECT_EQ(XyzOf(limits.MinOf(kTranslationLimit)), (Xyz{1, 2, 3}));
    EXPECT_EQ(XyzOf(limits.MaxOf(kTranslationLimit)), (Xyz{1, 2, 3}));
    EXPECT_EQ(XyzOf(limits.MinOf(kScalingLimit)), (Xyz{2, 4, 1}));
    EXPECT_EQ(XyzOf(limits.MaxOf(kScalingLimit)), (Xyz{2, 4, 1}));
    // The "R?Default" values go to the pre-rotation instead of to limit bounds, and the "R?Axis"
    // values go to the post-rotation.
    EXPECT_EQ(XyzOf(limited->PreRotationOf(kSourcePivotSet)), (Xyz{10, 0, 30}));
    EXPECT_EQ(XyzOf(limited->PostRotationOf(kSourcePivotSet)), (Xyz{5, 6, 7}));
    // An "RType" of 0 is expected to give rotation order 6, whereas the model without it keeps
    // order 0.
    EXPECT_EQ(limited->RotationOrderOf(kSourcePivotSet), 6);
    EXPECT_TRUE(limited->RotationSpaceForLimitOnlyOf(kSourcePivotSet));

    NodeLimitsView defaults(free);
    for (NodeLimitKind kind : {kTranslationLimit, kRotationLimit, kScalingLimit})
    {
        // Streaming the kind labels a failure with the limit it concerns.
        EXPECT_TRUE(defaults.AutoOf(kind)) << kind;
        EXPECT_FALSE(defaults.MinMaxEnabledOf(kind)) << kind;
    }
    EXPECT_EQ(XyzOf(defaults.MinOf(kTranslationLimit)), (Xyz{0, 0, 0}));
    EXPECT_EQ(XyzOf(defaults.MaxOf(kScalingLimit)), (Xyz{1, 1, 1}));
    EXPECT_EQ(XyzOf(free->PreRotationOf(kSourcePivotSet)), (Xyz{0, 0, 0}));
    EXPECT_EQ(free->RotationOrderOf(kSourcePivotSet), 0);
    // Only "RClampType" was written here, and it leaves the rotation space flag off, while the
    // limited model above has it on.
    EXPECT_FALSE(free->RotationSpaceForLimitOnlyOf(kSourcePivotSet));
}

TEST_P(Fbx5ModelsTest, PivotsOfOlderFilesFillTheirSetsUnlessTheOptionIsOff)
{
    for (bool pivots : {true, false})
    {
        SCOPED_TRACE(pivots);
        // The option is rewritten before every read, so each iteration reads the same file once
        // with pivots on and once with them off.
        settings->WriteBool("Import|AdvOptGrp|FileFormat|Fbx|Pivot", pivots);
        ASSERT_TRUE(ReadFile(5000, OldThing(
                                       [](auto& w)
                                       {
                                           Field(w, "Type", "Null");
                                           // The pivots come after the limits: theirs wins.
                                           w.Begin("Limits");
                                           Field(w, "RXDefault", 90.0);
                                           w.End();
                                           w.Begin("Pivots");
                                           Field(w, "Version", 1);
                                           w.Begin("Package");
                                           Field(w, "PivotEnabled", 0);
                                           // Written as "TranslationOffset", but it is expected to
                                           // come back from RotationOffsetOf.
                                           Vector(w, "TranslationOffset", 1, 2, 3);
                                           Vector(w, "RotationPivot", 4, 5, 6);
                                           Vector(w, "PreRotation", 7, 8, 9);
                                           Vector(w, "PostRotation", 10, 11, 12);
                                           Vector(w, "ScalingPivot", 13, 14, 15);
                                           w.End();
                                           w.Begin("File");
                                           Vector(w, "RotationPivot", 21, 22, 23);
                                           w.End();
                                           w.End();
                                       })))
            << status.MessageText();
        FbxNode* node = Node("Thing");
        ASSERT_NE(node, nullptr);
        // Multiplying by on turns each expected pivot into zero when the option is off, so one set
        // of expectations covers both runs.
        const double on = pivots ? 1.0 : 0.0;
        // With the option on the source set's state is 0 even though "PivotEnabled" is written as
        // 0; with it off the state is 1.
        EXPECT_EQ(node->PivotStateOf(kSourcePivotSet), pivots ? 0 : 1);
        EXPECT_EQ(XyzOf(node->RotationOffsetOf(kSourcePivotSet)), (Xyz{on * 1, on * 2, on * 3}));
        EXPECT_EQ(XyzOf(node->RotationPivotOf(kSourcePivotSet)), (Xyz{on * 4, on * 5, on * 6}));
        // With the option off the pre-rotation still comes from the limits' "RXDefault" of 90,
        // because only the pivot block is skipped.
        if (pivots)
            EXPECT_EQ(XyzOf(node->PreRotationOf(kSourcePivotSet)), (Xyz{7, 8, 9}));
        else
            EXPECT_EQ(XyzOf(node->PreRotationOf(kSourcePivotSet)), (Xyz{90, 0, 0}));
        EXPECT_EQ(XyzOf(node->PostRotationOf(kSourcePivotSet)), (Xyz{on * 10, on * 11, on * 12}));
        EXPECT_EQ(XyzOf(node->ScalingPivotOf(kSourcePivotSet)), (Xyz{on * 13, on * 14, on * 15}));
        // The destination set takes only what "File" gives.
        EXPECT_EQ(node->PivotStateOf(kDestinationPivotSet), 1);
        EXPECT_EQ(XyzOf(node->RotationPivotOf(kDestinationPivotSet)), (Xyz{on * 21, on * 22, on * 23}));
        EXPECT_EQ(XyzOf(node->PreRotationOf(kDestinationPivotSet)), (Xyz{0, 0, 0}));
    }
}
