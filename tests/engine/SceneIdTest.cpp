/*
 * Checks how a scene numbers what enters it. The scene itself is node 1. Nodes and components get
 * replicated ids from separate counters, in depth-first order as they join, while local ones draw
 * from their own range starting at 0x01000000, and nodes under a plain Node root keep 0. Leaving a
 * scene clears the ids without rewinding the counters, and moving within one scene keeps them.
 * Further tests cover CreateComponent by type hash, refused reparenting, and saving and destroying
 * trees too deep to recurse on a small thread stack.
 */
#include "EngineFixture.h"

#include "engine/Camera.h"
#include "engine/DebugRenderer.h"
#include "engine/Light.h"
#include "engine/Octree.h"
#include "engine/StaticModel.h"
#include "engine/Zone.h"

#include <pthread.h>

#include <functional>

using namespace Urho3D;

using SceneIdTest = EngineFixture;

TEST_F(SceneIdTest, IdsFollowEntryIntoTheSceneDepthFirst)
{
    // The converter's order: scene components, then each node as it is attached, its
    // components as they are created, and the zone after the walk.
    SharedPtr<Scene> scene(new Scene(context_));
    // The scene takes node id 1 for itself, so its first child gets 2.
    EXPECT_EQ(scene->GetID(), 1u);
    auto* octree = scene->CreateComponent<Octree>();
    auto* debug = scene->CreateComponent<DebugRenderer>();

    SharedPtr<Node> box(new Node(context_));
    // A node created on its own has id 0 until it joins a scene.
    EXPECT_EQ(box->GetID(), 0u);
    // Attaching is the moment box gets its id, so nodes are numbered by attach order rather than
    // construction order.
    box->SetParent(scene);
    auto* model = box->CreateComponent<StaticModel>();
    SharedPtr<Node> lamp(new Node(context_));
    lamp->SetParent(box);
    auto* light = lamp->CreateComponent<Light>();
    SharedPtr<Node> eye(new Node(context_));
    eye->SetParent(scene);
    auto* camera = eye->CreateComponent<Camera>();
    // The zone is created last, so it gets the highest component id, 6, even though it sits on the
    // scene.
    auto* zone = scene->CreateComponent<Zone>();

    EXPECT_EQ(box->GetID(), 2u);
    EXPECT_EQ(lamp->GetID(), 3u);
    EXPECT_EQ(eye->GetID(), 4u);
    const Component* components[] = {octree, debug, model, light, camera, zone};
    for (unsigned i = 0; i < 6; ++i)
        EXPECT_EQ(components[i]->GetID(), i + 1);
    // Each counter holds the next id to hand out: nodes 1 to 4 leave 5, components 1 to 6 leave 7,
    // and the local node counter is still at its start.
    EXPECT_EQ(scene->GetAttribute("Next Replicated Node ID"), Variant(5));
    EXPECT_EQ(scene->GetAttribute("Next Replicated Component ID"), Variant(7));
    EXPECT_EQ(scene->GetAttribute("Next Local Node ID"), Variant(16777216));
    // Lookups by id reach nodes and components anywhere in the tree, not only direct children.
    EXPECT_EQ(scene->GetNode(3), lamp.Get());
    EXPECT_EQ(scene->GetComponent(4u), light);
}

TEST_F(SceneIdTest, SubtreeBuiltOutsideGetsIdsWhenAttached)
{
    SharedPtr<Scene> scene(new Scene(context_));
    SharedPtr<Node> top(new Node(context_));
    Node* child = top->CreateChild("child");
    auto* topLight = top->CreateComponent<Light>();
    auto* childCamera = child->CreateComponent<Camera>();
    EXPECT_EQ(child->GetID(), 0u);
    EXPECT_EQ(childCamera->GetID(), 0u);

    // The subtree is numbered on entry, a node first, then its components, then its children: top
    // is 2 with its light 1, and child is 3 with its camera 2.
    scene->AddChild(top);
    EXPECT_EQ(top->GetID(), 2u);
    EXPECT_EQ(topLight->GetID(), 1u);
    EXPECT_EQ(child->GetID(), 3u);
    EXPECT_EQ(childCamera->GetID(), 2u);

    // Leaving the scene clears the ids; the counters do not go back.
    scene->RemoveChild(top);
    EXPECT_EQ(top->GetID(), 0u);
    EXPECT_EQ(childCamera->GetID(), 0u);
    EXPECT_EQ(top->GetScene(), nullptr);
    // The node counter stayed at 4 after top and child took 2 and 3, so the new node does not
    // reuse them.
    EXPECT_EQ(scene->CreateChild()->GetID(), 4u);
}

TEST_F(SceneIdTest, MovingInsideTheSceneKeepsIds)
{
    SharedPtr<Scene> scene(new Scene(context_));
    Node* a = scene->CreateChild("a");
    Node* b = a->CreateChild("b");
    auto* light = b->CreateComponent<Light>();
    // Reparenting inside the same scene is no new entry: b keeps 3 and its light keeps 1.
    b->SetParent(scene);
    EXPECT_EQ(b->GetParent(), scene.Get());
    EXPECT_EQ(b->GetID(), 3u);
    EXPECT_EQ(light->GetID(), 1u);
    EXPECT_EQ(scene->GetNode(3), b);
    EXPECT_EQ(scene->GetComponent(1u), light);
    // Neither counter moved during the move, so the next node is 4 and the next component is still
    // 2.
    EXPECT_EQ(scene->CreateChild()->GetID(), 4u);
    EXPECT_EQ(scene->GetAttribute("Next Replicated Component ID"), Variant(2));

    // Into another scene is an entry there.
    SharedPtr<Scene> other(new Scene(context_));
    other->AddChild(b);
    // The other scene is node 1 itself, so b becomes its node 2, and the first scene no longer
    // finds anything under id 3.
    EXPECT_EQ(b->GetID(), 2u);
    EXPECT_EQ(scene->GetNode(3), nullptr);
}

