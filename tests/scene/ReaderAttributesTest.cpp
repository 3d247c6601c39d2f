// The attribute classes that the readers fill and keep without converting them: markers,
// camera switchers, stereo cameras and the plain ones.
#include "SceneTestClasses.h"

#include "objects/PropertyEntry.h"
#include "scene/FbxCameraStereo.h"
#include "scene/FbxCameraSwitcher.h"
#include "scene/FbxMarker.h"
#include "scene/PlainNodeAttributes.h"

using namespace kit;
using kit_test::SceneTest;

namespace
{

class ReaderAttributesTest : public SceneTest
{
protected:
    // The second argument is passed as true on every lookup in this file.
    bool Has(const FbxObject* object, const char* name) const
    {
        return object->LookupProperty(name, true).Exists();
    }
};

// The order follows the four IK write methods, so entry i holds the value i + 1 written below.
const char* const kIkProperties[] = {"IK Reach Translation", "IK Reach Rotation", "IK Pull",
                                     "IK Pull Hips"};

} // namespace

TEST_F(ReaderAttributesTest, MarkerTypesBringTheirProperties)
{
    // Before a marker type is set there are no IK or occlusion properties, and IK writes are
    // refused.
    FbxMarker* marker = Attribute<FbxMarker>("marker");
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->AttributeKind(), kMarkerAttribute);
    EXPECT_EQ(marker->size.ValueAsDouble(), 100);
    EXPECT_FALSE(marker->showLabel.ValueAsBool());
    for (const char* name : kIkProperties)
        EXPECT_FALSE(Has(marker, name)) << name;
    EXPECT_FALSE(Has(marker, "Occlusion"));
    // Only an IK effector takes IK values.
    EXPECT_FALSE(marker->WriteIKPull(3));

    // Setting the IK-effector type adds the four IK properties, each animatable.
    marker->SetMarkerType(FbxMarker::kIkEffector);
    EXPECT_EQ(marker->MarkerTypeOf(), FbxMarker::kIkEffector);
    for (const char* name : kIkProperties)
    {
        const PropertyRef property = marker->LookupProperty(name, true);
        ASSERT_TRUE(property.Exists()) << name;
        EXPECT_TRUE(property.HasFlag(PropertyFlags::Animatable)) << name;
    }
    EXPECT_TRUE(marker->WriteIKReachTranslation(1));
    EXPECT_TRUE(marker->WriteIKReachRotation(2));
    EXPECT_TRUE(marker->WriteIKPull(3));
    EXPECT_TRUE(marker->WriteIKPullHips(4));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(marker->LookupProperty(kIkProperties[i], true).ValueAsDouble(), i + 1);
    // A second time finds the properties again, values kept.
    marker->SetMarkerType(FbxMarker::kIkEffector);
    EXPECT_EQ(marker->LookupProperty("IK Pull", true).ValueAsDouble(), 3);

    FbxMarker* optical = Attribute<FbxMarker>("optical");
    // An optical marker gains Occlusion only and still refuses IK writes.
    optical->SetMarkerType(FbxMarker::kOpticalMarker);
    EXPECT_TRUE(Has(optical, "Occlusion"));
    EXPECT_FALSE(Has(optical, "IK Pull"));
    EXPECT_FALSE(optical->WriteIKReachRotation(1));
}

TEST_F(ReaderAttributesTest, SwitcherKeepsItsCameraNames)
{
    FbxCameraSwitcher* switcher = Attribute<FbxCameraSwitcher>("switcher");
    ASSERT_NE(switcher, nullptr);
    EXPECT_EQ(switcher->AttributeKind(), kCameraSwitcherAttribute);
    EXPECT_TRUE(switcher->cameraIndex.HasFlag(PropertyFlags::Animatable));
    EXPECT_EQ(switcher->cameraIndex.BaseTypeCode(), TypeCode::Integer);
    // Names stay in the order they were appended, not sorted.
    switcher->AppendCameraName("Cam2");
    switcher->AppendCameraName("Cam1");
    ASSERT_EQ(switcher->CameraNameCount(), 2);
    EXPECT_STREQ(switcher->CameraNameAt(0), "Cam2");
    EXPECT_STREQ(switcher->CameraNameAt(1), "Cam1");
    // An index outside the list gives nullptr on both sides.
    EXPECT_EQ(switcher->CameraNameAt(2), nullptr);
    EXPECT_EQ(switcher->CameraNameAt(-1), nullptr);
    switcher->ClearCameraNames();
    EXPECT_EQ(switcher->CameraNameCount(), 0);

    FbxNode* node = Node("switcherNode");
    // After the switcher replaces the node's attribute, the node hands it back as its camera
    // switcher.
    node->ReplaceNodeAttribute(switcher);
    EXPECT_EQ(node->CameraSwitcherAttribute(), switcher);
}

TEST_F(ReaderAttributesTest, StereoCameraIsACameraWithFileNames)
{
    FbxCameraStereo* stereo = Attribute<FbxCameraStereo>("stereo");
    ASSERT_NE(stereo, nullptr);
    EXPECT_EQ(stereo->AttributeKind(), kCameraStereoAttribute);
    // The default field of view is compared as the exact double shown.
    EXPECT_EQ(stereo->fieldOfView.ValueAsDouble(), 25.114999771118164);
    EXPECT_TRUE(stereo->precompFileName.ValueAsString().IsEmptyText());
    EXPECT_EQ(stereo->relativePrecompFileName.BaseTypeCode(), TypeCode::String);
    // Not a node's camera: its kind differs.
    FbxNode* node = Node("stereoNode");
    node->ReplaceNodeAttribute(stereo);
    // Because its kind differs, the node does not report the stereo camera as its camera.
    EXPECT_EQ(node->CameraAttribute(), nullptr);
}

TEST_F(ReaderAttributesTest, RegisteredUnderTheirSubtypes)
{
    // Each subtype must lead the manager, under file type "NodeAttribute", to its class. An object
    // made from that class must report the listed kind; "Optical" maps to the optical-reference
    // class.
    const struct
    {
        const char* subtype;
        ClassRef classRef;
        NodeAttributeKind kind;
    } rows[] = {
        {"CameraStereo", FbxCameraStereo::ClassId, kCameraStereoAttribute},
        {"CameraSwitcher", FbxCameraSwitcher::ClassId, kCameraSwitcherAttribute},
        {"Marker", FbxMarker::ClassId, kMarkerAttribute},
        {"LodGroup", FbxLODGroup::ClassId, kLodGroupAttribute},
        {"CachedEffect", FbxCachedEffect::ClassId, kCachedEffectAttribute},
        {"Optical", FbxOpticalReference::ClassId, kOpticalReferenceAttribute},
    };
    for (const auto& row : rows)
    {
        EXPECT_TRUE(manager->FindClassByFileType("NodeAttribute", row.subtype).SameAs(row.classRef))
            << row.subtype;
        FbxObject* object = manager->CreateObject(row.classRef, "attribute");
        ASSERT_NE(object, nullptr) << row.subtype;
        EXPECT_EQ(static_cast<FbxNodeAttribute*>(object)->AttributeKind(), row.kind)
            << row.subtype;
    }
}
