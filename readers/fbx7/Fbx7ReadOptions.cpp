// What a file tells about itself before the read: the object statistics of its definitions and
// the facts the read options take from it.
#include "readers/fbx7/Fbx7ReaderImpl.h"

#include "fileio/FbxIOSettings.h"
#include "fileio/FieldFile.h"

#include <cstring>

namespace kit
{

void Fbx7ReaderImpl::SetReadOptionsFromFile()
{
    FieldFile& file = *file_;
    file.RewindScope();
    ReadTakeInfos();
    file.RewindScope();
    if (!settings_)
        return;
    settings_->WriteBool("Import|AdvOptGrp|FileFormat|Fbx|Password_Enable", file.NeedsPassword());
    int models = file.RecordCountOf("Model");
    settings_->WriteInt("Import|AdvOptGrp|FileFormat|Fbx|Model_Count", models);
    for (int i = 0; i < models; ++i)
    {
        if (!file.SelectRecordOf("Model", i))
            continue;
        const char* name = file.NextString();
        file.ReleaseField();
        const char* colon = std::strrchr(name, ':');
        if (std::strcmp(colon ? colon + 1 : name, "~fbxexport~") == 0)
        {
            settings_->WriteBool("Import|AdvOptGrp|FileFormat|Fbx|Template", true);
            break;
        }
    }
    settings_->WriteInt("Import|AdvOptGrp|FileFormat|Fbx|Device_Count",
                        file.RecordCountOf("Device"));
    file.RewindScope();
}

} // namespace kit
