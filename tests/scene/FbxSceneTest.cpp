/*
 * Tests for FbxScene cover a new scene's fixed members, the rule for choosing the current
 * animation stack, stale marks sent to the evaluator, member lookup by class, teardown, reset,
 * copy and clone, the legacy producer cameras, and the scene cycle check. The fixture installs
 * evaluator hooks that append every report to the global gMarks, and only then creates the scene.
 * Because of that, a test clears gMarks right before the action whose reports it checks. TearDown
 * removes the hooks before the base class disposes of objects.
 */
#include "SceneTestClasses.h"

#include "objects/ConnectionHolder.h"
#include "objects/FbxDocumentInfo.h"
#include "objects/PropertyChangedEvent.h"
#include "scene/FbxCamera.h"
#include "scene/FbxScene.h"
#include "scene/LegacyCameraSettings.h"
#include "scene/SceneCycleCheck.h"
#include "support/SmallStack.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace kit;
using kit_test::SceneTest;

namespace
{

// What the evaluator hooks were told, in order.
struct StaleMarks
{
    // Kept parallel with nodes: entry i of both arrays describes one hook call.
    KitArray<FbxObject*> evaluators;
    KitArray<FbxNode*> nodes; // null for "all stale"
};
// The hook lambdas capture nothing, so they reach the record through this global. SetUp, TearDown
// and single tests reset it to empty.
StaleMarks gMarks;

class SceneObjectTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        // Stack() makes objects of this class, and CountMembersOf(stackClass) counts them.
        stackClass = ClassNamed("FbxAnimStack", FbxObject::ClassId);
        ClassNamed("FbxAnimEvalClassic", FbxObject::ClassId);
        gMarks = StaleMarks();
        // The first hook reports one node stale for an evaluator. The second reports the whole
        // evaluator stale and is recorded with a null node. The third slot stays empty. The hooks
        // go in before MakeInManager so that anything the scene reports while it is created is
        // recorded too.
        FbxScene::InstallEvaluatorHooks({[](FbxObject* evaluator, FbxNode* node)
                                         {
                                             gMarks.evaluators.Append(evaluator);
                                             gMarks.nodes.Append(node);
                                         },
                                         [](FbxObject* evaluator)
                                         {
                                             gMarks.evaluators.Append(evaluator);
                                             gMarks.nodes.Append(nullptr);
                                         },
                                         nullptr});
        scene = FbxScene::MakeInManager(manager, "");
    }
    void TearDown() override
    {
        // The hooks come off before the base TearDown destroys objects, so nothing done during
        // disposal is written into gMarks.
        FbxScene::InstallEvaluatorHooks({nullptr, nullptr, nullptr});
        gMarks = StaleMarks();
        SceneTest::TearDown();
    }
    // The node is made as a scene member first and only then attached, so it is both a member and
    // part of the hierarchy under parent.
    FbxNode* Child(const char* name, FbxNode* parent)
    {
        FbxNode* node = FbxNode::MakeInContainer(scene, name);
        parent->AttachChild(node);
        return node;
    }
    FbxObject* Stack(const char* name) { return Make(stackClass, name, scene); }
    // Compares addresses against each object the manager still lists, one by one. That lets a test
    // ask about a pointer whose object may already be destroyed without dereferencing it.
    bool Alive(const FbxObject* object) const
    {
        for (int i = 0; i < manager->ObjectCount(); ++i)
            if (manager->ObjectAt(i) == object)
                return true;
        return false;
    }

    ClassRef stackClass;
    FbxScene* scene = nullptr;
};

} // namespace

