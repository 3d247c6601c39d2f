#pragma once
// Replaces a run's output only once all of it is written. The new scene file and resource
// directory are made in a hidden staging folder beside the old ones (in the scene directory,
// so that renaming them into place is atomic); Commit then puts them in place and the old
// resource directory goes with the staging folder. A run that ends before, or whose Commit
// fails, leaves the old scene and resource directory as they were.
//
// Runs to one output may overlap. Each holds a lock on its own staging folder while it lasts,
// so that a staging folder nobody holds is known to be left by a run that was killed: the next
// run to the output removes it. One killed while it put its output in place left a record of
// its commit there, by which the next run finishes or undoes that commit, whichever keeps the
// output whole; a staging folder that may hold the only copy of an old output is never removed.
// The runs take turns (a FolderTurn on the scene directory, which no other program takes) while
// one of them makes its staging folder, settles another's, or puts its output in place; the last
// to do so wins. A run that has to wait for its turn says so. Whichever way a run ends (Ctrl-C
// included, see StopSignals), its staging folder goes, and so do the directories it made.

#include "converter/FbxImporterException.h"
#include "converter/RunDirectories.h"
#include "engine/Context.h"
#include "engine/FileSystem.h"

#include <vector>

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

    // Settles the staging folders of this output that no run holds (finishing or undoing a
    // commit cut short) and removes them. Touches nothing when there are none, so that a run
    // that fails afterwards still leaves a whole output behind.
    void SettleKilledRuns();
    // Makes the missing directories up to the resource directory's parent, settles and removes
    // the staging folders of this output that no run holds, makes this run's (held until it
    // ends) and in it the new, empty resource directory. Throws FbxImporterException "Failed
    // create resource directory <resource>: <reason>".
    void Begin();
    // In its turn among the runs to the output: checks that the output's names are still a
    // file and a folder (CheckOutputKinds), records the commit in the staging folder, puts the
    // new resource directory in place of the old one (whatever is at its name) and, when
    // withSceneFile, the staged scene over the scene file. A rename that fails undoes those before
    // it and throws FbxImporterException "Failed create resource directory <resource>: <reason>",
    // or "Failed to open file <scene file>: <reason>" for the scene.
    void Commit(bool withSceneFile);

    // For a process about to end on a signal: removes the staging folder of every run in
    // progress, and keeps every run from making, committing or removing one from then on.
    static void RemoveAllForStop();

private:
    struct StaleFolder;
    // In the output's turn: the staging folders of this output that no run holds, locked by
    // this run, each settled.
    std::vector<StaleFolder> TakeAndSettleStale();
    void RemoveSettled(const std::vector<StaleFolder>& stale);
    // Finishes or undoes the commit of a killed run whose staging folder it is; true when the
    // folder holds nothing of the output any longer and may go.
    bool SettleKilledCommit(const Urho3D::String& folder);
    // What a killed run's commit needs to be settled, in the staging folder. Throws as Begin.
    void WriteCommitRecord();

    // Removes the staging folder (but for one that holds the old output) and gives up its lock,
    // and, unless committed, the directories Begin made. On a stop the staging folder first
    // moves to a fresh name, so that threads still writing into it find it gone instead of
    // making it again.
    void Clear(bool forStop);
    // "Failed create resource directory <resource>: <reason>".
    FbxImporterException ResourceFailure(int error) const;

    Urho3D::SharedPtr<Urho3D::FileSystem> fileSystem_;
    RunDirectories directories_;
    Urho3D::String sceneFile_;
    // The staging folder's name up to its random part: "." + the resource directory's name + ".".
    Urho3D::String stagingPrefix_;
    Urho3D::String staging_;
    Urho3D::String saveDirectory_;
    // The new resource directory below the save directory; after the commit, the old one.
    Urho3D::String newResource_;
    // Where the old resource directory waits while the new one is moved in, where the file
    // system cannot exchange two names at once.
    Urho3D::String oldResource_;
    Urho3D::String stagedSceneFile_;
    // Made by Begin, deepest first.
    Urho3D::StringVector madeDirectories_;
    // The staging folder, open and locked while the run lasts; -1 before Begin and after.
    int stagingLock_ = -1;
    bool stagingMade_ = false;
    bool committed_ = false;
    // A failed commit could not put the old resource directory back: it stays in the staging
    // folder, which then stays too.
    bool holdsOldOutput_ = false;
};
