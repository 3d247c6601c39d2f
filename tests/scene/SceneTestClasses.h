#pragma once
// A manager for one test, with attribute classes of later layers (meshes, cameras, lights)
// stood in for by probe classes of the same kinds.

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
using ProbeSkeleton = ProbeAttribute<kit::kSkeletonAttribute>;
using ProbeNurbsSurface = ProbeAttribute<kit::kNurbsSurfaceAttribute>;

// A camera with the properties the producer cameras are set up through, registered as
// "FbxCamera" while the camera class does not exist yet.
class StandInCamera : public kit::ObjectClass<StandInCamera, kit::FbxNodeAttribute>
{
public:
    kit::NodeAttributeKind AttributeKind() const override { return kit::kCameraAttribute; }
    StandInCamera(kit::FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}

protected:
    void BuildClassProperties(bool firstObject) override
    {
        ObjectClass::BuildClassProperties(firstObject);
        using D = kit::StandardDataType;
        using V = kit::ClassDefault;
        const kit::ClassPropertySpec specs[] = {
            {"FieldOfView", D::Number, V::Number(25.0)},
            {"NearPlane", D::Number, V::Number(10.0)},
            {"FarPlane", D::Number, V::Number(4000.0)},
            {"CameraProjectionType", D::Integer, V::Integer(0)},
            {"UpVector", D::Vector, V::Vector(0, 1, 0)},
            {"Position", D::Vector, V::Vector(0, 0, -50)},
            {"InterestPosition", D::Vector, V::Vector(0, 0, 0)},
        };
        for (const kit::ClassPropertySpec& spec : specs)
            kit::BuildClassProperty(RootProperty(), spec, firstObject);
    }
};

class SceneTest : public ObjectManagerTest
{
protected:
    void SetUp() override
    {
        ObjectManagerTest::SetUp();
        Register<ProbeMesh>("ProbeMesh");
        Register<ProbeCamera>("ProbeCamera");
        Register<ProbeLight>("ProbeLight");
        Register<ProbeSkeleton>("ProbeSkeleton");
        Register<ProbeNurbsSurface>("ProbeNurbsSurface");
        if (manager->FindClassByName("FbxCamera").IsNull())
            Register<StandInCamera>("FbxCamera");
    }
    void TearDown() override
    {
        ObjectManagerTest::TearDown();
        ProbeMesh::ClassId.Clear();
        ProbeCamera::ClassId.Clear();
        ProbeLight::ClassId.Clear();
        ProbeSkeleton::ClassId.Clear();
        ProbeNurbsSurface::ClassId.Clear();
        StandInCamera::ClassId.Clear();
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