TEST_F(SceneObjectTest, NewSceneHoldsRootSettingsEvaluatorAndHiddenProducerCameras)
{
    ASSERT_NE(scene, nullptr);
    FbxNode* root = scene->RootNodeOf();
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->ReadName(), "RootNode");
    EXPECT_EQ(root->ParentNode(), nullptr);
    ASSERT_NE(scene->GlobalSettingsOf(), nullptr);
    EXPECT_STREQ(scene->GlobalSettingsOf()->ReadName(), "GlobalSettings");
    ASSERT_NE(scene->EvaluatorOf(), nullptr);
    EXPECT_STREQ(scene->EvaluatorOf()->ReadName(), "DerUriSceneEvaluator");
    // Root, global settings and evaluator make three sources. The producer cameras exist but do
    // not appear among them.
    EXPECT_EQ(scene->RootProperty().SourceObjectCount(), 3); // the cameras are no members
    EXPECT_EQ(scene->CountNodes(), 1);
    EXPECT_EQ(scene->FindNodeNamed("RootNode"), root);
    // Node lookup by name is case-sensitive.
    EXPECT_EQ(scene->FindNodeNamed("rootnode"), nullptr);
    EXPECT_EQ(scene->CurrentAnimStack(), nullptr);

    LegacyCameraSettings* cameras = scene->CameraSettings();
    ASSERT_NE(cameras, nullptr);
    EXPECT_STREQ(cameras->DefaultCameraName(), "Producer Perspective");
    FbxNodeAttribute* perspective = cameras->ProducerCameraOf(LegacyCameraSettings::kPerspective);
    ASSERT_NE(perspective, nullptr);
    EXPECT_TRUE(cameras->IsProducerCamera(perspective));
    // The camera's node is reached through the attribute's first owner.
    FbxNode* cameraNode = perspective->OwnerNodeAt(0);
    ASSERT_NE(cameraNode, nullptr);
    EXPECT_STREQ(cameraNode->ReadName(), "Producer Perspective");
    EXPECT_FALSE(cameraNode->IsVisible());
    EXPECT_FALSE(cameraNode->show.ValueAsBool());
    EXPECT_EQ(Vec4d(cameraNode->lclTranslation.ValueAsDouble3()), Vec4d(0, 75, 300));
    EXPECT_EQ(Vec4d(perspective->LookupProperty("UpVector", true).ValueAsDouble3()),
              Vec4d(0, 1, 0));
    EXPECT_DOUBLE_EQ(perspective->LookupProperty("FieldOfView", true).ValueAsDouble(), 40.0);
    FbxNodeAttribute* top = cameras->ProducerCameraOf(LegacyCameraSettings::kTop);
    // The top camera differs from the perspective one: projection type 1 and an up vector of (0,
    // 0, -1).
    EXPECT_EQ(top->LookupProperty("CameraProjectionType", true).ValueAsInteger(), 1);
    EXPECT_EQ(Vec4d(top->LookupProperty("UpVector", true).ValueAsDouble3()), Vec4d(0, 0, -1));

    // Destroying the scene destroys the producer cameras' nodes and cameras too.
    scene->DropObject(false);
    // No object is left after dropping the scene, not even the hidden camera nodes, although the
    // scene never counted them as members.
    EXPECT_EQ(manager->ObjectCount(), 0);
    EXPECT_EQ(manager->DocumentCount(), 3); // the manager's libraries
}

TEST_F(SceneObjectTest, CurrentStackRule)
{
    // A single stack is used whatever the active name says.
    scene->ActiveAnimStackNameProperty().AssignAsString(KitString("second"));
    FbxObject* first = Stack("first");
    EXPECT_EQ(scene->CurrentAnimStack(), first);

    // With several, the active name picks; without a match the first one is used.
    scene->WriteCurrentAnimStackMember(nullptr);
    FbxObject* second = Stack("second");
    EXPECT_EQ(scene->CurrentAnimStack(), second);
    scene->WriteCurrentAnimStackMember(nullptr);
    scene->ActiveAnimStackNameProperty().AssignAsString(KitString("neither"));
    // "neither" matches no stack name, so the first stack made wins.
    EXPECT_EQ(scene->CurrentAnimStack(), first);
    // Cached: a new active name changes nothing until the cache is replaced.
    scene->ActiveAnimStackNameProperty().AssignAsString(KitString("second"));
    EXPECT_EQ(scene->CurrentAnimStack(), first);

    // Choosing a stack tells the evaluator that nothing cached holds.
    gMarks = StaleMarks();
    // The second write names the stack that is already current and produces no report, so one mark
    // is expected, not two.
    scene->WriteCurrentAnimStackMember(second);
    scene->WriteCurrentAnimStackMember(second);
    ASSERT_EQ(gMarks.evaluators.Count(), 1);
    EXPECT_EQ(gMarks.evaluators[0], scene->EvaluatorOf());
    // A null node means the whole evaluator was marked stale, not a single node.
    EXPECT_EQ(gMarks.nodes[0], nullptr);
}

