#include "readers/fbx7/FileDataSink.h"

#include "foundation/KitPath.h"

#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace kit
{

FileDataSink::~FileDataSink()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

bool FileDataSink::Begin(int64_t)
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
    descriptor_ = -1;
    std::string system;
    // The media folder may sit beside the file read, where anyone could have left a link under
    // an embedded file's name: the file is opened only when the name is no link.
    if (KitPath::MakeFolders(KitPath::FolderPart(path_.ConstChars()).ConstChars()) &&
        KitPath::SystemPath(path_.ConstChars(), system))
        descriptor_ =
            ::open(system.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    return descriptor_ >= 0;
}

bool FileDataSink::Write(const uint8_t* bytes, int64_t length)
{
    if (descriptor_ < 0 || length < 0)
        return false;
    while (length > 0)
    {
        const ssize_t written = ::write(descriptor_, bytes, size_t(length));
        if (written <= 0)
            return false;
        bytes += written;
        length -= written;
    }
    return true;
}

} // namespace kit
