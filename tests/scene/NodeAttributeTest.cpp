/*
 * Tests how a node keeps its list of attributes and the index of its default one through
 * connecting, disconnecting, replacing and typed look-ups. Each test starts from a fresh node made
 * by the SceneTest helper. Plain makes bare attributes in the manager, and Hold connects them in
 * order. Alive scans the manager's objects to tell whether an attribute still exists after a
 * replace or disconnect. The checks pin down how the default index follows removals and which
 * attributes a replace destroys, detaches or keeps.
 */
#include "SceneTestClasses.h"

#include "scene/FbxNode.h"

using namespace kit;
using kit_test::ProbeCamera;
using kit_test::ProbeLight;
using kit_test::ProbeMesh;
using kit_test::ProbeNurbsSurface;
using kit_test::SceneTest;

namespace
{

// Fixture giving every test its own node named "node" and helpers for making, attaching and
// tracking attributes.
class NodeAttributeTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        node = Node("node");
    }
    // A node holding the attributes in order; the first becomes the default.
    void Hold(std::initializer_list<FbxNodeAttribute*> attributes)
    {
        // ASSERT_TRUE in a void helper stops only this helper on failure, so the test goes on with
        // whatever was connected so far.
        for (FbxNodeAttribute* attribute : attributes)
            ASSERT_TRUE(node->ConnectNodeAttribute(attribute));
    }
    FbxNodeAttribute* Plain(const char* name)
    {
        // A bare attribute of no mesh, light or camera class, so the typed look-ups never match
        // it.
        return FbxNodeAttribute::MakeInManager(manager, name);
    }
    bool Alive(const FbxObject* object) const
    {
        // Compares pointer values only and never dereferences them, so it can be given an
        // attribute that a replace has already destroyed.
        for (int i = 0; i < manager->ObjectCount(); ++i)
            if (manager->ObjectAt(i) == object)
                return true;
        return false;
    }
    FbxNode* node = nullptr;
};

} // namespace

TEST_F(NodeAttributeTest, FirstConnectedAttributeBecomesTheDefault)
{
    FbxNodeAttribute* a = Plain("a");
    FbxNodeAttribute* b = Plain("b");
    // The status starts at an error code, so reading Success afterwards proves the connect wrote
    // it.
    KitStatus status(KitStatus::UnknownError);
    ASSERT_TRUE(node->ConnectNodeAttribute(a, &status));
    EXPECT_EQ(status.Code(), KitStatus::Success);
    ASSERT_TRUE(node->ConnectNodeAttribute(b));
    EXPECT_EQ(node->DefaultAttributeIndexOf(), 0);
    EXPECT_EQ(node->DefaultNodeAttribute(), a);
    // A second connect of an attribute already held fails and leaves the count at 2, as does a
    // null attribute.
    EXPECT_FALSE(node->ConnectNodeAttribute(a));
    EXPECT_FALSE(node->ConnectNodeAttribute(nullptr));
    EXPECT_EQ(node->CountNodeAttributes(), 2);
    // Index 2 equals the count, one past the end, and reads as null.
    EXPECT_EQ(node->NodeAttributeAt(2), nullptr);
}

TEST_F(NodeAttributeTest, DefaultIndexWrites)
{
    Hold({Plain("a"), Plain("b")});
    KitStatus status;
    EXPECT_TRUE(node->WriteDefaultAttributeIndex(1, &status));
    EXPECT_EQ(node->DefaultAttributeIndexOf(), 1);
    // Both -1 and the count 2 are rejected, and a failed write leaves the default at 1.
    for (int index : {-1, 2})
    {
        EXPECT_FALSE(node->WriteDefaultAttributeIndex(index, &status));
        EXPECT_EQ(status.Code(), KitStatus::IndexOutOfRange);
        EXPECT_EQ(node->DefaultAttributeIndexOf(), 1);
    }
}

