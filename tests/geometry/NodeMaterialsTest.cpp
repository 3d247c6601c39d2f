/*
 * Tests the NodeMaterials helpers on a node. A material's index follows link order and counts only
 * material sources, so a plain object linked between two materials takes no index. Each test
 * starts with a fresh node and two materials. RefusingObject lets a test check that a link the
 * target vetoes gives -1 and leaves the count unchanged.
 */
#include "MaterialFixture.h"

#include "geometry/NodeMaterials.h"
#include "objects/ConnectionEvent.h"

using namespace kit;

namespace
{

class NodeMaterialsTest : public MaterialTest
{
protected:
    void SetUp() override
    {
        MaterialTest::SetUp();
        node = manager->CreateObject(ClassNamed("FbxNode"), "node");
        red = FbxSurfacePhong::MakeInManager(manager, "Red");
        blue = FbxSurfaceLambert::MakeInManager(manager, "Blue");
    }

    FbxObject* node = nullptr;
    FbxSurfaceMaterial* red = nullptr;
    FbxSurfaceMaterial* blue = nullptr;
};

// A node that takes one source and refuses every later link.
class RefusingObject : public ObjectClass<RefusingObject, FbxObject>
{
public:
    bool OnConnectionEvent(const ConnectionEvent& event) override
    {
        // Returning false for kMayLink vetoes the link once the root property already has a
        // source; every other event goes to the base handler.
        if (event.kind == ConnectionEvent::kMayLink && RootProperty().SourceCount() > 0)
            return false;
        return FbxObject::OnConnectionEvent(event);
    }
    RefusingObject(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}
};

} // namespace

TEST_F(NodeMaterialsTest, MaterialIndicesFollowLinkOrder)
{
    FbxObject* other = manager->CreateObject(FbxObject::ClassId, "other");
    EXPECT_EQ(NodeMaterials::ConnectMaterial(node, red), 0);
    // A non-material source sits between the two materials, yet blue still gets index 1.
    node->RootProperty().LinkSourceObject(other, 0);
    EXPECT_EQ(NodeMaterials::ConnectMaterial(node, blue), 1);
    EXPECT_EQ(NodeMaterials::CountMaterials(node), 2);
    EXPECT_EQ(NodeMaterials::MaterialAt(node, 0), red);
    EXPECT_EQ(NodeMaterials::MaterialAt(node, 1), blue);
    EXPECT_EQ(NodeMaterials::MaterialAt(node, 2), nullptr);
    EXPECT_EQ(NodeMaterials::MaterialAt(node, -1), nullptr);

    EXPECT_EQ(NodeMaterials::IndexOfMaterialNamed(node, "Blue"), 1);
    // Name look-up is case-sensitive: "blue" does not match "Blue".
    EXPECT_EQ(NodeMaterials::IndexOfMaterialNamed(node, "blue"), -1);
    EXPECT_EQ(NodeMaterials::IndexOfMaterialNamed(node, nullptr), -1);

    EXPECT_TRUE(NodeMaterials::DisconnectMaterial(node, red));
    // Removing red moves blue down from index 1 to 0.
    EXPECT_EQ(NodeMaterials::MaterialAt(node, 0), blue);
    NodeMaterials::DisconnectAllMaterials(node);
    EXPECT_EQ(NodeMaterials::CountMaterials(node), 0);
    // Clearing materials leaves the non-material source linked.
    EXPECT_TRUE(node->RootProperty().HasSourceObject(other));
}

TEST_F(NodeMaterialsTest, AFailedLinkGivesNoIndex)
{
    ASSERT_EQ(NodeMaterials::ConnectMaterial(node, red), 0);
    // The count minus one would be red's index.
    EXPECT_EQ(NodeMaterials::ConnectMaterial(node, nullptr), -1);
    EXPECT_EQ(NodeMaterials::ConnectMaterial(nullptr, blue), -1);

    static const ClassTableRow row =
        ClassRow<RefusingObject>("RefusingNode", nullptr, nullptr, nullptr);
    ClassRegistry::RegisterTable({&row, 1}, nullptr);
    FbxObject* refusing = manager->CreateObject(RefusingObject::ClassId, "refusing");
    ASSERT_EQ(NodeMaterials::ConnectMaterial(refusing, red), 0);
    // Red is already a source, so RefusingObject vetoes blue: -1, and the count stays at 1.
    EXPECT_EQ(NodeMaterials::ConnectMaterial(refusing, blue), -1);
    EXPECT_EQ(NodeMaterials::CountMaterials(refusing), 1);
}
