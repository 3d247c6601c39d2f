/*
 * Makes and opens one subdirectory of the scene directory, then writes each resource lying
 * directly in it by its bare file name, any other by its whole path.
 */
#include "converter/ResourceFolder.h"

#include "converter/RunDirectories.h"

#include <fcntl.h>
#include <unistd.h>

using namespace Urho3D;

ResourceFolder::ResourceFolder(const String& sceneDirectory, const String& subdirectory)
    : sceneDirectory_(sceneDirectory), prefix_(subdirectory + "/")
{
    // When making the directories fails, descriptor_ stays -1 and every write falls back to the
    // whole path.
    if (MakeDirectoriesBelow(sceneDirectory, subdirectory))
        descriptor_ = open(JoinPath(sceneDirectory, subdirectory).c_str(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

ResourceFolder::~ResourceFolder()
{
    if (descriptor_ >= 0)
        close(descriptor_);
}

bool ResourceFolder::OpenForWriting(File& file, const String& resourceName) const
{
    // With prefix "Models/": "Models/Box.mdl" opens "Box.mdl" in the folder; "Models/a/b.mdl" and
    // "Models/" itself take the whole path.
    const bool inFolder = descriptor_ >= 0 && resourceName.size() > prefix_.size() &&
                          resourceName.compare(0, prefix_.size(), prefix_) == 0 &&
                          resourceName.find('/', prefix_.size()) == String::npos;
    if (inFolder)
        return file.OpenInDirectory(descriptor_, resourceName.substr(prefix_.size()), FILE_WRITE);
    return file.Open(JoinPath(sceneDirectory_, resourceName), FILE_WRITE);
}
