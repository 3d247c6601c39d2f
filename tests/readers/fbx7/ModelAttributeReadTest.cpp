// Models and node attributes read from 7.x files: the fields older files write outside the
// property block, and the class each attribute subtype makes.
#include "Fbx7ReadFixture.h"

#include "objects/ClassInfo.h"
#include "scene/FbxCamera.h"
#include "scene/FbxCameraSwitcher.h"
#include "scene/FbxMarker.h"
#include "scene/FbxNode.h"
#include "scene/FbxNull.h"
#include "scene/FbxSkeleton.h"

#include <functional>

using namespace kit;
using kit_test::BeginObject;
using kit_test::BeginP;
using kit_test::BinaryFbxWriter;

namespace
{

using Fields = std::function<void(BinaryFbxWriter&)>;

// One object to write: record type, id, subtype and a function that writes its body. A null
// function gets an empty Properties70 instead.
struct TestObject
{
    std::string type;
    int64_t id;
    std::string subType;
    Fields fields;
};

class ModelAttributeReadTest : public Fbx7ReadTest
{
protected:
    // Reads one file holding the objects, each with its fields.
    void ReadObjects(const std::vector<TestObject>& objects)
    {
        // ASSERT_TRUE in a void helper returns only from ReadObjects. Callers then go on, and
        // their own null checks stop a test when an object is missing.
        ASSERT_TRUE(ReadBinary(7400, [&](BinaryFbxWriter& writer) {
            kit_test::WriteDefinitions(writer, {"NodeAttribute", "Model"});
            writer.Begin("Objects");
            for (const TestObject& object : objects)
            {
                // Each object is named "o" plus its id, for example "o1", which later checks match
                // against.
                BeginObject(writer, object.type, object.id, "o" + std::to_string(object.id),
                            object.type, object.subType);
                // A record without a block is not read.
                if (object.fields)
                    object.fields(writer);
                else
                    writer.Begin("Properties70").End();
                writer.End();
            }
            writer.End();
        })) << status.MessageText();
    }
    template <class T> T* Read(int64_t id)
    {
        FbxObject* object = ObjectById(id);
        // Returns null both for a missing id and for an object of another class, so a wrong class
        // fails the callers' ASSERT_NE instead of being cast.
        return object && object->RuntimeClassIsA(T::ClassId) ? static_cast<T*>(object) : nullptr;
    }
};

// Wraps one record: it opens name, lets values write its values or children, then closes it. Table
// rows can then pass a single field as their body.
Fields Record(const char* name, std::function<void(BinaryFbxWriter&)> values)
{
    // name and values are captured by copy because the writer runs after Record has returned.
    return [=](BinaryFbxWriter& writer) {
        writer.Begin(name);
        values(writer);
        writer.End();
    };
}

} // namespace

TEST_F(ModelAttributeReadTest, ModelVersionShadingCullingAndTargets)
{
    ReadObjects({
        {"Model", 1, "Null", Record("Version", [](BinaryFbxWriter& w) { w.Int(231); })},
        {"Model", 2, "Null", Record("Version", [](BinaryFbxWriter& w) { w.Int(232); })},
        {"Model", 3, "Null", nullptr},
        {"Model", 4, "Null",
         [](BinaryFbxWriter& w) {
             w.Begin("Version").Int(232).End();
             w.Begin("Shading").Char('Y').End();
             w.Begin("Culling").String("CullingOnCW").End();
             w.Begin("PostTargetRotation").Double(1).Double(2).Double(3).End();
         }},
        {"Model", 5, "Null",
         [](BinaryFbxWriter& w) {
             w.Begin("Shading").Char('X').End();
             w.Begin("Culling").String("cullingoncw").End();
         }},
    });
    // Version 231, or no Version at all, makes a legacy model; 232 does not. Only object 4, with
    // 'Y' and "CullingOnCW", gets shading 3 and culling 2. Object 5 shows that 'X' and the
    // lower-case culling name both leave 0.
    const struct
    {
        int64_t id;
        bool legacy;
        int32_t shading;
        int32_t culling;
    } rows[] = {
        {1, true, 0, 0}, {2, false, 0, 0}, {3, true, 0, 0}, {4, false, 3, 2}, {5, true, 0, 0},
    };
    for (const auto& row : rows)
    {
        FbxNode* node = Read<FbxNode>(row.id);
        ASSERT_NE(node, nullptr) << row.id;
        EXPECT_EQ(node->IsLegacyModel(), row.legacy) << row.id;
        EXPECT_EQ(node->ShadingModeOf(), row.shading) << row.id;
        EXPECT_EQ(node->CullingModeOf(), row.culling) << row.id;
    }
    // Object 4's rotation comes from its record, while object 3, which wrote none, keeps a zero
    // up-target rotation.
    EXPECT_EQ(Read<FbxNode>(4)->PostTargetRotationOf(), Vec4d(1, 2, 3));
    EXPECT_EQ(Read<FbxNode>(3)->UpTargetRotationOf(), Vec4d(0, 0, 0));
}