TEST_F(SceneObjectTest, NodeChangesMarkTheNodeStaleInItsScene)
{
    FbxNode* node = Child("node", scene->RootNodeOf());
    gMarks = StaleMarks();
    // One property write produces exactly one hook call, carrying the node itself and its scene's
    // evaluator.
    node->lclTranslation.AssignAsDouble3(double3{{1, 2, 3}});
    ASSERT_EQ(gMarks.nodes.Count(), 1);
    EXPECT_EQ(gMarks.nodes[0], node);
    EXPECT_EQ(gMarks.evaluators[0], scene->EvaluatorOf());
    EXPECT_EQ(node->EvaluatorOf(), scene->EvaluatorOf());

    // Outside a scene, before the manager made its evaluator, the write is told with no
    // evaluator; the node's evaluator is the manager's.
    FbxNode* loose = Node("loose");
    gMarks = StaleMarks();
    // The write comes before loose->EvaluatorOf(), so the report is taken while the manager has no
    // evaluator yet.
    loose->lclTranslation.AssignAsDouble3(double3{{1, 2, 3}});
    ASSERT_EQ(gMarks.nodes.Count(), 1);
    EXPECT_EQ(gMarks.evaluators[0], nullptr);
    FbxObject* evaluator = loose->EvaluatorOf();
    EXPECT_NE(evaluator, nullptr);
    EXPECT_EQ(evaluator, manager->ExistingDefaultEvaluator());
}

TEST_F(SceneObjectTest, MembersByClass)
{
    FbxNode* a = Child("same", scene->RootNodeOf());
    // A second node may carry the same name. FindNodeNamed returns the one made first.
    Child("same", scene->RootNodeOf());
    EXPECT_EQ(scene->FindNodeNamed("same"), a);
    EXPECT_EQ(scene->CountNodes(), 3);
    // Three nodes (root plus two) give valid indices 0 to 2, so index 3 yields null.
    EXPECT_EQ(scene->NodeAt(3), nullptr);

    ClassRef textureClass = ClassNamed("ProbeTexture", FbxObject::ClassId);
    FbxObject* texture = Make(textureClass, "wood", scene);
    KitArray<FbxObject*> found;
    found.Append(a);
    found.Append(a);
    found.Append(a);
    // The three entries put in beforehand are gone afterwards: collecting replaces the array's
    // contents rather than adding to them.
    scene->CollectMembersOf(textureClass, found);
    ASSERT_EQ(found.Count(), 1);
    EXPECT_EQ(found[0], texture);
    EXPECT_EQ(scene->MemberOfNamed(textureClass, "wood"), texture);
    EXPECT_TRUE(scene->DropMember(texture));
    EXPECT_EQ(scene->CountMembersOf(textureClass), 0);
    // An empty ClassRef matches no member.
    EXPECT_EQ(scene->CountMembersOf(ClassRef()), 0);
}

TEST_F(SceneObjectTest, UnderTheTearDownSwitchTheSceneGoesAlone)
{
    FbxObject* member = FbxObject::MakeInContainer(scene, "member");
    FbxNode* root = scene->RootNodeOf();
    FbxNode* child = Child("child", root);
    // The switch is turned off again right after the drop, so later destruction in this test and
    // in TearDown follows the normal path.
    SetObjectTearDownSwitch(true);
    scene->DropObject(false);
    SetObjectTearDownSwitch(false);

    // The members stay, without a link to the scene that went; the manager's disposal then
    // unlinks and destroys them as any other objects.
    for (FbxObject* kept : {member, static_cast<FbxObject*>(root), static_cast<FbxObject*>(child)})
    {
        ASSERT_TRUE(Alive(kept));
        EXPECT_EQ(kept->DirectDocument(), nullptr);
    }
    // Nothing links the member to anything anymore.
    EXPECT_EQ(member->RootProperty().DestinationCount(), 0);
    // Links between nodes survive; only the links to the scene are gone.
    EXPECT_EQ(child->ParentNode(), root);
}

