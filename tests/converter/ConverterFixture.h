#pragma once
// The run's shared objects for one test, set up as the driver sets them up, with the scene
// directory in a scratch folder; and FBX scenes built in memory for the walk and the models.

#include "converter/ConversionDriver.h"
#include "converter/RunGlobals.h"
#include "foundation/ScratchFolder.h"
#include "geometry/FbxMesh.h"
#include "objects/FbxObjectManager.h"
#include "scene/FbxNode.h"
#include "scene/FbxScene.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace converter_test
{

class ConverterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RunGlobals& globals = Globals();
        globals.context = new Urho3D::Context();
        globals.modelManager = new ModelManager(globals.context, folder.Path(), "scene_Data");
        globals.textureManager = new TextureManager(globals.context, folder.Path(), "scene_Data");
        globals.materialManager = new MaterialManager(globals.context, folder.Path(), "scene_Data",
                                                      globals.textureManager);
        globals.animationManager =
            new AnimationManager(globals.context, folder.Path(), "scene_Data");
        globals.kitManager = kit::FbxObjectManager::MakeManager();
        InitEngineSubsystems(ConversionOptions());
        scene = kit::FbxScene::MakeInManager(globals.kitManager, "");
    }
    void TearDown() override { ReleaseRunGlobals(); }

    ModelManager& Models() { return *Globals().modelManager; }

    kit::FbxNode* AddNode(const char* name, kit::FbxNode* parent = nullptr)
    {
        kit::FbxNode* node = kit::FbxNode::MakeInContainer(scene, name);
        (parent ? parent : scene->RootNodeOf())->AttachChild(node);
        return node;
    }

    // A mesh of the points and polygons (corner lists), as a reader builds it.
    kit::FbxMesh* MakeMesh(const std::vector<kit::Vec4d>& points,
                           std::initializer_list<std::vector<int32_t>> polygons)
    {
        kit::FbxMesh* mesh = kit::FbxMesh::MakeInContainer(scene, "mesh");
        int32_t index = 0;
        for (const kit::Vec4d& point : points)
            mesh->StoreControlPoint(point, index++);
        for (const std::vector<int32_t>& polygon : polygons)
        {
            mesh->StartPolygon(-1, -1, -1, false);
            for (int32_t corner : polygon)
                mesh->AppendPolygonCorner(corner, -1);
        }
        return mesh;
    }

    ScratchFolder folder;
    kit::FbxScene* scene = nullptr;
};

} // namespace converter_test
