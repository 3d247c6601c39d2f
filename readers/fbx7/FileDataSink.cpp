#include "readers/fbx7/FileDataSink.h"

#include "foundation/KitPath.h"

namespace kit
{

namespace
{
constexpr int kWriteMode = 3;
}

bool FileDataSink::Begin(int64_t)
{
    if (open_)
        file_.CloseFile();
    open_ = KitPath::MakeFolders(KitPath::FolderPart(path_.ConstChars()).ConstChars()) &&
            file_.OpenPath(path_.ConstChars(), kWriteMode, true);
    return open_;
}

bool FileDataSink::Write(const uint8_t* bytes, int64_t length)
{
    return open_ && length >= 0 && file_.WriteBytes(bytes, uint64_t(length)) == uint64_t(length);
}

} // namespace kit
