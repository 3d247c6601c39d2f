// One hand-built scene (a skinned mesh with its bind pose and a rest pose, a camera, a light,
// translation and rotation curves) taken through the axis conversion and the unit conversion,
// every converted value compared with what the conversion rules give.
#include "ConversionTestKit.h"
#include "SceneTestClasses.h"

#include "animation/FbxAnimCurve.h"
#include "animation/FbxAnimCurveNode.h"
#include "animation/FbxAnimLayer.h"
#include "animation/FbxAnimStack.h"
#include "geometry/FbxCluster.h"
#include "geometry/FbxMesh.h"
#include "geometry/FbxSkin.h"
#include "scene/AxisConvention.h"
#include "scene/FbxCamera.h"
#include "scene/FbxLight.h"
#include "scene/FbxPose.h"
#include "scene/FbxScene.h"
#include "scene/SceneUnitConversion.h"

using namespace kit;
using kit_test::AddUserKeys;
using kit_test::D3;
using kit_test::ExpectNearXyz;
using kit_test::SceneTest;

namespace
{

// Reads a three-component property into a Vec4d, so it can be compared with ExpectNearXyz.
Vec4d Value(const PropertyRef& property)
{
    return Vec4d(property.ValueAsDouble3());
}

// Rebuilds a pose's Matrix4d as an AffineMatrix from its raw data, so that its translation, Euler
// rotation and scaling can be read.
AffineMatrix Affine(const Matrix4d& m)
{
    return AffineMatrix(m.Data());
}

// Compares translation, Euler rotation in degrees and scaling one by one, each through
// ExpectNearXyz.
void ExpectTRS(const AffineMatrix& m, const Vec4d& t, const Vec4d& r, const Vec4d& s)
{
    ExpectNearXyz(m.Translation(), t);
    ExpectNearXyz(m.EulerRotation(), r);
    ExpectNearXyz(m.Scaling(), s);
}

class WholeSceneConversionTest : public SceneTest
{
protected:
    // Builds the scene that every test converts; each expected value in the tests is traced from
    // the numbers set here.
    void SetUp() override
    {
        SceneTest::SetUp();
        scene = FbxScene::MakeInManager(manager, "");
        ASSERT_NE(scene, nullptr);
        FbxNode* root = scene->RootNodeOf();

        // body sits right below the root, so the axis conversion gives it the pre-rotation and the
        // unit conversion gives it the scaling; bone, one level deeper, keeps its local values in
        // both.
        body = Child("body", root);
        body->lclTranslation.AssignAsDouble3(D3(1, 2, 3));
        body->lclRotation.AssignAsDouble3(D3(0, 0, 30));
        body->WriteRotationPivot(kSourcePivotSet, Vec4d(0, 1, 0));
        bone = Child("bone", body);
        bone->lclTranslation.AssignAsDouble3(D3(0, 4, 0));
        FbxMesh* mesh = FbxMesh::MakeInContainer(scene, "mesh");
        body->ConnectNodeAttribute(mesh);
        FbxSkin* skin = FbxSkin::MakeInContainer(scene, "skin");
        mesh->AttachDeformer(skin);
        cluster = FbxCluster::MakeInContainer(scene, "cluster");
        skin->AttachCluster(cluster);
        cluster->AttachLinkNode(bone);
        // The cluster matrices carry only translations, so any rotation or scaling they show after
        // conversion comes from the conversion.
        cluster->StoreTransform(AffineMatrix(Vec4d(1, 2, 3), Vec4d(), Vec4d(1, 1, 1)));
        cluster->StoreTransformLink(AffineMatrix(Vec4d(1, 6, 3), Vec4d(), Vec4d(1, 1, 1)));
        cluster->StoreAssociateTransform(AffineMatrix(Vec4d(0, 0, 10), Vec4d(), Vec4d(1, 1, 1)));

        // Its two entries are global (third argument false) and placed where body and bone stand:
        // bone's (1, 6, 3) is body's (1, 2, 3) plus bone's local (0, 4, 0).
        bindPose = FbxPose::MakeInContainer(scene, "bind");
        bindPose->WritePoseKind(true);
        bindPose->AppendNodeEntry(body, Matrix4d(Vec4d(1, 2, 3), Vec4d(), Vec4d(1, 1, 1)), false,
                                  false);
        bindPose->AppendNodeEntry(bone, Matrix4d(Vec4d(1, 6, 3), Vec4d(), Vec4d(1, 1, 1)), false,
                                  false);

        // The camera's vectors test the axis conversion on attribute properties; its near and far
        // planes are lengths that the unit conversion divides, 10 to 0.1 and 4000 to 40.
        cameraNode = Child("cameraNode", root);
        camera = Attribute<FbxCamera>("camera");
        cameraNode->ConnectNodeAttribute(camera);
        camera->position.AssignAsDouble3(D3(1, 2, 3));
        camera->upVector.AssignAsDouble3(D3(0, 1, 0));
        camera->interestPosition.AssignAsDouble3(D3(0, 0, 10));
        camera->nearPlane.AssignAsDouble(10.0);
        camera->farPlane.AssignAsDouble(4000.0);

        light = Attribute<FbxLight>("light");
        // Decay type 2 is the quadratic decay the unit test relies on, whose intensity keys scale
        // by k squared.
        light->decayType.AssignAsInteger(2);
        light->intensity.AssignAsDouble(100.0);
        Child("lightNode", body)->ConnectNodeAttribute(light);

        // A rest pose with local entries: one below the root, one deeper.
        restPose = FbxPose::MakeInContainer(scene, "rest");
        // cameraNode's local entry is right below the root, so the unit conversion makes it
        // global; bone's entry is deeper and stays local.
        restPose->AppendNodeEntry(cameraNode, Matrix4d(Vec4d(5, 0, 0), Vec4d(), Vec4d(1, 1, 1)),
                                  true, false);
        restPose->AppendNodeEntry(bone, Matrix4d(Vec4d(0, 4, 0), Vec4d(), Vec4d(1, 1, 1)), true,
                                  false);

        FbxAnimStack* stack = FbxAnimStack::MakeInContainer(scene, "Take 001");
        FbxAnimLayer* layer = FbxAnimLayer::MakeInContainer(stack, "Base");
        scene->RootProperty().LinkSourceObject(layer, 0);
        translation = layer->NewCurveNodeForProperty(body->lclTranslation);
        ASSERT_NE(translation, nullptr);
        // Separate curves on the Y and Z channels let the axis conversion be seen swapping them
        // between channels.
        onY = translation->NewCurveOnChannel("T", 1);
        onZ = translation->NewCurveOnChannel("T", 2);
        // The tests read keys 0 and 1; before conversion each holds the value given here and a
        // right slope of 2, as the untouched rotation curve shows.
        AddUserKeys(onY, 7.0f);
        AddUserKeys(onZ, 5.0f);
        rotation = layer->NewCurveNodeForProperty(body->lclRotation)->NewCurveOnChannel("R", 2);
        AddUserKeys(rotation, 30.0f);
        FbxAnimCurveNode* intensity = layer->NewCurveNodeForProperty(light->intensity);
        ASSERT_NE(intensity, nullptr);
        intensityCurve = intensity->NewCurveOnChannel(intensity->ReadName(), 0);
        AddUserKeys(intensityCurve, 100.0f);
    }

