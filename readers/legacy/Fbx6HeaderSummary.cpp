// What a 6.x file without a header summary tells about itself before the read: the options its
// first section's content implies, and the list of its takes.
#include "readers/legacy/Fbx6Reader.h"

#include "fileio/FbxIOSettings.h"
#include "fileio/FieldFile.h"
#include "fileio/FileContentOptions.h"
#include "foundation/KitStatus.h"

namespace kit
{

void Fbx6Reader::SetReadOptionsFromFile()
{
    FieldFile& file = *file_;
    file.RewindScope();
    if (FbxIOSettings* settings = IOSettings())
        WriteFileContentOptions(file, *settings);
    ReadTakeInfos();
    file.RewindScope();
}

bool Fbx6Reader::WriteHeaderSummary()
{
    // A corrupt level met while the options were read must still fail the read.
    if (Status()->Code() != KitStatus::InvalidFile)
        Status()->Reset();
    return false;
}

} // namespace kit
