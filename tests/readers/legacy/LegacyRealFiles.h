// What the 5.x and 6.x real-file tests share: a listed fixture imported from a copy in a scratch
// folder (embedded media never land beside the fixtures), and the checks of the listed counts
// that both reads make as listed.
#pragma once

#include "foundation/ScratchFolder.h"
#include "support/FixtureListing.h"

#include "fileio/FbxIOSettings.h"
#include "fileio/FbxImporter.h"
#include "geometry/FbxBlendShape.h"
#include "geometry/FbxFileTexture.h"
#include "geometry/FbxMesh.h"
#include "geometry/FbxSkin.h"
#include "geometry/FbxSurfaceMaterial.h"
#include "objects/FbxObjectManager.h"
#include "scene/FbxLight.h"
#include "scene/FbxScene.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace kit_test
{

// The fixture's copy with a manager, an importer with settings and an empty scene; the manager
// goes with it.
struct ImportedCopy
{
    explicit ImportedCopy(const std::string& name)
        : path(folder / name), manager(kit::FbxObjectManager::MakeManager()),
          importer(kit::FbxImporter::MakeInstance(manager, "")),
          scene(kit::FbxScene::MakeInManager(manager, "scene"))
    {
        std::filesystem::copy_file(std::string(KESTROVA_FIXTURES) + "/" + name, path);
        importer->AttachIOSettings(kit::FbxIOSettings::MakeInManager(manager, "IOSRoot"), false);
    }
    ~ImportedCopy() { manager->DisposeManager(); }
    ImportedCopy(const ImportedCopy&) = delete;
    ImportedCopy& operator=(const ImportedCopy&) = delete;

    ScratchFolder folder;
    std::string path;
    kit::FbxObjectManager* manager;
    kit::FbxImporter* importer;
    kit::FbxScene* scene;
};

template <class T> int MembersOf(kit::FbxScene& scene)
{
    kit::KitArray<T*> members;
    scene.CollectMembers(members);
    return members.Count();
}

// Meshes, materials, lights, skins, blend shapes, textures, vertices and triangles as listed.
inline void ExpectListedMeshContent(kit::FbxScene& scene, const ListedRow& row)
{
    EXPECT_EQ(MembersOf<kit::FbxMesh>(scene), ListedNumber(row, "meshes"));
    EXPECT_EQ(MembersOf<kit::FbxSurfaceMaterial>(scene), ListedNumber(row, "materials"));
    EXPECT_EQ(MembersOf<kit::FbxLight>(scene), ListedNumber(row, "lights"));
    EXPECT_EQ(MembersOf<kit::FbxSkin>(scene), ListedNumber(row, "skins"));
    EXPECT_EQ(MembersOf<kit::FbxBlendShape>(scene), ListedNumber(row, "blend_shapes"));
    EXPECT_EQ(MembersOf<kit::FbxFileTexture>(scene), ListedNumber(row, "textures"));
    // The listing counts triangles as a triangulation gives them: corners - 2 x polygons.
    kit::KitArray<kit::FbxMesh*> meshes;
    scene.CollectMembers(meshes);
    int vertices = 0, triangles = 0;
    for (kit::FbxMesh* mesh : meshes)
    {
        vertices += mesh->ControlPointCount();
        triangles += mesh->CornerCount() - 2 * mesh->PolygonCount();
    }
    EXPECT_EQ(vertices, ListedNumber(row, "vertices"));
    EXPECT_EQ(triangles, ListedNumber(row, "triangles"));
}

} // namespace kit_test