TEST_F(SceneIdTest, PlainNodeRootKeepsZeroIdsAndLocalIdsUseTheirRange)
{
    SharedPtr<Node> root(new Node(context_));
    Node* child = root->CreateChild("c");
    EXPECT_EQ(root->GetID(), 0u);
    EXPECT_EQ(child->GetID(), 0u);
    // Components under a plain root also stay at 0.
    EXPECT_EQ(child->CreateComponent<Light>()->GetID(), 0u);

    SharedPtr<Scene> scene(new Scene(context_));
    // Local nodes and local components each start at 0x01000000, and using them leaves the
    // replicated counter free to give 2.
    EXPECT_EQ(scene->CreateChild("local", LOCAL)->GetID(), 0x01000000u);
    EXPECT_EQ(scene->CreateComponent<Zone>(LOCAL)->GetID(), 0x01000000u);
    EXPECT_EQ(scene->CreateChild("replicated")->GetID(), 2u);
}

TEST_F(SceneIdTest, CreateComponentAcceptsOnlyRegisteredComponentTypes)
{
    SharedPtr<Scene> scene(new Scene(context_));
    // Unknown hashes and the Node and Scene types, which are not components, yield null rather
    // than an object.
    EXPECT_EQ(scene->CreateComponent(StringHash("NoSuchType")), nullptr);
    EXPECT_EQ(scene->CreateComponent(StringHash("Node")), nullptr);
    EXPECT_EQ(scene->CreateComponent(StringHash("Scene")), nullptr);
    // Type names hash case-insensitively.
    Component* light = scene->CreateComponent(StringHash("light"));
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->GetTypeName(), "Light");
    // The created component is appended at the end of the scene's component list.
    EXPECT_TRUE(scene->GetComponents().back() == light);
}

TEST_F(SceneIdTest, ReparentingRefusesCyclesAndScenes)
{
    SharedPtr<Scene> scene(new Scene(context_));
    Node* a = scene->CreateChild("a");
    Node* b = a->CreateChild("b");
    // b is a's child, so making a a child of b would close a loop; the call is refused and a stays
    // under the scene.
    a->SetParent(b);
    EXPECT_EQ(a->GetParent(), scene.Get());
    SharedPtr<Scene> other(new Scene(context_));
    // Adding a Scene as a child is refused, so other is left with no parent.
    a->AddChild(other);
    EXPECT_EQ(other->GetParent(), nullptr);
    // Moving b up takes it out of a, leaving the scene with a and b, and a with no children.
    b->SetParent(scene);
    EXPECT_EQ(scene->GetNumChildren(), 2u);
    EXPECT_EQ(a->GetNumChildren(), 0u);
}

namespace
{

// Runs the work on a thread whose stack is this small, and waits for it.
void OnSmallStack(size_t bytes, const std::function<void()>& work)
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // Only the stack size differs from the default attributes.
    pthread_attr_setstacksize(&attributes, bytes);
    pthread_t thread;
    // A captureless lambda converts to the plain function pointer that pthread_create needs; the
    // work arrives through the void pointer, hence the const_cast at the call.
    const auto run = [](void* argument) -> void*
    {
        (*static_cast<const std::function<void()>*>(argument))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&work)),
              0);
    // Joining before returning keeps work, which the thread only borrows, alive for the whole run.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

} // namespace

// Deep enough that recursing once per level would need far more stack than the thread has.
TEST_F(SceneIdTest, DeepTreesAreSavedAndDestroyedWithoutRecursion)
{
    // 128 KiB of stack for 20000 levels leaves only a few bytes per level, so recursing once per
    // level in CreateChild, id assignment, Save or destruction would overflow it.
    OnSmallStack(128 * 1024,
                 [&]
                 {
                     SharedPtr<Scene> scene(new Scene(context_));
                     Node* node = scene;
                     for (int i = 0; i < 20000; ++i)
                         node = node->CreateChild();
                     // The scene is 1, and each of the 20000 nested nodes takes the next id, so
                     // the deepest one is 20001.
                     EXPECT_EQ(node->GetID(), 20001u);
                     VectorBuffer binary;
                     EXPECT_TRUE(scene->Save(binary));
                     // Resetting inside the thread makes the destructor walk the deep tree on the
                     // small stack too.
                     scene.Reset();
                 });

    // Indentation stops growing with depth, so XML grows with the node count alone.
    OnSmallStack(64 * 1024,
                 [&]
                 {
                     constexpr int depth = 2000;
                     SharedPtr<Node> root(new Node(context_));
                     Node* node = root;
                     for (int i = 0; i < depth; ++i)
                         node = node->CreateChild();
                     VectorBuffer xml;
                     EXPECT_TRUE(root->SaveXML(xml));
                     // At one tab per level, indentation growing with depth would add about four
                     // million bytes over the opening and closing tags of 2000 levels, far above
                     // this 2,048,000 bound.
                     EXPECT_LT(xml.GetSize(), depth * 1024u);
                 });
}
