#pragma once
// A manager for one test, for the material, texture and video classes.

#include "geometry/FbxFileTexture.h"
#include "geometry/FbxLayeredTexture.h"
#include "geometry/FbxSurfacePhong.h"
#include "geometry/FbxVideo.h"
#include "objects/ClassRegistry.h"
#include "objects/FbxObjectManager.h"

#include <gtest/gtest.h>

class MaterialTest : public ::testing::Test
{
protected:
    void SetUp() override { manager = kit::FbxObjectManager::MakeManager(); }
    void TearDown() override
    {
        if (manager)
            manager->DisposeManager();
    }

    // The registered class of that name, or a run-time class of it below FbxObject, for
    // classes of other layers.
    kit::ClassRef ClassNamed(const char* name)
    {
        kit::ClassRef found = manager->FindClassByName(name);
        if (!found.IsNull())
            return found;
        return manager->RegisterRuntimeClass(name, kit::FbxObject::ClassId,
                                             kit::ClassInfo::Allocator(kit::FbxObject::ClassId),
                                             nullptr, nullptr);
    }

    kit::FbxObjectManager* manager = nullptr;
};
