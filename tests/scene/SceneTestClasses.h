#pragma once
// A manager for one test, with attribute classes of later layers (meshes, cameras, lights)
// stood in for by probe classes of the same kinds.

#include "objects/ObjectManagerFixture.h"
#include "scene/FbxNode.h"

namespace kit_test
{

template <kit::NodeAttributeKind Kind>
class ProbeAttribute : public kit::ObjectClass<ProbeAttribute<Kind>, kit::FbxNodeAttribute>
{
public:
    kit::NodeAttributeKind AttributeKind() const override { return Kind; }
    ProbeAttribute(kit::FbxObjectManager* manager, const char* name)
        : kit::ObjectClass<ProbeAttribute<Kind>, kit::FbxNodeAttribute>(manager, name)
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
