/*
 * Gives each test its own object manager: SetUp makes it and stops the test if none comes back,
 * and TearDown disposes of it only when one was made.
 */
#pragma once
// A manager for one test of the file layer.

#include "fileio/FbxIOBase.h"
#include "fileio/FbxIOSettings.h"
#include "fileio/FbxImporter.h"
#include "objects/FbxObjectManager.h"

#include <gtest/gtest.h>

class FileIoManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        manager = kit::FbxObjectManager::MakeManager();
        ASSERT_NE(manager, nullptr);
    }
    void TearDown() override
    {
        if (manager)
            manager->DisposeManager();
    }

    kit::FbxObjectManager* manager = nullptr;
};
