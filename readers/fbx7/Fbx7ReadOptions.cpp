// What a file tells about itself before the read: the object statistics of its definitions and
// the facts the read options take from it.
#include "readers/fbx7/Fbx7ReaderImpl.h"

#include "fileio/FieldFile.h"
#include "fileio/FileContentOptions.h"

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
    WriteFileContentOptions(file, *settings_);
    file.RewindScope();
}

} // namespace kit
