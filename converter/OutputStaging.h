#pragma once
// Replaces a run's output only once all of it is written. The new scene file and resource
// directory are made in a hidden staging folder beside the old ones (in the scene directory,
// so that renaming them into place is atomic); Commit then puts them in place and removes the
// old resource directory. A run that ends before, or whose Commit fails, leaves the old scene
// and resource directory as they were, and its staging folder and the directories it made
// are removed again.

#include "converter/FbxImporterException.h"
#include "converter/RunDirectories.h"
#include "engine/Context.h"

class OutputStaging
{
public:
    // Chooses the staging folder's name (random, so that runs never share one); nothing on
    // disk is touched yet.
    OutputStaging(Urho3D::Context* context, const RunDirectories& directories,
                  const Urho3D::String& sceneFile);
    ~OutputStaging();
    OutputStaging(const OutputStaging&) = delete;
    OutputStaging& operator=(const OutputStaging&) = delete;

    // Stands in for the scene directory while the run writes: the resources are written
    // below it under their names relative to the scene directory.
    const Urho3D::String& SaveDirectory() const { return saveDirectory_; }
    // Where the scene is written before Commit moves it to the scene file.
    const Urho3D::String& StagedSceneFile() const { return stagedSceneFile_; }

    // Makes the missing directories up to the resource directory's parent, the staging
    // folder, and in it the new, empty resource directory. Throws FbxImporterException
    // "Failed create resource directory <resource>: <reason>".
    void Begin();
    // Checks that the output's names are still a file and a folder (CheckOutputKinds), then
    // renames the old resource directory (whatever is at its name) into the staging folder,
    // the new one into its place and, when withSceneFile, the staged scene over the scene
    // file; then removes the staging folder with the old resource directory in it. A rename
    // that fails undoes those before it and throws FbxImporterException "Failed create
    // resource directory <resource>: <reason>", or "Failed to open file <scene file>: <reason>"
    // for the scene.
    void Commit(bool withSceneFile);

private:
    // "Failed create resource directory <resource>: <reason>", the resource directory named
    // as the user named the output.
    FbxImporterException ResourceFailure(int error) const;

    Urho3D::SharedPtr<Urho3D::Context> context_;
    RunDirectories directories_;
    Urho3D::String sceneFile_;
    Urho3D::String resource_;
    Urho3D::String shownResource_;
    Urho3D::String staging_;
    Urho3D::String saveDirectory_;
    // The new resource directory below the save directory.
    Urho3D::String newResource_;
    // Where the old resource directory waits while the new one is moved in.
    Urho3D::String oldResource_;
    Urho3D::String stagedSceneFile_;
    // Made by Begin, deepest first.
    Urho3D::StringVector madeDirectories_;
    bool stagingMade_ = false;
    bool committed_ = false;
};