TEST_F(SceneObjectTest, DropAllMembersReturnsToTheInitialState)
{
    FbxNode* root = scene->RootNodeOf();
    FbxObject* evaluator = scene->EvaluatorOf();
    FbxNode* child = Child("child", root);
    Child("grandchild", child);
    Stack("take");
    scene->GlobalSettingsOf()->WriteTimeMode(TimeModePal);
    scene->ActiveAnimStackNameProperty().AssignAsString(KitString("take"));
    scene->LightSettings().WriteFogEnable(true);
    scene->CameraSettings()->WriteViewingMode(4);
    // The info object exists before the reset, so its absence afterwards shows the reset removed
    // it.
    ASSERT_NE(scene->InfoObject(), nullptr);

    // Root node and evaluator are kept as the same objects. Everything else returns to the state
    // of a new scene: the child subtree is destroyed, settings go back to defaults, the active
    // stack name is emptied and the cached current stack is cleared.
    scene->DropAllMembers();
    EXPECT_EQ(scene->RootNodeOf(), root);
    EXPECT_EQ(scene->EvaluatorOf(), evaluator);
    EXPECT_EQ(root->CountChildren(), 0);
    EXPECT_EQ(scene->CountNodes(), 1);
    EXPECT_EQ(scene->CountMembersOf(FbxGlobalSettings::ClassId), 1);
    EXPECT_EQ(scene->GlobalSettingsOf()->timeMode.ValueAsInteger(), 0);
    EXPECT_EQ(scene->CountMembersOf(stackClass), 0);
    EXPECT_STREQ(scene->ActiveAnimStackNameProperty().ValueAsString(), "");
    EXPECT_FALSE(scene->LightSettings().FogEnableOf());
    EXPECT_EQ(scene->CameraSettings()->ViewingModeOf(), 0);
    EXPECT_EQ(scene->InfoObject(), nullptr);
    EXPECT_EQ(scene->CurrentAnimStack(), nullptr);
    EXPECT_FALSE(Alive(child));
}

TEST_F(SceneObjectTest, CopySharesTimeWarpsAndCopiesSettings)
{
    TimeWarpSet* warps = scene->RegisterNameEntry("Take 001");
    ASSERT_NE(warps, nullptr);
    EXPECT_EQ(scene->FindNameEntry("TAKE 001"), warps); // names ignore ASCII case
    scene->GlobalSettingsOf()->WriteTimeMode(TimeModePal);
    scene->LightSettings().WriteShadowIntensity(50);
    scene->CameraSettings()->WriteViewingMode(2);

    FbxScene* copy = FbxScene::MakeInManager(manager, "copy");
    copy->CopyFrom(*scene);
    EXPECT_EQ(copy->FindNameEntry("Take 001"), warps);
    // The copy holds the same TimeWarpSet rather than a duplicate, which raises the shared
    // reference count from 1 to 2.
    EXPECT_EQ(warps->references, 2);
    // The settings, by contrast, are copied by value into the copy's own settings objects.
    EXPECT_EQ(copy->GlobalSettingsOf()->TimeModeOf(), TimeModePal);
    EXPECT_DOUBLE_EQ(copy->LightSettings().ShadowIntensityOf(), 50.0);
    EXPECT_EQ(copy->CameraSettings()->ViewingModeOf(), 2);
    EXPECT_NE(copy->RootNodeOf(), scene->RootNodeOf());

    // The copy lets go; the source's entry stays usable.
    copy->DropObject(false);
    EXPECT_EQ(scene->FindNameEntry("Take 001"), warps);
    // Dropping the copy gives up its share only: the count goes from 2 back to 1 and the set stays
    // in place.
    EXPECT_EQ(warps->references, 1);
}

