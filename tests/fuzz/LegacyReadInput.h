#pragma once
// The whole read of one fuzz input by a 5.x or 6.x reader, as an import reads it: the input
// written as a file into the target's scratch folder, read options and take list first, then the
// read into a fresh scene. A read that fails must say why in the status.

#include "FuzzInput.h"
#include "ScratchInputFile.h"

#include "fileio/FbxIOSettings.h"
#include "fileio/FbxImporter.h"
#include "foundation/KitStatus.h"
#include "objects/FbxObjectManager.h"
#include "scene/FbxScene.h"

#include <cstddef>
#include <cstdint>
#include <string>

template <class Reader>
void ReadLegacyInput(ScratchInputFile& scratch, const uint8_t* data, size_t size)
{
    const std::string path = scratch.Write(data, size);

    kit::FbxObjectManager* manager = kit::FbxObjectManager::MakeManager();
    kit::FbxImporter* importer = kit::FbxImporter::MakeInstance(manager, "");
    importer->AttachIOSettings(kit::FbxIOSettings::MakeInManager(manager, "IOSRoot"), false);
    kit::FbxScene* scene = kit::FbxScene::MakeInManager(manager, "scene");
    {
        kit::KitStatus status;
        Reader reader(manager, importer, 0, &status);
        if (reader.OpenPath(path.c_str()))
        {
            reader.LoadReadOptions(true);
            if (!reader.ReadInto(scene))
                FUZZ_CHECK(status.Code() != kit::KitStatus::Success);
        }
    }
    manager->DisposeManager();
}
