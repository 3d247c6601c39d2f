#pragma once
// The folder below the scene directory that a manager writes its files into, made when missing
// and held open while the manager writes: each file is then made by its own name in that
// folder, without the system looking up every directory of its whole path again (a run makes
// tens of thousands of them). Where the folder cannot be opened, files are made by their whole
// paths, which then fail with the system's reason. The folder closes with it.

#include "engine/Containers.h"
#include "engine/File.h"

class ResourceFolder
{
public:
    // Makes the scene directory's missing subdirectories down to `subdirectory` (a resource
    // name's directory part) and opens that.
    ResourceFolder(const Urho3D::String& sceneDirectory, const Urho3D::String& subdirectory);
    ResourceFolder(const ResourceFolder&) = delete;
    ResourceFolder& operator=(const ResourceFolder&) = delete;
    ~ResourceFolder();

    // Opens the file of a resource name (relative to the scene directory) for writing, as
    // File::Open does.
    bool OpenForWriting(Urho3D::File& file, const Urho3D::String& resourceName) const;

private:
    Urho3D::String sceneDirectory_;
    // The subdirectory and its "/": the resource names of this folder's own files start with it.
    Urho3D::String prefix_;
    int descriptor_ = -1;
};