TEST_F(SceneObjectTest, CloneHoldsClonesOfTheMembers)
{
    FbxNode* child = Child("child", scene->RootNodeOf());
    child->lclScaling.AssignAsDouble3(double3{{2, 2, 2}});
    // The result is an FbxObject and is checked to be a scene before the cast below.
    FbxObject* made = scene->MakeClone(0, nullptr, nullptr);
    ASSERT_NE(made, nullptr);
    ASSERT_TRUE(made->ClassOf().IsA(FbxScene::ClassId));
    FbxScene* clone = static_cast<FbxScene*>(made);
    ASSERT_NE(clone->RootNodeOf(), nullptr);
    EXPECT_NE(clone->RootNodeOf(), scene->RootNodeOf());
    EXPECT_EQ(clone->CountMembersOf(FbxGlobalSettings::ClassId), 1);
    // The clone has its own root with its own copy of the child, and the child's scaling comes
    // across with it.
    FbxNode* clonedChild = clone->RootNodeOf()->ChildAt(0);
    ASSERT_NE(clonedChild, nullptr);
    EXPECT_NE(clonedChild, child);
    EXPECT_EQ(Vec4d(clonedChild->lclScaling.ValueAsDouble3()), Vec4d(2, 2, 2));
    EXPECT_EQ(clone->FindNodeNamed("child"), clonedChild);
}

TEST_F(SceneObjectTest, LegacyCameraNamesAndCopies)
{
    LegacyCameraSettings* cameras = scene->CameraSettings();
    KitStatus status;
    // "Camera Switcher" is accepted with no node of that name in the scene, unlike "Lens" below.
    EXPECT_TRUE(cameras->WriteDefaultCamera("Camera Switcher", &status));
    EXPECT_STREQ(cameras->DefaultCameraName(), "Camera Switcher");
    EXPECT_FALSE(cameras->WriteDefaultCamera("Lens", &status));
    // An unknown camera name gives UnknownError with this message. Once a node named Lens exists,
    // the same call succeeds.
    EXPECT_EQ(status.Code(), KitStatus::UnknownError);
    EXPECT_STREQ(status.MessageText(), "Unable to find specified camera");
    Child("Lens", scene->RootNodeOf());
    EXPECT_TRUE(cameras->WriteDefaultCamera("Lens", &status));
    // An empty name is refused as InvalidParameter and keeps the previous default, "Lens".
    EXPECT_FALSE(cameras->WriteDefaultCamera("", &status));
    EXPECT_EQ(status.Code(), KitStatus::InvalidParameter);
    EXPECT_STREQ(cameras->DefaultCameraName(), "Lens");

    FbxNodeAttribute* fileCamera = Attribute<FbxCamera>("file camera");
    fileCamera->LookupProperty("FieldOfView", true).AssignAsDouble(60.0);
    // Producer camera names must match in case: the lower-case spelling copies nothing.
    EXPECT_FALSE(cameras->CopyIntoProducerCamera("producer perspective", fileCamera));
    EXPECT_TRUE(cameras->CopyIntoProducerCamera("Producer Perspective", fileCamera));
    FbxNodeAttribute* perspective = cameras->ProducerCameraOf(LegacyCameraSettings::kPerspective);
    EXPECT_DOUBLE_EQ(perspective->LookupProperty("FieldOfView", true).ValueAsDouble(), 60.0);

    // The reset restores the field of view to 40 and the default camera name to "Producer
    // Perspective".
    cameras->ResetProducerCameras();
    EXPECT_DOUBLE_EQ(perspective->LookupProperty("FieldOfView", true).ValueAsDouble(), 40.0);
    EXPECT_STREQ(cameras->DefaultCameraName(), "Producer Perspective");

    // A handed-over switcher goes with its node when replaced.
    FbxNode* switcherNode = Node("switcher node");
    FbxNodeAttribute* switcher = FbxNodeAttribute::MakeInManager(manager, "switcher");
    switcherNode->ConnectNodeAttribute(switcher);
    cameras->WriteCameraSwitcher(switcher);
    EXPECT_EQ(cameras->CameraSwitcher(), switcher);
    cameras->WriteCameraSwitcher(nullptr);
    EXPECT_FALSE(Alive(switcherNode));
    EXPECT_FALSE(Alive(switcher));
}