    FbxNode* Child(const char* name, FbxNode* parent)
    {
        FbxNode* node = FbxNode::MakeInContainer(scene, name);
        parent->AttachChild(node);
        return node;
    }
    // Checks keys 0 and 1 only, both expected to hold the same value and the same right
    // derivative.
    static void ExpectKeys(const FbxAnimCurve* curve, float value, float slope)
    {
        for (int key = 0; key < 2; ++key)
        {
            EXPECT_FLOAT_EQ(curve->ValueOfKey(key), value);
            EXPECT_FLOAT_EQ(curve->RightDerivativeOfKey(key), slope);
        }
    }

    FbxScene* scene = nullptr;
    FbxNode* body = nullptr;
    FbxNode* bone = nullptr;
    FbxNode* cameraNode = nullptr;
    FbxCluster* cluster = nullptr;
    FbxCamera* camera = nullptr;
    FbxLight* light = nullptr;
    FbxPose* bindPose = nullptr;
    FbxPose* restPose = nullptr;
    FbxAnimCurveNode* translation = nullptr;
    FbxAnimCurve* onY = nullptr;
    FbxAnimCurve* onZ = nullptr;
    FbxAnimCurve* rotation = nullptr;
    FbxAnimCurve* intensityCurve = nullptr;
};

} // namespace