TEST_F(NodeAttributeTest, RemovalsKeepTheDefaultOnItsAttribute)
{
    // Three attributes, default at index 2: removing index 0 keeps it on the same one.
    FbxNodeAttribute* a = Plain("a");
    FbxNodeAttribute* b = Plain("b");
    FbxNodeAttribute* c = Plain("c");
    Hold({a, b, c});
    node->WriteDefaultAttributeIndex(2);
    // Taking out index 0 moves c from 2 to 1, and the default index follows it from 2 to 1.
    EXPECT_EQ(node->DisconnectNodeAttributeAt(0), a);
    EXPECT_EQ(node->DefaultAttributeIndexOf(), 1);
    EXPECT_EQ(node->DefaultNodeAttribute(), c);
    EXPECT_TRUE(Alive(a)); // the caller owns it now

    // Removing the default itself selects the one in front of it.
    node->ConnectNodeAttribute(a); // b, c, a
    // The list is b, c, a, so index 2 is a.
    node->WriteDefaultAttributeIndex(2);
    // With a removed, the default drops from 2 to 1, which is now c.
    EXPECT_EQ(node->DisconnectNodeAttribute(a), a);
    EXPECT_EQ(node->DefaultNodeAttribute(), c);

    // Removing behind the default changes nothing.
    node->WriteDefaultAttributeIndex(0); // b, c
    // Index 1 is c, behind b at the default index 0.
    node->DisconnectNodeAttributeAt(1);
    EXPECT_EQ(node->DefaultNodeAttribute(), b);
    EXPECT_EQ(node->DisconnectNodeAttribute(c), nullptr); // not connected any more
    // An index past the end disconnects nothing and returns null.
    EXPECT_EQ(node->DisconnectNodeAttributeAt(5), nullptr);
}

TEST_F(NodeAttributeTest, RemovingTheDefaultAtZero)
{
    FbxNodeAttribute* a = Plain("a");
    FbxNodeAttribute* b = Plain("b");
    Hold({a, b});
    // With no attribute in front of index 0, the index stays 0 and now lands on b.
    node->DisconnectNodeAttributeAt(0);
    EXPECT_EQ(node->DefaultAttributeIndexOf(), 0);
    EXPECT_EQ(node->DefaultNodeAttribute(), b);

    // The last one leaves index 0 pointing at nothing; the next attribute fills it without a
    // write.
    node->DisconnectNodeAttributeAt(0);
    EXPECT_EQ(node->DefaultAttributeIndexOf(), 0);
    EXPECT_EQ(node->DefaultNodeAttribute(), nullptr);
    node->ConnectNodeAttribute(a);
    EXPECT_EQ(node->DefaultNodeAttribute(), a);
}

TEST_F(NodeAttributeTest, IndexOfReportsMissingAttributes)
{
    FbxNodeAttribute* own = Plain("own");
    FbxNodeAttribute* other = Plain("other");
    Hold({own});
    // other is connected, but to another node, so this node reports it as missing.
    Node("elsewhere")->ConnectNodeAttribute(other);
    KitStatus status;
    EXPECT_EQ(node->IndexOfNodeAttribute(own, &status), 0);
    EXPECT_EQ(status.Code(), KitStatus::Success);
    // A missing attribute yields -1 with UnknownError and a message, while a null argument yields
    // InvalidParameter instead.
    EXPECT_EQ(node->IndexOfNodeAttribute(other, &status), -1);
    EXPECT_EQ(status.Code(), KitStatus::UnknownError);
    EXPECT_STREQ(status.MessageText(), "Cannot find node attribute");
    EXPECT_EQ(node->IndexOfNodeAttribute(nullptr, &status), -1);
    EXPECT_EQ(status.Code(), KitStatus::InvalidParameter);
    // The status argument may be left out.
    EXPECT_EQ(node->IndexOfNodeAttribute(other), -1);
}

TEST_F(NodeAttributeTest, ReplaceWithAnAttributeAlreadyHeldOnlyMovesTheDefault)
{
    FbxNodeAttribute* a = Plain("a");
    FbxNodeAttribute* b = Plain("b");
    Hold({a, b});
    // b is already held at index 1, so nothing is returned or removed, and the default only moves
    // to b.
    EXPECT_EQ(node->ReplaceNodeAttribute(b), nullptr);
    EXPECT_EQ(node->DefaultAttributeIndexOf(), 1);
    EXPECT_EQ(node->CountNodeAttributes(), 2);
}

