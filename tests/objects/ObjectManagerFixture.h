#pragma once
// A manager for one test, and classes made at run time (as readers make them for object types
// no registered class handles) that share the plain object's allocator.

#include "objects/ClassRegistry.h"
#include "objects/FbxObject.h"
#include "objects/FbxObjectManager.h"

#include <gtest/gtest.h>

class ObjectManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { manager = kit::FbxObjectManager::MakeManager(); }
    void TearDown() override
    {
        if (manager)
            manager->DisposeManager();
    }

    // The registered class of that name, or a run-time class of it below parent, made by the
    // parent's allocator.
    kit::ClassRef ClassNamed(const char* name, kit::ClassRef parent)
    {
        kit::ClassRef found = manager->FindClassByName(name);
        if (!found.IsNull())
            return found;
        return manager->RegisterRuntimeClass(name, parent, kit::ClassInfo::Allocator(parent),
                                             nullptr, nullptr);
    }

    kit::FbxObject* Make(kit::ClassRef classRef, const char* name,
                         kit::FbxObject* container = nullptr)
    {
        return manager->CreateObject(classRef, name, container);
    }

    kit::FbxObjectManager* manager = nullptr;
};