// Y up to Z up: (x, y, z) becomes (x, -z, y), a rotation of 90 degrees about X.
TEST_F(WholeSceneConversionTest, YUpToZUp)
{
    // Every check below follows from this one call on the built scene.
    AxisConvention::FromPredefined(AxisConvention::kConverterPredefined).ApplyToScene(scene);

    // The root's children carry the rotation; their children keep their values.
    ExpectNearXyz(Value(body->lclTranslation), Vec4d(1, -3, 2));
    // The rotation keeps its values because the 90 degrees about X goes into the pre-rotation
    // instead.
    ExpectNearXyz(Value(body->lclRotation), Vec4d(0, 0, 30));
    ExpectNearXyz(body->PreRotationOf(kSourcePivotSet), Vec4d(90, 0, 0));
    EXPECT_TRUE(body->RotationActiveOf());
    ExpectNearXyz(body->RotationPivotOf(kSourcePivotSet), Vec4d(0, 1, 0));
    // The offset (0, -1, 1) is the pivot (0, 1, 0) mapped to (0, 0, 1), less the pivot itself.
    ExpectNearXyz(body->RotationOffsetOf(kSourcePivotSet), Vec4d(0, -1, 1));
    ExpectNearXyz(Value(bone->lclTranslation), Vec4d(0, 4, 0));
    ExpectNearXyz(cameraNode->PreRotationOf(kSourcePivotSet), Vec4d(90, 0, 0));

    // Translation curves change channels with their values and tangents; rotation curves stay.
    EXPECT_EQ(translation->CurveOnChannelProperty(1, 0), onZ);
    EXPECT_EQ(translation->CurveOnChannelProperty(2, 0), onY);
    // onZ held 5 and now drives Y, where y' = -z negates both value and slope (5 to -5, 2 to -2);
    // onY moves to Z unchanged, since z' = y.
    ExpectKeys(onZ, -5.0f, -2.0f);
    ExpectKeys(onY, 7.0f, 2.0f);
    // Channel values at time 0 are the converted defaults: body's (1, 2, 3) became (1, -3, 2).
    EXPECT_FLOAT_EQ(translation->ChannelValueAt(1, 0.0f), -3.0f);
    EXPECT_FLOAT_EQ(translation->ChannelValueAt(2, 0.0f), 2.0f);
    ExpectKeys(rotation, 30.0f, 2.0f);
    // A curve on a non-translation property, such as the light's intensity, is left as it was.
    ExpectKeys(intensityCurve, 100.0f, 2.0f);

    ExpectNearXyz(Value(camera->position), Vec4d(1, -3, 2));
    ExpectNearXyz(Value(camera->upVector), Vec4d(0, 0, 1));
    // (0, 0, 10) maps to (0, -10, 0) by y' = -z and z' = y.
    ExpectNearXyz(Value(camera->interestPosition), Vec4d(0, -10, 0));

    // Cluster matrices and the global pose entries get M x matrix; local entries stay.
    ExpectTRS(cluster->ReadTransform(), Vec4d(1, -3, 2), Vec4d(90, 0, 0), Vec4d(1, 1, 1));
    // The transform link (1, 6, 3) maps to (1, -3, 6); every matrix also gains 90 degrees about X
    // as its rotation, because M multiplies from the left.
    ExpectTRS(cluster->ReadTransformLink(), Vec4d(1, -3, 6), Vec4d(90, 0, 0), Vec4d(1, 1, 1));
    ExpectTRS(cluster->ReadAssociateTransform(), Vec4d(0, -10, 0), Vec4d(90, 0, 0),
              Vec4d(1, 1, 1));
    ASSERT_EQ(bindPose->EntryCount(), 2);
    EXPECT_EQ(bindPose->NodeAt(0), body);
    EXPECT_EQ(bindPose->NodeAt(1), bone);
    ExpectTRS(Affine(bindPose->MatrixAt(0)), Vec4d(1, -3, 2), Vec4d(90, 0, 0), Vec4d(1, 1, 1));
    ExpectTRS(Affine(bindPose->MatrixAt(1)), Vec4d(1, -3, 6), Vec4d(90, 0, 0), Vec4d(1, 1, 1));
    // Entries keep their nodes, their order and their global flag.
    EXPECT_FALSE(bindPose->IsLocalMatrixAt(1));
    EXPECT_EQ(restPose->NodeAt(0), cameraNode);
    // In the axis conversion the local entry right below the root stays as it was, unlike in the
    // unit conversion.
    ExpectTRS(Affine(restPose->MatrixAt(0)), Vec4d(5, 0, 0), Vec4d(), Vec4d(1, 1, 1));
    EXPECT_TRUE(restPose->IsLocalMatrixAt(0));

    // The scene's global settings record the convention that was applied.
    EXPECT_EQ(scene->GlobalSettingsOf()->AxisConventionOf(),
              AxisConvention::FromPredefined(AxisConvention::kConverterPredefined));
}

