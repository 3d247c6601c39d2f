#include "converter/OutputStaging.h"

#include "converter/FbxImporterException.h"
#include "converter/OutputChecks.h"
#include "converter/ResourceNames.h"
#include "converter/SystemReason.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace Urho3D;

namespace
{

constexpr std::size_t kSuffixDigits = 16;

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

// Runs to the outputs of one scene directory take turns while this is held: a lock on the
// directory itself, which leaves nothing behind. Where the file system has no such locks, runs
// go without.
class OutputTurn
{
public:
    explicit OutputTurn(const String& directory)
        : fd_(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        while (fd_ >= 0 && flock(fd_, LOCK_EX) != 0 && errno == EINTR)
        {
        }
    }
    ~OutputTurn()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    OutputTurn(const OutputTurn&) = delete;
    OutputTurn& operator=(const OutputTurn&) = delete;

private:
    int fd_;
};

// A staging folder left by a run that ended without removing it, locked by this run now.
struct StaleFolder
{
    String path;
    int lock;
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
        ours &= name == "." || name == ".." || name == "new" || name == "old" || name == "scene";
    }
    closedir(dir);
    return ours;
}

// The staging folders in the directory with the prefix that no run holds, each locked now.
std::vector<StaleFolder> TakeStaleFolders(const String& directory, const String& prefix)
{
    std::vector<StaleFolder> stale;
    DIR* dir = opendir(directory.c_str());
    if (!dir)
        return stale;
    while (const dirent* entry = readdir(dir))
    {
        const String name = entry->d_name;
        if (!IsStagingName(name, prefix))
            continue;
        const String path = JoinPath(directory, name);
        const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        // A folder whose lock cannot be taken belongs to a live run, or to a file system
        // that cannot tell: either way it stays.
        if (flock(fd, LOCK_EX | LOCK_NB) == 0 && HoldsOnlyStagedOutput(fd))
            stale.push_back({path, fd});
        else
            close(fd);
    }
    closedir(dir);
    return stale;
}

// Test builds can hold the program at a point of its commit, when the environment's
// KESTROVA_TEST_STOP names the point ("staged": all written, before its turn; "committing": in
// its turn, before the renames). The program stops itself there, as Ctrl-Z would, and once
// continued waits for a byte on the pipe that KESTROVA_TEST_RESUME names: a test can then
// kill, interrupt or race the run at that very point, without timing.
void HoldHereForTest([[maybe_unused]] const char* point)
{
#ifdef KESTROVA_TEST_HOOKS
    const char* wanted = std::getenv("KESTROVA_TEST_STOP");
    if (!wanted || std::strcmp(wanted, point) != 0)
        return;
    const char* resume = std::getenv("KESTROVA_TEST_RESUME");
    // Opened for reading and writing, a pipe opens at once and its read waits for a byte.
    const int fifo = resume ? open(resume, O_RDWR | O_CLOEXEC) : -1;
    std::raise(SIGSTOP);
    char byte;
    if (fifo >= 0)
    {
        while (read(fifo, &byte, 1) < 0 && errno == EINTR)
        {
        }
        close(fifo);
    }
#endif
}

} // namespace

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

void OutputStaging::Begin()
{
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
        stale = TakeStaleFolders(directories_.scene, stagingPrefix_);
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
    for (const StaleFolder& folder : stale)
    {
        // A run killed while it put its output in place may have left the old resource
        // directory aside with none in its place: it goes back.
        if (!Exists(directories_.resource))
            rename(JoinPath(folder.path, "old").c_str(), directories_.resource.c_str());
        fileSystem_->RemoveDir(folder.path, true);
        close(folder.lock);
    }
    if (stagingError)
        throw ResourceFailure(stagingError);
    if (!MakeDirectoriesBelow(saveDirectory_, directories_.relativeResource))
        throw ResourceFailure(errno);
}

void OutputStaging::Commit(bool withSceneFile)
{
    HoldHereForTest("staged");
    const OutputTurn turn(directories_.scene);
    HoldHereForTest("committing");
    const std::lock_guard<std::mutex> commit(StagingMutex());
    // Another run or program may have put something else at the output's names meanwhile.
    CheckOutputKinds(withSceneFile ? sceneFile_ : String(), directories_);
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
    if (!holdsOldOutput_)
        fileSystem_->RemoveDir(path, true);
    if (stagingLock_ >= 0)
        close(stagingLock_);
    stagingLock_ = -1;
    stagingMade_ = false;
    auto& runs = ActiveRuns();
    runs.erase(std::remove(runs.begin(), runs.end(), this), runs.end());
}
