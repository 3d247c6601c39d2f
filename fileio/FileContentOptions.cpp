/*
 * Writes the FBX read options that the current level of the open section implies: whether it needs
 * a password, its "Model" and "Device" record counts, and the Template flag when a model's name
 * marks the file as a template.
 */
#include "fileio/FileContentOptions.h"

#include "fileio/FbxIOSettings.h"
#include "fileio/FieldFile.h"

#include <cstring>

namespace kit
{

void WriteFileContentOptions(FieldFile& file, FbxIOSettings& settings)
{
    settings.WriteBool("Import|AdvOptGrp|FileFormat|Fbx|Password_Enable", file.NeedsPassword());
    int models = file.RecordCountOf("Model");
    settings.WriteInt("Import|AdvOptGrp|FileFormat|Fbx|Model_Count", models);
    for (int i = 0; i < models; ++i)
    {
        if (!file.SelectRecordOf("Model", i))
            continue;
        const char* name = file.NextString();
        file.ReleaseField();
        const char* colon = std::strrchr(name, ':');
        // A name "Scene:~fbxexport~" compares "~fbxexport~" and sets Template; only true is ever
        // written here, so a file without the marker leaves Template as it was.
        if (std::strcmp(colon ? colon + 1 : name, "~fbxexport~") == 0)
        {
            settings.WriteBool("Import|AdvOptGrp|FileFormat|Fbx|Template", true);
            break;
        }
    }
    settings.WriteInt("Import|AdvOptGrp|FileFormat|Fbx|Device_Count",
                      file.RecordCountOf("Device"));
}

} // namespace kit
