/*
 * Wraps one folder descriptor opened with O_DIRECTORY and O_NOFOLLOW. Open turns a kit path into a
 * system path once. OpenSubfolder and KindOf then work relative to that descriptor through *at
 * calls, so renaming the path later does not redirect them. Moves hand the descriptor over and
 * leave -1 behind.
 */
#include "foundation/FolderHandle.h"

#include "foundation/KitPath.h"

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace kit
{

namespace
{
// O_NOFOLLOW refuses a link in the last component and O_DIRECTORY refuses anything that is no
// folder; O_CLOEXEC keeps the descriptor out of programs this process runs.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
} // namespace

FolderHandle::FolderHandle(FolderHandle&& other) noexcept : descriptor_(other.descriptor_)
{
    // -1 keeps the moved-from handle's destructor from closing the descriptor this handle now
    // owns.
    other.descriptor_ = -1;
}

FolderHandle& FolderHandle::operator=(FolderHandle&& other) noexcept
{
    // Without this check a self-move would close the descriptor and then keep its closed number.
    if (this != &other)
    {
        Close();
        descriptor_ = other.descriptor_;
        other.descriptor_ = -1;
    }
    return *this;
}

FolderHandle::~FolderHandle()
{
    Close();
}

bool FolderHandle::Open(const char* path)
{
    Close();
    std::string system;
    if (!KitPath::SystemPath(path, system))
        return false;
    // A trailing separator would have a link in the last place followed after all.
    while (system.size() > 1 && system.back() == '/')
        system.pop_back();
    descriptor_ = ::open(system.c_str(), kFolderFlags);
    return descriptor_ >= 0;
}

void FolderHandle::Close()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
    descriptor_ = -1;
}

bool FolderHandle::OpenSubfolder(const char* name, FolderHandle& subfolder) const
{
    subfolder.Close();
    if (descriptor_ < 0)
        return false;
    // Made when missing; whatever stood there already is taken only when it is a folder.
    ::mkdirat(descriptor_, name, 0777);
    // The result of mkdirat is ignored: a file or link already standing there is refused here by
    // the same flags, so the open fails.
    subfolder.descriptor_ = ::openat(descriptor_, name, kFolderFlags);
    return subfolder.IsOpen();
}

FolderHandle::EntryKind FolderHandle::KindOf(const char* name) const
{
    struct stat status;
    // AT_SYMLINK_NOFOLLOW reports the link itself, so a link to a regular file comes back as Link,
    // not File.
    if (descriptor_ < 0 || ::fstatat(descriptor_, name, &status, AT_SYMLINK_NOFOLLOW) != 0)
        return EntryKind::Missing;
    if (S_ISLNK(status.st_mode))
        return EntryKind::Link;
    return S_ISREG(status.st_mode) ? EntryKind::File : EntryKind::Other;
}

} // namespace kit
