#pragma once
// A manager for one test with the classes of later issues that the layer code meets stood in
// for: a probe mesh (a geometry with polygon sizes), a material class and a texture class
// registered under their real names.

#include "geometry/FbxGeometryBase.h"
#include "objects/ObjectManagerFixture.h"
#include "scene/FbxNode.h"

#include <initializer_list>

namespace kit_test
{

class ProbeMesh : public kit::ObjectClass<ProbeMesh, kit::FbxGeometryBase>
{
public:
    ProbeMesh(kit::FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}

    int32_t PolygonCount() const override { return sizes.Count(); }
    int32_t PolygonSizeAt(int32_t polygon) const override
    {
        return polygon >= 0 && polygon < sizes.Count() ? sizes[polygon] : -1;
    }

    kit::KitArray<int32_t> sizes;
};

class GeometryTest : public ObjectManagerTest
{
protected:
    void SetUp() override
    {
        ObjectManagerTest::SetUp();
        ProbeMesh::ClassId = manager->RegisterRuntimeClass(
            "ProbeMesh", kit::FbxGeometryBase::ClassId, &ProbeMesh::Allocate, nullptr, nullptr);
        materialClass = ClassNamed("FbxSurfaceMaterial", kit::FbxObject::ClassId);
        textureClass = ClassNamed("FbxTexture", kit::FbxObject::ClassId);
    }
    void TearDown() override
    {
        ObjectManagerTest::TearDown();
        ProbeMesh::ClassId.Clear();
    }

    kit::FbxGeometryBase* Geometry(const char* name = "geometry")
    {
        return kit::FbxGeometryBase::MakeInManager(manager, name);
    }
    ProbeMesh* Mesh(std::initializer_list<int32_t> polygonSizes)
    {
        ProbeMesh* mesh = ProbeMesh::MakeInManager(manager, "mesh");
        for (int32_t size : polygonSizes)
            mesh->sizes.Append(size);
        return mesh;
    }
    kit::FbxNode* Node(const char* name = "node")
    {
        return kit::FbxNode::MakeInManager(manager, name);
    }
    kit::FbxObject* Material(const char* name) { return Make(materialClass, name); }
    kit::FbxObject* Texture(const char* name) { return Make(textureClass, name); }

    kit::ClassRef materialClass;
    kit::ClassRef textureClass;
};

} // namespace kit_test