TEST_F(NodeAttributeTest, ReplaceDestroysTheOthersAndHandsBackTheDefault)
{
    auto* mesh = Attribute<ProbeMesh>("mesh");
    auto* camera = Attribute<ProbeCamera>("camera");
    auto* light = Attribute<ProbeLight>("light");
    Hold({mesh, camera});
    // The old default mesh comes back detached from every node but still alive, while the camera,
    // the other attribute, is destroyed.
    EXPECT_EQ(node->ReplaceNodeAttribute(light), mesh);
    EXPECT_TRUE(Alive(mesh));
    EXPECT_EQ(mesh->OwnerNodeCount(), 0);
    EXPECT_FALSE(Alive(camera));
    ASSERT_EQ(node->CountNodeAttributes(), 1);
    EXPECT_EQ(node->DefaultNodeAttribute(), light);

    // With null: the default comes back, the rest goes, the index stays.
    auto* extra = Attribute<ProbeMesh>("extra");
    node->ConnectNodeAttribute(extra);
    EXPECT_EQ(node->ReplaceNodeAttribute(nullptr), light);
    EXPECT_FALSE(Alive(extra));
    EXPECT_EQ(node->CountNodeAttributes(), 0);
    EXPECT_EQ(node->DefaultAttributeIndexOf(), 0);
}

TEST_F(NodeAttributeTest, ReplaceKeepsAttributesThatOtherNodesStillShow)
{
    auto* shared = Attribute<ProbeMesh>("shared");
    auto* own = Attribute<ProbeMesh>("own");
    FbxNode* instance = Node("instance");
    instance->ConnectNodeAttribute(shared);
    Hold({own, shared});
    // shared is also held by instance, so it only leaves this node and still counts one owner.
    EXPECT_EQ(node->ReplaceNodeAttribute(Plain("new")), own);
    ASSERT_TRUE(Alive(shared));
    EXPECT_EQ(instance->DefaultNodeAttribute(), shared);
    EXPECT_EQ(shared->OwnerNodeCount(), 1);
}

TEST_F(NodeAttributeTest, TypedLookUps)
{
    auto* light = Attribute<ProbeLight>("light");
    auto* mesh = Attribute<ProbeMesh>("mesh");
    Hold({light, mesh});
    // The mesh is found although the light is the default; the camera look-up sees only the
    // default.
    EXPECT_EQ(node->MeshAttribute<ProbeMesh>(), mesh);
    EXPECT_EQ(node->LightAttribute<ProbeLight>(), light);
    EXPECT_EQ(node->CameraAttribute<ProbeCamera>(), nullptr);
    // The default is the light, and the geometry look-up sees only the default.
    EXPECT_EQ(node->GeometryAttribute<ProbeMesh>(), nullptr);

    node->WriteDefaultAttributeIndex(1);
    EXPECT_EQ(node->GeometryAttribute<ProbeMesh>(), mesh);
    // Asking for the base attribute class still finds the mesh.
    EXPECT_EQ(node->GeometryAttribute<FbxNodeAttribute>(), mesh);
    EXPECT_EQ(node->LightAttribute<ProbeLight>(), nullptr);
    EXPECT_EQ(node->NurbsSurfaceAttribute<ProbeNurbsSurface>(), nullptr);
}

TEST_F(NodeAttributeTest, TypedLookUpNeedsKindAndClass)
{
    // Right kind, wrong class: the first attribute of the kind decides, so nothing is found.
    auto* nurbsSurface = Attribute<ProbeNurbsSurface>("surface");
    Hold({nurbsSurface});
    EXPECT_EQ(node->NurbsSurfaceAttribute<ProbeNurbsSurface>(), nurbsSurface);
    // The surface is of the right kind, but ProbeMesh is the wrong class, and no second attribute
    // of the kind is tried.
    EXPECT_EQ(node->NurbsSurfaceAttribute<ProbeMesh>(), nullptr);
    EXPECT_EQ(node->MeshAttribute<ProbeMesh>(), nullptr);
}
