#include "converter/RunDirectories.h"

#include "converter/FbxImporterException.h"
#include "engine/PathUtils.h"

using namespace Urho3D;

String JoinPath(const String& directory, const String& name)
{
    if (!directory.empty() && directory.back() == '/')
        return directory + name;
    return directory + "/" + name;
}

RunDirectories ResolveRunDirectories(const ConversionOptions& options)
{
    RunDirectories directories;
    const String parent = GetParentPath(options.outputName);
    // The root keeps its "/": without it, resources of "/x.xml" would land in the working
    // directory instead of beside the scene.
    directories.scene = parent == "/" ? parent : RemoveTrailingSlash(parent);
    if (directories.scene.empty())
        directories.scene = ".";

    directories.resource =
        !options.resourceDirectory.empty()
            ? options.resourceDirectory
            : JoinPath(directories.scene, GetFileName(options.outputName) + "_Data");

    const String prefix = JoinPath(directories.scene, "");
    if (directories.resource.compare(0, prefix.size(), prefix) != 0)
        throw FbxImporterException(
            "Resource directory should be subdirectory of the scene directory.");
    directories.relativeResource = directories.resource.substr(prefix.size());
    return directories;
}
