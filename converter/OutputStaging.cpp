#include "converter/OutputStaging.h"

#include "converter/FbxImporterException.h"
#include "converter/OutputChecks.h"
#include "converter/ResourceNames.h"
#include "converter/SystemReason.h"
#include "engine/ProcessUtils.h"
#include "foundation/FolderRemoval.h"
#include "foundation/FolderTurn.h"
#include "foundation/TestHold.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <random>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace Urho3D;
using kit::HoldHereForTest;

namespace
{

constexpr std::size_t kSuffixDigits = 16;

// The staging folder's record of a commit in progress: the new resource directory's device and
// inode, then, each ended by a zero byte, the resource directory relative to the scene directory
// and the scene file's name there ("" for none).
constexpr const char* kCommitRecord = "commit";
// A record longer than this is none of ours.
constexpr std::size_t kMaxCommitRecordBytes = 16 << 10;

// Sixteen hex digits no other run picks.
String RandomSuffix()
{
    std::random_device device;
    char text[kSuffixDigits + 1];
    std::snprintf(text, sizeof text, "%08x%08x", unsigned(device()), unsigned(device()));
    return text;
}

bool IsStagingName(const String& name, const String& prefix)
{
    return name.size() == prefix.size() + kSuffixDigits &&
           name.compare(0, prefix.size(), prefix) == 0 &&
           std::all_of(name.begin() + prefix.size(), name.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// True when something, even a dangling link, has the name.
bool Exists(const String& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

String ParentOf(const String& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == String::npos)
        return String();
    return slash == 0 ? String("/") : path.substr(0, slash);
}

// Puts each name where the other was, at once; false when either is missing or the file
// system cannot.
bool Exchange(const String& a, const String& b)
{
    return renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0;
}

bool Rename(const String& from, const String& to)
{
    return rename(from.c_str(), to.c_str()) == 0;
}

// Every run of the process and the stop on a signal take turns here: a staging folder is
// made, committed and removed under it, and the stop never lets go of it.
std::mutex& StagingMutex()
{
    static std::mutex mutex;
    return mutex;
}

// The runs of the process with a staging folder on disk.
std::vector<OutputStaging*>& ActiveRuns()
{
    static std::vector<OutputStaging*> runs;
    return runs;
}

// The turn of the runs to the outputs of one scene directory, held while this lives. A run that
// has to wait says so once, and waits as long as the other holds the turn: it never takes long
// but where that run was stopped. Where the directory cannot be opened, runs go without.
class OutputTurn
{
public:
    explicit OutputTurn(const String& directory)
    {
        const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return;
        turn_.Take(fd, std::chrono::milliseconds(-1),
                   [&]
                   {
                       PrintLine("Waiting for another run writing in " + directory);
                       // Seen now, even where the output goes to a file.
                       std::fflush(stdout);
                   });
        close(fd);
    }

private:
    kit::FolderTurn turn_;
};

// Whether the open folder holds only what a staging folder holds: anything else is not ours
// to remove.
bool HoldsOnlyStagedOutput(int folder)
{
    const int listFd = fcntl(folder, F_DUPFD_CLOEXEC, 0);
    DIR* dir = listFd >= 0 ? fdopendir(listFd) : nullptr;
    if (!dir)
    {
        if (listFd >= 0)
            close(listFd);
        return false;
    }
    bool ours = true;
    while (const dirent* entry = readdir(dir))
    {
        const String name = entry->d_name;
        ours &= name == "." || name == ".." || name == "new" || name == "old" || name == "scene" ||
                name == kCommitRecord;
    }
    closedir(dir);
    return ours;
}

// Whether the directory holds an entry named like a staging folder of the prefix.
bool HasStagingFolders(const String& directory, const String& prefix)
{
    DIR* dir = opendir(directory.c_str());
    if (!dir)
        return false;
    bool found = false;
    while (const dirent* entry = readdir(dir))
        found |= IsStagingName(entry->d_name, prefix);
    closedir(dir);
    return found;
}

// A name below the scene directory that a commit record may carry: relative, with no empty,
// "." or ".." component.
bool IsPlainRelativePath(const String& path)
{
    if (path.empty())
        return false;
    for (std::size_t start = 0;;)
    {
        const std::size_t slash = path.find('/', start);
        const String part =
            path.substr(start, slash == String::npos ? String::npos : slash - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        if (slash == String::npos)
            return true;
        start = slash + 1;
    }
}

struct CommitRecord
{
    dev_t device = 0;
    ino_t inode = 0;
    String relativeResource;
    String sceneName;
};

String EncodeCommitRecord(const CommitRecord& record)
{
    String text = std::to_string(record.device) + " " + std::to_string(record.inode);
    text += '\0';
    text += record.relativeResource;
    text += '\0';
    text += record.sceneName;
    text += '\0';
    return text;
}

// False for a record that is not one a run wrote, or that names anything outside the scene
// directory.
bool DecodeCommitRecord(const String& text, CommitRecord& record)
{
    unsigned long long device = 0;
    unsigned long long inode = 0;
    int used = 0;
    if (std::sscanf(text.c_str(), "%llu %llu%n", &device, &inode, &used) != 2 ||
        std::size_t(used) != std::strlen(text.c_str()))
        return false;
    const std::size_t resourceStart = std::size_t(used) + 1;
    const std::size_t resourceEnd = text.find('\0', resourceStart);
    if (resourceStart > text.size() || resourceEnd == String::npos)
        return false;
    const std::size_t sceneEnd = text.find('\0', resourceEnd + 1);
    if (sceneEnd == String::npos || sceneEnd + 1 != text.size())
        return false;
    record.device = dev_t(device);
    record.inode = ino_t(inode);
    record.relativeResource = text.substr(resourceStart, resourceEnd - resourceStart);
    record.sceneName = text.substr(resourceEnd + 1, sceneEnd - resourceEnd - 1);
    return IsPlainRelativePath(record.relativeResource) &&
           (record.sceneName.empty() ||
            (IsPlainRelativePath(record.sceneName) && record.sceneName.find('/') == String::npos));
}

// The whole file, when it is a regular file of at most kMaxCommitRecordBytes; errno tells why
// not otherwise (ENOENT: there is none).
bool ReadCommitRecord(const String& path, String& text)
{
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info;
    bool read = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                std::size_t(info.st_size) <= kMaxCommitRecordBytes;
    if (read)
    {
        text.resize(std::size_t(info.st_size));
        read = pread(fd, text.data(), text.size(), 0) == ssize_t(text.size());
    }
    if (!read)
        errno = EINVAL;
    close(fd);
    return read;
}

} // namespace

// A staging folder left by a run that ended without removing it, locked by this run now.
struct OutputStaging::StaleFolder
{
    String path;
    int lock;
    // Settled: nothing of the output is left in it.
    bool removable;
};

OutputStaging::OutputStaging(Context* context, const RunDirectories& directories,
                             const String& sceneFile)
    : fileSystem_(new FileSystem(context)), directories_(directories), sceneFile_(sceneFile)
{
    // Named after the resource directory, as far as the 255 bytes of a file name leave room
    // beside the two dots and the suffix.
    const String& resource = directories.resource;
    const String leaf = resource.substr(resource.rfind('/') + 1);
    stagingPrefix_ = "." + Utf8Prefix(leaf, kMaxFileNameBytes - 2 - kSuffixDigits) + ".";
    staging_ = JoinPath(directories.scene, stagingPrefix_ + RandomSuffix());
    saveDirectory_ = JoinPath(staging_, "new");
    newResource_ = JoinPath(saveDirectory_, directories.relativeResource);
    oldResource_ = JoinPath(staging_, "old");
    stagedSceneFile_ = JoinPath(staging_, "scene");
}

OutputStaging::~OutputStaging()
{
    const std::lock_guard<std::mutex> turn(StagingMutex());
    Clear(false);
}

std::vector<OutputStaging::StaleFolder> OutputStaging::TakeAndSettleStale()
{
    std::vector<StaleFolder> stale;
    DIR* dir = opendir(directories_.scene.c_str());
    if (!dir)
        return stale;
    while (const dirent* entry = readdir(dir))
    {
        const String name = entry->d_name;
        if (!IsStagingName(name, stagingPrefix_))
            continue;
        const String path = JoinPath(directories_.scene, name);
        const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        // A folder whose lock cannot be taken belongs to a live run, or to a file system that
        // cannot tell: either way it stays. Only the user's own runs' folders are settled: what
        // another user left there must not steer this run's renames.
        struct stat info;
        if (fstat(fd, &info) == 0 && info.st_uid == geteuid() &&
            flock(fd, LOCK_EX | LOCK_NB) == 0 && HoldsOnlyStagedOutput(fd))
            stale.push_back({path, fd, false});
        else
            close(fd);
    }
    closedir(dir);
    for (StaleFolder& folder : stale)
        folder.removable = SettleKilledCommit(folder.path);
    return stale;
}

bool OutputStaging::SettleKilledCommit(const String& folder)
{
    const String old = JoinPath(folder, "old");
    String text;
    if (!ReadCommitRecord(JoinPath(folder, kCommitRecord), text))
    {
        if (errno != ENOENT)
            return false;
        // No commit began: the output was never touched (but where a run of an older
        // version left its old resource directory here with none in its place).
        return !Exists(old) || Exists(directories_.resource) || Rename(old, directories_.resource);
    }
    CommitRecord record;
    if (!DecodeCommitRecord(text, record))
        return false;
    const String resource = JoinPath(directories_.scene, record.relativeResource);
    const String staged = JoinPath(JoinPath(folder, "new"), record.relativeResource);
    const String scene = JoinPath(folder, "scene");
    struct stat info;
    if (lstat(resource.c_str(), &info) != 0)
        // The old resource directory was moved aside with none in its place yet: it goes back.
        return !Exists(old) || Rename(old, resource);
    if (info.st_dev != record.device || info.st_ino != record.inode)
        // The commit never reached the output, or a later one replaced it.
        return true;
    // The new resource directory is in place: its scene follows it, which makes the output
    // wholly new; where it cannot, the old resource directory goes back, which makes it wholly
    // old.
    if (record.sceneName.empty() || !Exists(scene) ||
        Rename(scene, JoinPath(directories_.scene, record.sceneName)))
        return true;
    if (Exists(old))
        return Rename(resource, staged) && Rename(old, resource);
    return Exchange(staged, resource);
}

void OutputStaging::RemoveSettled(const std::vector<StaleFolder>& stale)
{
    for (const StaleFolder& folder : stale)
    {
        if (folder.removable)
            kit::RemoveFolderUntilGone(folder.path);
        close(folder.lock);
    }
}

void OutputStaging::SettleKilledRuns()
{
    if (!HasStagingFolders(directories_.scene, stagingPrefix_))
        return;
    std::vector<StaleFolder> stale;
    {
        const OutputTurn turn(directories_.scene);
        stale = TakeAndSettleStale();
    }
    RemoveSettled(stale);
}

void OutputStaging::Begin()
{
    HoldHereForTest("built");
    const String parent = ParentOf(directories_.resource);
    for (String missing = parent; !missing.empty() && missing != "/" && !Exists(missing);
         missing = ParentOf(missing))
        madeDirectories_.push_back(missing);
    if (!madeDirectories_.empty() && !fileSystem_->CreateDir(parent))
        throw ResourceFailure(errno);

    std::vector<StaleFolder> stale;
    int stagingError = 0;
    {
        // Looking for stale folders and making this run's are one step for the other runs:
        // none finds this one before it is locked.
        const OutputTurn turn(directories_.scene);
        stale = TakeAndSettleStale();
        const std::lock_guard<std::mutex> registration(StagingMutex());
        // Only this run's own folder will do; the run's files are nobody else's business until
        // they are in place.
        if (mkdir(staging_.c_str(), 0700) != 0)
            stagingError = errno;
        else
        {
            stagingMade_ = true;
            ActiveRuns().push_back(this);
            stagingLock_ = open(staging_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (stagingLock_ >= 0)
                flock(stagingLock_, LOCK_EX | LOCK_NB);
        }
    }
    RemoveSettled(stale);
    if (stagingError)
        throw ResourceFailure(stagingError);
    if (!MakeDirectoriesBelow(saveDirectory_, directories_.relativeResource))
        throw ResourceFailure(errno);
}

void OutputStaging::WriteCommitRecord()
{
    struct stat info;
    if (stat(newResource_.c_str(), &info) != 0)
        throw ResourceFailure(errno);
    CommitRecord record;
    record.device = info.st_dev;
    record.inode = info.st_ino;
    record.relativeResource = directories_.relativeResource;
    if (!sceneFile_.empty())
        record.sceneName = sceneFile_.substr(sceneFile_.rfind('/') + 1);
    const String text = EncodeCommitRecord(record);
    const String path = JoinPath(staging_, kCommitRecord);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        throw ResourceFailure(errno);
    const ssize_t written = write(fd, text.data(), text.size());
    int error = written == ssize_t(text.size()) ? 0 : written < 0 ? errno : ENOSPC;
    if (close(fd) != 0 && error == 0)
        error = errno;
    if (error)
    {
        unlink(path.c_str());
        throw ResourceFailure(error);
    }
}

void OutputStaging::Commit(bool withSceneFile)
{
    HoldHereForTest("staged");
    const OutputTurn turn(directories_.scene);
    HoldHereForTest("committing");
    const std::lock_guard<std::mutex> commit(StagingMutex());
    // Another run or program may have put something else at the output's names meanwhile.
    CheckOutputKinds(withSceneFile ? sceneFile_ : String(), directories_);
    // Should the run be killed from here on, the next run to the output settles the commit.
    WriteCommitRecord();
    const String& resource = directories_.resource;
    // At once where the file system can: the output's name is never without a resource
    // directory. The old one then waits at the new one's place in the staging folder.
    const bool exchanged = Exchange(newResource_, resource);
    bool movedAside = false;
    if (!exchanged)
    {
        // Nothing there (or an empty directory, which the next rename replaces) is no failure.
        movedAside = fileSystem_->Rename(resource, oldResource_);
        if (!fileSystem_->Rename(newResource_, resource))
        {
            const int error = errno;
            if (movedAside)
                holdsOldOutput_ = !fileSystem_->Rename(oldResource_, resource);
            throw ResourceFailure(error);
        }
    }
    HoldHereForTest("resources-in-place");
    if (withSceneFile && !fileSystem_->Rename(stagedSceneFile_, sceneFile_))
    {
        const int error = errno;
        if (exchanged)
            holdsOldOutput_ = !Exchange(newResource_, resource);
        else
        {
            fileSystem_->Rename(resource, newResource_);
            if (movedAside)
                holdsOldOutput_ = !fileSystem_->Rename(oldResource_, resource);
        }
        throw FbxImporterException(WithSystemReason("Failed to open file " + sceneFile_, error));
    }
    committed_ = true;
}

void OutputStaging::RemoveAllForStop()
{
    // Held until the process ends: no run gets past its next step with a staging folder.
    StagingMutex().lock();
    while (!ActiveRuns().empty())
        ActiveRuns().back()->Clear(true);
}

FbxImporterException OutputStaging::ResourceFailure(int error) const
{
    return FbxImporterException(WithSystemReason("Failed create resource directory " +
                                                     directories_.shownScene +
                                                     directories_.relativeResource,
                                                 error));
}

void OutputStaging::Clear(bool forStop)
{
    if (!committed_)
        for (const String& directory : madeDirectories_)
            rmdir(directory.c_str());
    if (!stagingMade_)
        return;
    String path = staging_;
    if (forStop && !holdsOldOutput_)
    {
        const String moved = JoinPath(directories_.scene, stagingPrefix_ + RandomSuffix());
        if (rename(staging_.c_str(), moved.c_str()) == 0)
            path = moved;
    }
    // Writer threads may still be making files in it.
    if (!holdsOldOutput_)
        kit::RemoveFolderUntilGone(path);
    if (stagingLock_ >= 0)
        close(stagingLock_);
    stagingLock_ = -1;
    stagingMade_ = false;
    auto& runs = ActiveRuns();
    runs.erase(std::remove(runs.begin(), runs.end(), this), runs.end());
}