TEST_F(WholeSceneConversionTest, CentimetresToMetres)
{
    // FromFactors(100.0, 1.0) gives k = 0.01, so each scaled value below is its source times 0.01,
    // as 2 becomes 0.02.
    SceneUnitConversion::ApplyToScene(UnitScale::FromFactors(100.0, 1.0), scene,
                                      UnitConversionOptions());

    // body, right below the root, has its translation scaled and gets scaling k; bone keeps (0, 4,
    // 0) and unit scaling.
    ExpectNearXyz(Value(body->lclTranslation), Vec4d(0.01, 0.02, 0.03));
    ExpectNearXyz(Value(body->lclScaling), Vec4d(0.01, 0.01, 0.01));
    ExpectNearXyz(Value(body->lclRotation), Vec4d(0, 0, 30));
    ExpectNearXyz(Value(bone->lclTranslation), Vec4d(0, 4, 0));
    ExpectNearXyz(Value(bone->lclScaling), Vec4d(1, 1, 1));

    // Translation keys, tangents and defaults scale; rotation keys do not; the quadratic
    // light's intensity keys take k squared.
    ExpectKeys(onY, 0.07f, 0.02f);
    ExpectKeys(onZ, 0.05f, 0.02f);
    // Channel 0's default is body's x translation, 1, scaled to 0.01.
    EXPECT_FLOAT_EQ(translation->ChannelValueAt(0, 0.0f), 0.01f);
    ExpectKeys(rotation, 30.0f, 2.0f);
    // Intensity 100 times k squared (0.0001) is 0.01, and the slope 2 becomes 0.0002.
    ExpectKeys(intensityCurve, 0.01f, 0.0002f);

    EXPECT_DOUBLE_EQ(camera->nearPlane.ValueAsDouble(), 0.1);
    EXPECT_DOUBLE_EQ(camera->farPlane.ValueAsDouble(), 40.0);
    // The camera position is not scaled, whereas the axis conversion rotated it.
    ExpectNearXyz(Value(camera->position), Vec4d(1, 2, 3));

    // Cluster matrices and global pose entries get S(k) x matrix, and so does a local entry
    // right below the root, which becomes global; a deeper local entry stays.
    const Vec4d k(0.01, 0.01, 0.01);
    ExpectTRS(cluster->ReadTransform(), Vec4d(0.01, 0.02, 0.03), Vec4d(), k);
    ExpectTRS(cluster->ReadTransformLink(), Vec4d(0.01, 0.06, 0.03), Vec4d(), k);
    // (0, 0, 10) times 0.01 is (0, 0, 0.1); each matrix also gains scaling k from S(k).
    ExpectTRS(cluster->ReadAssociateTransform(), Vec4d(0, 0, 0.1), Vec4d(), k);
    EXPECT_EQ(bindPose->NodeAt(0), body);
    ExpectTRS(Affine(bindPose->MatrixAt(0)), Vec4d(0.01, 0.02, 0.03), Vec4d(), k);
    ExpectTRS(Affine(bindPose->MatrixAt(1)), Vec4d(0.01, 0.06, 0.03), Vec4d(), k);
    ASSERT_EQ(restPose->EntryCount(), 2);
    EXPECT_EQ(restPose->NodeAt(0), cameraNode);
    // cameraNode's local (5, 0, 0) becomes (0.05, 0, 0) and the entry turns global.
    ExpectTRS(Affine(restPose->MatrixAt(0)), Vec4d(0.05, 0, 0), Vec4d(), k);
    EXPECT_FALSE(restPose->IsLocalMatrixAt(0));
    EXPECT_EQ(restPose->NodeAt(1), bone);
    ExpectTRS(Affine(restPose->MatrixAt(1)), Vec4d(0, 4, 0), Vec4d(), Vec4d(1, 1, 1));
    EXPECT_TRUE(restPose->IsLocalMatrixAt(1));

    // The two factors given to FromFactors end up as the system unit and the original system unit.
    EXPECT_DOUBLE_EQ(scene->GlobalSettingsOf()->SystemUnitOf().ScaleFactorOf(), 100.0);
    EXPECT_DOUBLE_EQ(scene->GlobalSettingsOf()->OriginalSystemUnitOf().ScaleFactorOf(), 1.0);
}

