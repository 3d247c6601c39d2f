// The whole 7.x read over any bytes: the input is written as a file into a scratch folder and
// read by the 7.x reader into a scene, as an import reads it (embedded media extracted beside
// the file, the seeds' password given, every object reader, connections, takes and the passes
// after them). Nothing may crash, read out of bounds, hang or allocate without bound, and a
// read that fails must say why in the status.

#include "FuzzInput.h"
#include "ScratchInputFile.h"

#include "fileio/FbxIOSettings.h"
#include "fileio/FbxImporter.h"
#include "foundation/KitStatus.h"
#include "objects/FbxObjectManager.h"
#include "readers/fbx7/Fbx7Reader.h"
#include "scene/FbxScene.h"

#include <string>

using namespace kit;

namespace
{

// The password of the protected seed, so that mutations of it get read past the lock.
const char kSeedPassword[] = "s3cret!";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ScratchInputFile scratch("fbx7fuzz");
    const std::string path = scratch.Write(data, size);

    FbxObjectManager* manager = FbxObjectManager::MakeManager();
    FbxImporter* importer = FbxImporter::MakeInstance(manager, "");
    importer->AttachIOSettings(FbxIOSettings::MakeInManager(manager, "IOSRoot"), false);
    importer->IOSettingsOf()->WriteText("Import|AdvOptGrp|FileFormat|Fbx|Password", kSeedPassword);
    FbxScene* scene = FbxScene::MakeInManager(manager, "scene");
    {
        KitStatus status;
        Fbx7Reader reader(manager, importer, 0, &status);
        if (reader.OpenPath(path.c_str()) && !reader.ReadInto(scene))
            FUZZ_CHECK(status.Code() != KitStatus::Success);
    }
    manager->DisposeManager();
    return 0;
}
