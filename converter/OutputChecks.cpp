#include "converter/OutputChecks.h"

#include "converter/FbxImporterException.h"
#include "engine/SafeText.h"
#include "foundation/SystemRoots.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>

using namespace Urho3D;

namespace
{

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the directory (by identity) is one of the folders the file lies in, links resolved.
bool LiesIn(const String& file, const struct stat& directory)
{
    char resolved[PATH_MAX];
    if (!realpath(file.c_str(), resolved))
        return false;
    String path = resolved;
    for (std::size_t slash = path.rfind('/'); slash != String::npos && slash > 0;
         slash = path.rfind('/'))
    {
        path.resize(slash);
        struct stat info;
        if (stat(path.c_str(), &info) == 0 && SameFile(info, directory))
            return true;
    }
    return false;
}

} // namespace

void CheckOutputSparesInputs(const ConversionOptions& options, const RunDirectories& directories)
{
    // Written to a stream, the scene replaces no file.
    const String sceneFile = options.outputStream ? String() : options.outputName;
    struct stat sceneEntry;
    struct stat sceneTarget;
    const bool sceneExists = !sceneFile.empty() && lstat(sceneFile.c_str(), &sceneEntry) == 0;
    const bool sceneLeads = sceneExists && stat(options.outputName.c_str(), &sceneTarget) == 0;
    // Only a real folder goes with its contents; a link in its place goes alone.
    struct stat resource;
    const bool resourceGoes =
        lstat(directories.resource.c_str(), &resource) == 0 && S_ISDIR(resource.st_mode);
    const struct
    {
        const String& name;
        const char* what;
        const char* What;
    } inputs[] = {{options.inputName, "input", "Input"},
                  {options.settingsName, "settings", "Settings"}};
    for (const auto& input : inputs)
    {
        struct stat info;
        if (input.name.empty() || stat(input.name.c_str(), &info) != 0)
            continue;
        if ((sceneExists && SameFile(info, sceneEntry)) ||
            (sceneLeads && SameFile(info, sceneTarget)))
            throw FbxImporterException(String("Output file is the ") + input.what + " file: '" +
                                       options.outputName + "'");
        if (resourceGoes && LiesIn(input.name, resource))
            throw FbxImporterException(String(input.What) +
                                       " file lies in the resource directory the output "
                                       "replaces: '" +
                                       directories.shownScene + directories.relativeResource + "'");
    }
    CheckOutputKinds(sceneFile, directories);
}

void CheckOutputKinds(const String& sceneFile, const RunDirectories& directories)
{
    const String shownResource = directories.shownScene + directories.relativeResource;
    // The system's state, never a user's file: /dev/stdout, or a link to /proc/self/fd/1, is
    // refused even where it leads to a regular file (the standard output redirected to one).
    const auto refuseSystemRoot = [](const String& name, const String& failure)
    {
        const std::string_view root = kit::SystemRootOnTheWay(name);
        if (!root.empty())
            throw FbxImporterException(failure + ": Leads into system folder " + String(root));
    };
    struct stat info;
    if (!sceneFile.empty())
    {
        refuseSystemRoot(sceneFile, "Failed to open file " + sceneFile);
        // A link is judged by what it leads to (a pipe, say); one that leads nowhere is
        // replaced as a file is.
        if (lstat(sceneFile.c_str(), &info) == 0 &&
            (!S_ISLNK(info.st_mode) || stat(sceneFile.c_str(), &info) == 0) &&
            !S_ISREG(info.st_mode))
            throw FbxImporterException(
                "Failed to open file " + sceneFile + ": " +
                (S_ISDIR(info.st_mode) ? "Is a directory" : "Not a regular file"));
    }
    refuseSystemRoot(directories.resource, "Failed create resource directory " + shownResource);
    if (lstat(directories.resource.c_str(), &info) == 0 && !S_ISDIR(info.st_mode) &&
        !S_ISLNK(info.st_mode))
        throw FbxImporterException("Failed create resource directory " + shownResource +
                                   ": Not a directory");
}

void CheckOutputNameCarried(const ConversionOptions& options, const RunDirectories& directories)
{
    if (XmlSafeText(directories.relativeResource) != directories.relativeResource)
        throw FbxImporterException("Output name holds characters XML cannot carry: '" +
                                   options.outputName + "'");
}
