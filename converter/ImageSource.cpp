#include "converter/ImageSource.h"

#include "converter/SystemReason.h"
#include "engine/File.h"
#include "engine/PathUtils.h"
#include "foundation/SystemRoots.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace Urho3D;

namespace
{

constexpr const char* kImageExtensions[] = {".png", ".jpg", ".jpeg", ".tga", ".bmp", ".dds",
                                            ".psd", ".gif", ".hdr",  ".pic", ".pnm", ".ppm",
                                            ".pgm", ".ktx", ".pvr",  ".webp"};

const char kTooLarge[] = "File larger than 2 GiB";
const char kChanged[] = "File changed since the scene was built";

// The rules on a path with no link left in it.
bool IsCopyablePath(const String& resolved)
{
    // What lives in the system's pseudo-file systems is the running system's state, never an
    // asset.
    return IsImageFileName(GetFileNameAndExtension(resolved)) && !kit::LiesInSystemRoot(resolved);
}

FileIdentity IdentityOf(const struct stat& info)
{
    return {std::uint64_t(info.st_dev), std::uint64_t(info.st_ino)};
}

// Where the open file lies: the system's own record of it, whatever the path that was opened
// has turned into since. Empty when the system does not tell.
String PathOfOpenFile(int fd)
{
    char path[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = readlink(link.c_str(), path, sizeof path);
    if (length <= 0 || std::size_t(length) >= sizeof path)
        return String();
    return String(path, std::size_t(length));
}

class Descriptor
{
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

} // namespace

bool IsImageFileName(const String& name)
{
    const String extension = GetExtension(name);
    return std::any_of(std::begin(kImageExtensions), std::end(kImageExtensions),
                       [&](const char* image) { return extension == image; });
}

bool ImageSource::Find(const String& path, ImageSource& found, String& reason)
{
    reason.clear();
    // A name that leads to nothing, as most missing textures' do, is told by one call, without
    // resolving it (the working directory, each link read).
    struct stat info;
    char resolved[PATH_MAX];
    if (path.empty() || stat(path.c_str(), &info) != 0 || !realpath(path.c_str(), resolved))
        return false;
    found.resolved_ = resolved;
    // Decided before the file is opened at all: opening a device may do something.
    if (!IsCopyablePath(found.resolved_) || stat(resolved, &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    found.identity_ = IdentityOf(info);
    if (std::uint64_t(info.st_size) > kMaxImageFileBytes)
    {
        reason = kTooLarge;
        return false;
    }
    return true;
}

bool ImageSource::CopyTo(Context* context, const String& destination, String& reason) const
{
    // Non-blocking, so that a pipe swapped in cannot hang the open before the checks.
    Descriptor in(
        open(resolved_.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    if (in.Get() < 0)
    {
        // A link where the file was found is another file.
        reason = errno == ELOOP ? String(kChanged) : SystemErrorText(errno);
        return false;
    }
    // The checks are made on the open file, which the copy then reads: nothing swapped in
    // between gets through.
    struct stat info;
    if (fstat(in.Get(), &info) != 0)
    {
        reason = SystemErrorText(errno);
        return false;
    }
    const String openPath = PathOfOpenFile(in.Get());
    if (!S_ISREG(info.st_mode) || !(IdentityOf(info) == identity_) ||
        !IsCopyablePath(openPath.empty() ? resolved_ : openPath))
    {
        reason = kChanged;
        return false;
    }
    if (std::uint64_t(info.st_size) > kMaxImageFileBytes)
    {
        reason = kTooLarge;
        return false;
    }

    File out(context, destination, FILE_WRITE);
    if (!out.IsOpen())
    {
        reason = SystemErrorText(out.GetError());
        return false;
    }
    // No more than the size the file had when opened, and all of it: a file that grows or
    // shrinks meanwhile is no faithful copy.
    const std::uint64_t size = std::uint64_t(info.st_size);
    std::uint64_t copied = 0;
    char buffer[65536];
    for (;;)
    {
        const ssize_t count = read(in.Get(), buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
        {
            reason = SystemErrorText(errno);
            return false;
        }
        if (count == 0)
            break;
        copied += std::uint64_t(count);
        if (copied > size)
            break;
        if (out.Write(buffer, std::size_t(count)) != std::size_t(count))
        {
            reason = SystemErrorText(out.GetError());
            return false;
        }
    }
    if (copied != size)
    {
        reason = "File changed while it was copied";
        return false;
    }
    if (!out.Close())
    {
        reason = SystemErrorText(out.GetError());
        return false;
    }
    return true;
}