namespace
{
// The producer cameras of two scenes hold the same properties, values and flags.
void ExpectSameProducerCameras(FbxScene* one, FbxScene* other)
{
    // Each producer camera is compared with the one of the same kind in the other scene. ASSERT
    // failures return only from this helper, so the calling test continues.
    for (int which = 0; which < LegacyCameraSettings::kProducerCameraCount; ++which)
    {
        const auto camera = LegacyCameraSettings::ProducerCamera(which);
        FbxNodeAttribute* fresh = one->CameraSettings()->ProducerCameraOf(camera);
        FbxNodeAttribute* reset = other->CameraSettings()->ProducerCameraOf(camera);
        ASSERT_TRUE(fresh && reset);
        ASSERT_EQ(fresh->PropertyCount(), reset->PropertyCount());
        PropertyRef mine = fresh->PropertyWalkStart();
        PropertyRef theirs = reset->PropertyWalkStart();
        // The two property walks advance together, so both cameras must list their properties in
        // the same order.
        for (; mine.Exists(); mine = fresh->PropertyWalkNext(mine),
                              theirs = reset->PropertyWalkNext(theirs))
        {
            SCOPED_TRACE(std::string(LegacyCameraSettings::ProducerCameraName(camera)) + " " +
                         mine.NameChars());
            ASSERT_TRUE(theirs.Exists());
            EXPECT_STREQ(mine.NameChars(), theirs.NameChars());
            EXPECT_EQ(mine.ValueSourceState(), theirs.ValueSourceState());
            EXPECT_EQ(mine.IsValueOverridden(), theirs.IsValueOverridden());
            EXPECT_EQ(mine.FlagsWord(), theirs.FlagsWord());
            // Only properties that hold data have their values compared. Reference and untyped
            // properties are checked for name, state and flags only.
            const bool holdsValue = mine.BaseTypeCode() != TypeCode::Reference &&
                                    mine.BaseTypeCode() != TypeCode::None;
            EXPECT_TRUE(!holdsValue || mine.ValueEquals(theirs));
        }
    }
}

// Notes the property changes an object announces, as "name value" for double triples.
class ChangeJournal : public EventListener
{
public:
    // Holds the caller's vector by reference, so that vector must outlive the listener.
    explicit ChangeJournal(std::vector<std::string>& journal) : journal_(journal) {}
    // The static_cast in HandleEvent relies on this filter: only property-changed events are
    // delivered.
    int32_t HandledEventType() const override { return PropertyChangedEvent::StaticTypeId(); }
    void HandleEvent(const KitEvent& event) override
    {
        const PropertyRef& property = static_cast<const PropertyChangedEvent&>(event).Property();
        std::string line = property.NameChars();
        if (property.BaseTypeCode() == TypeCode::Double3)
            line += " " + std::to_string(property.ValueAsDouble3()[1]);
        journal_.push_back(line);
    }

private:
    std::vector<std::string>& journal_;
};
} // namespace

// A new scene places its producer cameras without restoring their class values first: they
// must end as a reset leaves them, property for property.
TEST_F(SceneObjectTest, NewProducerCamerasEqualResetOnes)
{
    FbxScene* other = FbxScene::MakeInManager(manager, "other");
    other->CameraSettings()->ResetProducerCameras();
    ExpectSameProducerCameras(scene, other);
}