// Entries keep their places: each is converted where it stands, once.
TEST_F(WholeSceneConversionTest, PoseEntriesAreConvertedInPlace)
{
    FbxPose* pose = FbxPose::MakeInContainer(scene, "order");
    FbxNode* nodes[] = {Child("a", body), Child("b", body), Child("c", body)};
    // Translations on different axes reveal both reordering and double conversion: converted
    // twice, (0, 0, 2) would go to (0, -2, 0) and then to (0, 0, -2).
    const Vec4d before[] = {{1, 0, 0}, {0, 0, 2}, {0, 3, 0}};
    // The entries are global (third argument false), so each one gets M times its matrix.
    for (int i = 0; i < 3; ++i)
        pose->AppendNodeEntry(nodes[i], Matrix4d(before[i], Vec4d(), Vec4d(1, 1, 1)), false,
                              true);

    AxisConvention::FromPredefined(AxisConvention::kConverterPredefined).ApplyToScene(scene);

    ASSERT_EQ(pose->EntryCount(), 3);
    // (0, 0, 2) maps to (0, -2, 0) and (0, 3, 0) to (0, 0, 3); (1, 0, 0) lies on the X axis and
    // stays.
    const Vec4d after[] = {{1, 0, 0}, {0, -2, 0}, {0, 0, 3}};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(pose->NodeAt(i), nodes[i]);
        ExpectNearXyz(Affine(pose->MatrixAt(i)).Translation(), after[i]);
    }
}
