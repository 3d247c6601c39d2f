// The whole 6.x read over any bytes: the input is written as a file into a scratch folder and
// read by the 6.x reader into a scene, as an import reads it (read options and take list first,
// embedded media extracted beside the file, objects, connections, takes and the passes after
// them). Nothing may crash, read out of bounds, hang or allocate without bound, and a read that
// fails must say why in the status.

#include "FuzzInput.h"
#include "ScratchInputFile.h"

#include "fileio/FbxIOSettings.h"
#include "fileio/FbxImporter.h"
#include "foundation/KitStatus.h"
#include "objects/FbxObjectManager.h"
#include "readers/legacy/Fbx6Reader.h"
#include "scene/FbxScene.h"

#include <string>

using namespace kit;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ScratchInputFile scratch("fbx6fuzz");
    const std::string path = scratch.Write(data, size);

    FbxObjectManager* manager = FbxObjectManager::MakeManager();
    FbxImporter* importer = FbxImporter::MakeInstance(manager, "");
    importer->AttachIOSettings(FbxIOSettings::MakeInManager(manager, "IOSRoot"), false);
    FbxScene* scene = FbxScene::MakeInManager(manager, "scene");
    {
        KitStatus status;
        Fbx6Reader reader(manager, importer, 0, &status);
        if (reader.OpenPath(path.c_str()))
        {
            reader.LoadReadOptions(true);
            if (!reader.ReadInto(scene))
                FUZZ_CHECK(status.Code() != KitStatus::Success);
        }
    }
    manager->DisposeManager();
    return 0;
}