TEST_F(ModelAttributeReadTest, SkeletonSubtypesAndSizes)
{
    // Builds a "Properties" record holding Size and the colour (1,0,0).
    auto sizeBlock = [](double size) {
        return Record("Properties", [size](BinaryFbxWriter& w) {
            w.Begin("Size").Double(size).End();
            w.Begin("Color").Double(1).Double(0).Double(0).End();
        });
    };
    ReadObjects({
        // A bare size of an older limb node is in hundredths.
        {"NodeAttribute", 1, "LimbNode", Record("Size", [](BinaryFbxWriter& w) { w.Double(0.5); })},
        {"NodeAttribute", 2, "LimbNode", sizeBlock(0.5)},
        {"NodeAttribute", 3, "Limb",
         [&](BinaryFbxWriter& w) {
             // LimbLength is its own record ahead of the Properties block; it is checked after the
             // loop.
             w.Begin("LimbLength").Double(7).End();
             sizeBlock(2)(w);
         }},
        {"NodeAttribute", 4, "Root", sizeBlock(3)},
        {"NodeAttribute", 5, "Effector", nullptr},
        {"NodeAttribute", 6, "Limb2", nullptr},
        {"NodeAttribute", 0, "Null", nullptr},
    });
    // Object 1's bare 0.5 read as hundredths gives 50, and with no Color it keeps (0.8,0.8,0.8,1).
    // Object 2 takes 0.5 as written from its Properties record, along with red. Object 5, with no
    // fields, has size 100. Ids 6 and 0 are checked separately after the loop.
    const struct
    {
        int64_t id;
        int32_t type;
        double size;
        Vec4d colour;
    } rows[] = {
        {1, FbxSkeleton::kLimbNode, 50.0, Vec4d(0.8, 0.8, 0.8, 1)},
        {2, FbxSkeleton::kLimbNode, 0.5, Vec4d(1, 0, 0, 1)},
        {3, FbxSkeleton::kLimb, 2, Vec4d(1, 0, 0, 1)},
        // Roots take no colour.
        {4, FbxSkeleton::kRoot, 3, Vec4d(0.8, 0.8, 0.8, 1)},
        {5, FbxSkeleton::kEffector, 100, Vec4d(0.8, 0.8, 0.8, 1)},
    };
    for (const auto& row : rows)
    {
        FbxSkeleton* skeleton = Read<FbxSkeleton>(row.id);
        ASSERT_NE(skeleton, nullptr) << row.id;
        EXPECT_EQ(skeleton->SkeletonTypeOf(), row.type) << row.id;
        EXPECT_EQ(skeleton->size.ValueAsDouble(), row.size) << row.id;
        const Color4d colour = skeleton->LimbNodeColorOf();
        EXPECT_EQ(Vec4d(colour.r, colour.g, colour.b, colour.a), row.colour) << row.id;
    }
    EXPECT_EQ(Read<FbxSkeleton>(3)->limbLength.ValueAsDouble(), 7);
    // Subtypes match exactly: anything else is a generic attribute, no skeleton.
    FbxObject* other = ObjectById(6);
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(other->RuntimeClassIsA(FbxSkeleton::ClassId));
    EXPECT_TRUE(other->RuntimeClassIsA(FbxNodeAttribute::ClassId));
    EXPECT_STREQ(ClassInfo::ClassName(other->RuntimeClass()), "NodeAttribute_Limb2");
    EXPECT_STREQ(other->FileSubTypeName().ConstChars(), "Limb2");
    // A record with id 0 was written, yet no object can be found under that id.
    EXPECT_EQ(ObjectById(0), nullptr);
}

TEST_F(ModelAttributeReadTest, ASubtypeNamingAClassOfAnotherKindMakesNoAttribute)
{
    // Object 1's subtype names a material class and object 2's names the camera class. Only the
    // camera subtype produces an object.
    ReadObjects({
        {"NodeAttribute", 1, "FbxSurfacePhong", nullptr},
        {"NodeAttribute", 2, "FbxCamera", nullptr},
    });
    // A material is no attribute: nothing is registered that a connection could give a node.
    EXPECT_EQ(ObjectById(1), nullptr);
    // Walks every object attached to the root, so an object named "o1" is caught even when the id
    // lookup finds nothing.
    for (int i = 0; i < document->RootProperty().SourceObjectCount(); ++i)
        EXPECT_STRNE(document->RootProperty().SourceObjectAt(i)->ReadName(), "o1");
    EXPECT_NE(Read<FbxCamera>(2), nullptr);
}

