#pragma once
// A manager for one test, with probe attribute classes of the kinds of later classes (meshes,
// cameras, lights) that are not those classes.

#include "objects/ObjectManagerFixture.h"
#include "scene/ClassProperty.h"
#include "scene/FbxNode.h"

namespace kit_test
{

inline kit::double3 D3(double x, double y, double z)
{
    return kit::double3{{x, y, z}};
}

// x, y and z within a small tolerance, for values that went through matrices.
inline void ExpectNearXyz(const kit::Vec4d& actual, const kit::Vec4d& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
    EXPECT_NEAR(actual.z, expected.z, 1e-9);
}

// Tag tells apart probes of one kind that are registered as different classes.
template <kit::NodeAttributeKind Kind, int Tag = 0>
class ProbeAttribute : public kit::ObjectClass<ProbeAttribute<Kind, Tag>, kit::FbxNodeAttribute>
{
public:
    kit::NodeAttributeKind AttributeKind() const override { return Kind; }
    ProbeAttribute(kit::FbxObjectManager* manager, const char* name)
        : kit::ObjectClass<ProbeAttribute<Kind, Tag>, kit::FbxNodeAttribute>(manager, name)
    {
    }
};

using ProbeMesh = ProbeAttribute<kit::kMeshAttribute>;
using ProbeCamera = ProbeAttribute<kit::kCameraAttribute>;
using ProbeLight = ProbeAttribute<kit::kLightAttribute>;
using ProbeNurbsSurface = ProbeAttribute<kit::kNurbsSurfaceAttribute>;

class SceneTest : public ObjectManagerTest
{
protected:
    void SetUp() override
    {
        ObjectManagerTest::SetUp();
        Register<ProbeMesh>("ProbeMesh");
        Register<ProbeCamera>("ProbeCamera");
        Register<ProbeLight>("ProbeLight");
        Register<ProbeNurbsSurface>("ProbeNurbsSurface");
    }
    void TearDown() override
    {
        ObjectManagerTest::TearDown();
        ProbeMesh::ClassId.Clear();
        ProbeCamera::ClassId.Clear();
        ProbeLight::ClassId.Clear();
        ProbeNurbsSurface::ClassId.Clear();
    }

    kit::FbxNode* Node(const char* name) { return kit::FbxNode::MakeInManager(manager, name); }
    template <class T> T* Attribute(const char* name) { return T::MakeInManager(manager, name); }

private:
    template <class T> void Register(const char* name)
    {
        T::ClassId = manager->RegisterRuntimeClass(name, kit::FbxNodeAttribute::ClassId,
                                                   &T::Allocate, nullptr, nullptr);
    }
};

} // namespace kit_test