// A reset that finds only placed values skips giving back the class values; a value of any
// other property, or someone listening to a camera, still has it give them all back.
TEST_F(SceneObjectTest, ResetGivesBackEveryClassValue)
{
    // This scene's cameras are reset with values already set on two properties, then compared with
    // the untouched cameras of the fixture's scene.
    FbxScene* other = FbxScene::MakeInManager(manager, "other");
    LegacyCameraSettings* cameras = other->CameraSettings();
    for (int which = 0; which < LegacyCameraSettings::kProducerCameraCount; ++which)
    {
        FbxNodeAttribute* camera =
            cameras->ProducerCameraOf(LegacyCameraSettings::ProducerCamera(which));
        ASSERT_TRUE(camera);
        camera->LookupProperty("Roll", true).AssignAsDouble(12.5);
        camera->LookupProperty("Position", true).AssignAsDouble3({1, 2, 3});
    }
    cameras->ResetProducerCameras();
    ExpectSameProducerCameras(scene, other);

    FbxNodeAttribute* top = cameras->ProducerCameraOf(LegacyCameraSettings::kTop);
    std::vector<std::string> journal;
    // With a listener on the top camera, the second reset has to announce each value it puts back.
    ASSERT_TRUE(top->Emitter().AddListener(KitNew<ChangeJournal>(journal)));
    cameras->ResetProducerCameras();
    // A freshly made camera supplies the class's Position height, formatted the same way the
    // journal formats it.
    const double classHeight =
        Attribute<FbxCamera>("plain")->LookupProperty("Position", true).ValueAsDouble3()[1];
    const auto position = std::find(journal.begin(), journal.end(),
                                     "Position " + std::to_string(classHeight));
    ASSERT_NE(position, journal.end());
    // The search starts at the class value's entry, so the placed height 10000 must be set after
    // the class value, not only somewhere in the journal.
    EXPECT_NE(std::find(position, journal.end(), "Position " + std::to_string(10000.0)),
              journal.end());
    ExpectSameProducerCameras(scene, other);
}

TEST_F(SceneObjectTest, CycleCheck)
{
    KitStatus status;
    // A null scene counts as acyclic.
    EXPECT_TRUE(SceneCycleCheck(nullptr, &status).IsAcyclic());
    EXPECT_TRUE(SceneCycleCheck(scene, &status).IsAcyclic());

    FbxNode* a = Child("a", scene->RootNodeOf());
    FbxNode* b = Child("b", scene->RootNodeOf());
    FbxNode* shared = Child("shared", a);
    // shared now has two parents, a through AttachChild and b through a source link on b's root
    // property. Sharing alone is no cycle.
    ASSERT_TRUE(b->RootProperty().LinkSourceObject(shared, 0)); // two parents: no cycle
    EXPECT_TRUE(SceneCycleCheck(scene, &status).IsAcyclic());
    EXPECT_EQ(status.Code(), KitStatus::Success);

    // Unreachable nodes are not walked.
    FbxNode* loose = FbxNode::MakeInContainer(scene, "loose");
    // loose links to itself but hangs from no node reached from the root, so the walk from the
    // root never meets it.
    loose->RootProperty().LinkSourceObject(loose, 0);
    EXPECT_TRUE(SceneCycleCheck(scene, &status).IsAcyclic());

    // Cycle: a is parent of shared, and shared is now parent of a.
    ASSERT_TRUE(shared->RootProperty().LinkSourceObject(a, 0)); // a becomes its own grandchild
    EXPECT_FALSE(SceneCycleCheck(scene, &status).IsAcyclic());
    EXPECT_EQ(status.Code(), KitStatus::MalformedScene);
    EXPECT_STREQ(status.MessageText(), "Cycle(s) detected in the scene graph");
    // FindCycle works without a status object.
    EXPECT_TRUE(SceneCycleCheck(scene, nullptr).FindCycle());
}

TEST_F(SceneObjectTest, CycleCheckWithLooseNodesFindsParentLoops)
{
    // Where each node keeps one parent, a cycle lies apart from the root: only the parents
    // lead to it.
    KitStatus status;
    FbxNode* top = Child("top", scene->RootNodeOf());
    FbxNode* p = FbxNode::MakeInContainer(scene, "p");
    FbxNode* q = Child("q", p);
    Child("below", q);
    // p gets a parent on the root's side, so the chain top, "under top", p, q, below is reached
    // from the root and has no loop.
    Child("under top", top)->AttachChild(p); // a chain off the root, no loop
    EXPECT_TRUE(SceneCycleCheck(scene, &status).IsAcyclicWithLooseNodes());
    EXPECT_EQ(status.Code(), KitStatus::Success);

    // Reattaching p under q cuts it from "under top". p and q then form a loop that no walk from
    // the root reaches.
    q->AttachChild(p); // p and q are each other's parent
    // The walk from the root misses the loop; only the check that also walks the loose nodes finds
    // it.
    EXPECT_TRUE(SceneCycleCheck(scene, &status).IsAcyclic());
    EXPECT_FALSE(SceneCycleCheck(scene, &status).IsAcyclicWithLooseNodes());
    EXPECT_EQ(status.Code(), KitStatus::MalformedScene);
    EXPECT_STREQ(status.MessageText(), "Cycle(s) detected in the scene graph");
}

