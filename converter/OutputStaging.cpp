#include "converter/OutputStaging.h"

#include "converter/FbxImporterException.h"
#include "converter/OutputChecks.h"
#include "converter/ResourceNames.h"
#include "converter/SystemReason.h"
#include "engine/FileSystem.h"

#include <cerrno>
#include <cstdio>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

using namespace Urho3D;

namespace
{

// Sixteen hex digits no other run picks.
String RandomSuffix()
{
    std::random_device device;
    char text[17];
    std::snprintf(text, sizeof text, "%08x%08x", unsigned(device()), unsigned(device()));
    return text;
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

} // namespace

OutputStaging::OutputStaging(Context* context, const RunDirectories& directories,
                             const String& sceneFile)
    : context_(context), directories_(directories), sceneFile_(sceneFile), resource_(directories.resource),
      shownResource_(directories.shownScene + directories.relativeResource)
{
    // Named after the resource directory, as far as the 255 bytes of a file name leave room
    // beside the two dots and the suffix.
    const String leaf = resource_.substr(resource_.rfind('/') + 1);
    const String suffix = RandomSuffix();
    staging_ =
        JoinPath(directories.scene,
                 "." + Utf8Prefix(leaf, kMaxFileNameBytes - 2 - suffix.size()) + "." + suffix);
    saveDirectory_ = JoinPath(staging_, "new");
    newResource_ = JoinPath(saveDirectory_, directories.relativeResource);
    oldResource_ = JoinPath(staging_, "old");
    stagedSceneFile_ = JoinPath(staging_, "scene");
}

OutputStaging::~OutputStaging()
{
    if (committed_)
        return;
    // Should undoing a commit have failed, the old resource directory still waits in the
    // staging folder: then both stay.
    if (stagingMade_ && !Exists(oldResource_))
        FileSystem(context_).RemoveDir(staging_, true);
    for (const String& directory : madeDirectories_)
        rmdir(directory.c_str());
}

void OutputStaging::Begin()
{
    const String parent = ParentOf(resource_);
    for (String missing = parent; !missing.empty() && missing != "/" && !Exists(missing);
         missing = ParentOf(missing))
        madeDirectories_.push_back(missing);
    FileSystem fileSystem(context_);
    if (!madeDirectories_.empty() && !fileSystem.CreateDir(parent))
        throw ResourceFailure(errno);
    // Only this run's own folder will do; the run's files are nobody else's business until
    // they are in place.
    stagingMade_ = mkdir(staging_.c_str(), 0700) == 0;
    if (!stagingMade_ || !fileSystem.CreateDir(newResource_))
        throw ResourceFailure(errno);
}

void OutputStaging::Commit(bool withSceneFile)
{
    // Something else may have come to the output's names since the run began.
    CheckOutputKinds(withSceneFile ? sceneFile_ : String(), directories_);
    FileSystem fileSystem(context_);
    // Nothing there (or an empty directory, which the next rename replaces) is no failure.
    const bool movedAside = fileSystem.Rename(resource_, oldResource_);
    if (!fileSystem.Rename(newResource_, resource_))
    {
        const int error = errno;
        if (movedAside)
            fileSystem.Rename(oldResource_, resource_);
        throw ResourceFailure(error);
    }
    if (withSceneFile && !fileSystem.Rename(stagedSceneFile_, sceneFile_))
    {
        const int error = errno;
        fileSystem.Rename(resource_, newResource_);
        if (movedAside)
            fileSystem.Rename(oldResource_, resource_);
        throw FbxImporterException(WithSystemReason("Failed to open file " + sceneFile_, error));
    }
    committed_ = true;
    // The output is in place: what cannot be removed of the old resource directory stays
    // hidden in the staging folder.
    fileSystem.RemoveDir(staging_, true);
}

FbxImporterException OutputStaging::ResourceFailure(int error) const
{
    return FbxImporterException(
        WithSystemReason("Failed create resource directory " + shownResource_, error));
}
