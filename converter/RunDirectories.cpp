#include "converter/RunDirectories.h"

#include "converter/FbxImporterException.h"

#include <cerrno>
#include <sys/stat.h>

using namespace Urho3D;

String JoinPath(const String& directory, const String& name)
{
    if (!directory.empty() && directory.back() == '/')
        return directory + name;
    return directory + "/" + name;
}

bool MakeDirectoriesBelow(const String& base, const String& relative)
{
    // The base first (slash 0 stands for it), then each directory of the relative path.
    for (std::size_t slash = 0;; slash = relative.find('/', slash + 1))
    {
        const String directory = slash == 0 ? base : JoinPath(base, relative.substr(0, slash));
        struct stat info;
        if (mkdir(directory.c_str(), 0777) != 0 &&
            (errno != EEXIST || stat(directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)))
        {
            if (errno == EEXIST)
                errno = ENOTDIR;
            return false;
        }
        if (slash == String::npos)
            return true;
    }
}

RunDirectories ResolveRunDirectories(const ConversionOptions& options)
{
    // The scene is written to the output name as it stands, so everything is taken from that
    // text alone: only "/" separates, and blanks and "\" are part of the names.
    const String& output = options.outputName;
    const std::size_t slash = output.rfind('/');
    const String fileName = slash == String::npos ? output : output.substr(slash + 1);
    if (fileName.empty() || fileName == "." || fileName == "..")
        throw FbxImporterException("Output name must be a file name: '" + output + "'");

    RunDirectories directories;
    directories.shownScene = output.substr(0, slash == String::npos ? 0 : slash + 1);
    directories.scene = slash == String::npos ? String(".") : output.substr(0, slash);
    while (directories.scene.size() > 1 && directories.scene.back() == '/')
        directories.scene.pop_back();
    // The root keeps its "/": without it, resources of "/x.xml" would land in the working
    // directory instead of beside the scene.
    if (directories.scene.empty())
        directories.scene = "/";

    if (options.resourceDirectory.empty())
        directories.resource =
            JoinPath(directories.scene, fileName.substr(0, fileName.rfind('.')) + "_Data");
    else
    {
        directories.resource = options.resourceDirectory;
        while (directories.resource.size() > 1 && directories.resource.back() == '/')
            directories.resource.pop_back();
    }

    const String prefix = JoinPath(directories.scene, "");
    if (directories.resource.size() <= prefix.size() ||
        directories.resource.compare(0, prefix.size(), prefix) != 0)
        throw FbxImporterException(
            "Resource directory should be subdirectory of the scene directory.");
    directories.relativeResource = directories.resource.substr(prefix.size());
    return directories;
}