TEST_F(SceneObjectTest, CycleCheckFollowsOnlyLinksBetweenNodes)
{
    // Links to a node's plain property, and through objects that are no node, make no parent
    // and no child: loops through them are none.
    KitStatus status;
    FbxNode* a = Child("a", scene->RootNodeOf());
    FbxNode* b = Child("b", a);
    const PropertyRef plain = a->RootProperty().CreateChild(DataTypeRef(), "Plain", nullptr, true);
    // b becomes a source of a's plain property, which the check does not treat as a parent link.
    ASSERT_TRUE(plain.LinkSourceObject(b, 0));
    FbxObject* other = FbxObject::MakeInManager(manager, "other");
    // The path b to other to a goes through an object that is no node, so it adds no parent or
    // child.
    ASSERT_TRUE(b->RootProperty().LinkSourceObject(other, 0));
    ASSERT_TRUE(other->RootProperty().LinkSourceObject(a, 0));
    FbxNode* p = FbxNode::MakeInContainer(scene, "p");
    FbxNode* q = FbxNode::MakeInContainer(scene, "q");
    ASSERT_TRUE(p->RootProperty()
                    .CreateChild(DataTypeRef(), "Plain", nullptr, true)
                    .LinkSourceObject(q, 0)); // q's first destination, yet no parent
    q->AttachChild(p);
    EXPECT_TRUE(SceneCycleCheck(scene, &status).IsAcyclicWithLooseNodes());
    EXPECT_EQ(status.Code(), KitStatus::Success);

    // A link on b's root property does count: a becomes b's child while b is already a's child.
    ASSERT_TRUE(b->RootProperty().LinkSourceObject(a, 0)); // now a is b's child too
    EXPECT_FALSE(SceneCycleCheck(scene, &status).IsAcyclicWithLooseNodes());
    EXPECT_EQ(status.Code(), KitStatus::MalformedScene);
}

TEST_F(SceneObjectTest, EveryWalkEndsOnADeepChain)
{
    // A file may nest nodes arbitrarily deep: counting, searching, the cycle check and a
    // recursive destruction all work without recursing once per level. 20 000 levels on a
    // 256 KiB stack overflow any walk that recurses per level, as 100 000 would on the usual one.
    constexpr int kDepth = 20000;
    FbxNode* top = Child("top", scene->RootNodeOf());
    FbxNode* parent = top;
    for (int i = 1; i < kDepth; ++i)
        parent = Child(i == kDepth - 1 ? "bottom" : "link", parent);
    RunOnSmallStack(
        [&]
        {
            // 19 999 descendants below top.
            EXPECT_EQ(top->CountChildren(true), kDepth - 1);
            EXPECT_EQ(scene->RootNodeOf()->FindChildByName("bottom", true), parent);

            KitStatus status;
            EXPECT_TRUE(SceneCycleCheck(scene, &status).IsAcyclic());
            // Linking top as a source of the bottom node closes a loop 20 000 nodes long.
            ASSERT_TRUE(parent->RootProperty().LinkSourceObject(top, 0));
            EXPECT_FALSE(SceneCycleCheck(scene, &status).IsAcyclic());
            EXPECT_EQ(status.Code(), KitStatus::MalformedScene);
            // The count stays 19 999 with the loop in place, so counting neither adds nodes nor
            // keeps going round the loop.
            EXPECT_EQ(top->CountChildren(true), kDepth - 1);

            // Recursive destruction of the whole chain also runs on the small stack.
            top->DropObject(true);
        });
    // Only the root is left once the chain is gone.
    EXPECT_EQ(scene->CountNodes(), 1);
    EXPECT_EQ(scene->RootNodeOf()->CountChildren(), 0);
}