TEST_F(ModelAttributeReadTest, CameraFieldsAndTheirDefaults)
{
    ReadObjects({
        {"NodeAttribute", 1, "Camera", nullptr},
        {"NodeAttribute", 2, "Camera",
         [](BinaryFbxWriter& w) {
             w.Begin("Position").Double(1).Double(2).Double(3).End();
             w.Begin("LookAt").Double(4).Double(5).Double(6).End();
             w.Begin("ShowAudio").Int(1).End();
             w.Begin("AudioColor").Double(1).Double(0).Double(1).End();
             w.Begin("CameraOrthoZoom").Double(2).End();
             // The property block comes after and wins.
             w.Begin("Properties70");
             BeginP(w, "OrthoZoom", "double", "Number", "").Double(5).End();
             w.End();
         }},
    });
    // Object 1 writes only an empty property block, so every value read from it is a class
    // default.
    FbxCamera* plain = Read<FbxCamera>(1);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(Vec4d(plain->audioColor.ValueAsDouble3()), Vec4d(0, 1, 0));
    EXPECT_EQ(plain->orthoZoom.ValueAsDouble(), 1.0);
    EXPECT_TRUE(plain->showInfoOnMoving.ValueAsBool());
    EXPECT_FALSE(plain->showAudio.ValueAsBool());
    // Compared exactly, so the default must match this literal to the last bit.
    EXPECT_EQ(plain->fieldOfView.ValueAsDouble(), 25.114999771118164);

    FbxCamera* camera = Read<FbxCamera>(2);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(Vec4d(camera->position.ValueAsDouble3()), Vec4d(1, 2, 3));
    // LookAt lands in interestPosition; upVector was never written and keeps (0,1,0).
    EXPECT_EQ(Vec4d(camera->interestPosition.ValueAsDouble3()), Vec4d(4, 5, 6));
    EXPECT_EQ(Vec4d(camera->upVector.ValueAsDouble3()), Vec4d(0, 1, 0));
    EXPECT_TRUE(camera->showAudio.ValueAsBool());
    EXPECT_EQ(Vec4d(camera->audioColor.ValueAsDouble3()), Vec4d(1, 0, 1));
    // 5, not 2: the Properties70 value read after CameraOrthoZoom replaces it.
    EXPECT_EQ(camera->orthoZoom.ValueAsDouble(), 5);
}

TEST_F(ModelAttributeReadTest, SwitcherNullAndMarkerFields)
{
    ReadObjects({
        {"NodeAttribute", 1, "CameraSwitcher",
         [](BinaryFbxWriter& w) {
             w.Begin("CameraId").Int(2).End();
             w.Begin("CameraIndexName").String("Model::Cam2").String("Cam1").End();
         }},
        {"NodeAttribute", 2, "Null",
         Record("Properties", [](BinaryFbxWriter& w) { w.Begin("Size").Double(4).End(); })},
        // The older channel form: only X and Z of the colour are given.
        {"NodeAttribute", 3, "IKEffector",
         [](BinaryFbxWriter& w) {
             w.Begin("Channel").String("Channel::Color");
             // Each inner Channel names one component with its Default value. The two Ends close
             // Default and then that Channel, and the End below closes Channel::Color.
             w.Begin("Channel").String("X").Begin("Default").Double(0.25).End().End();
             w.Begin("Channel").String("Z").Begin("Default").Double(0.75).End().End();
             w.End();
             w.Begin("IKPull").Double(3).End();
         }},
        {"NodeAttribute", 4, "OpticalMarker",
         Record("Properties", [](BinaryFbxWriter& w) {
             w.Begin("Size").Double(9).End();
             w.Begin("ShowLabel").Int(1).End();
         })},
    });
    FbxCameraSwitcher* switcher = Read<FbxCameraSwitcher>(1);
    ASSERT_NE(switcher, nullptr);
    EXPECT_EQ(switcher->cameraIndex.ValueAsInteger(), 2);
    ASSERT_EQ(switcher->CameraNameCount(), 2);
    // The "Model::" prefix is taken off "Model::Cam2", and "Cam1", which has no prefix, is kept as
    // given.
    EXPECT_STREQ(switcher->CameraNameAt(0), "Cam2");
    EXPECT_STREQ(switcher->CameraNameAt(1), "Cam1");

    FbxNull* null = Read<FbxNull>(2);
    ASSERT_NE(null, nullptr);
    EXPECT_EQ(null->size.ValueAsDouble(), 4);

    FbxMarker* effector = Read<FbxMarker>(3);
    ASSERT_NE(effector, nullptr);
    EXPECT_EQ(effector->MarkerTypeOf(), FbxMarker::kIkEffector);
    // X and Z take 0.25 and 0.75 from the channels; Y was never written and keeps 0.8.
    EXPECT_EQ(Vec4d(effector->color.ValueAsDouble3()), Vec4d(0.25, 0.8, 0.75));
    // The IKPull record comes back under the property name "IK Pull".
    EXPECT_EQ(effector->LookupProperty("IK Pull", true).ValueAsDouble(), 3);

    FbxMarker* optical = Read<FbxMarker>(4);
    ASSERT_NE(optical, nullptr);
    EXPECT_EQ(optical->MarkerTypeOf(), FbxMarker::kOpticalMarker);
    EXPECT_EQ(optical->size.ValueAsDouble(), 9);
    EXPECT_TRUE(optical->showLabel.ValueAsBool());
    // Occlusion was never written, yet the optical marker carries it.
    EXPECT_TRUE(optical->LookupProperty("Occlusion", true).Exists());
}
