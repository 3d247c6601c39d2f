#pragma once
// Names the object animations of one run and writes them after the scene: each gets a unique
// resource name below the resource directory's "Animations", made from the name it was asked
// for, and is written there at the end of the run.

#include "converter/ResourceNames.h"
#include "converter/SamplingBudget.h"
#include "engine/Context.h"
#include "engine/ObjectAnimation.h"

class AnimationManager : public Urho3D::RefCounted
{
public:
    // Resource names start with the relative resource directory; files go below the scene
    // directory.
    AnimationManager(Urho3D::Context* context, const Urho3D::String& sceneDirectory,
                     const Urho3D::String& relativeResourceDirectory);

    // A new, empty animation named after the text (made safe as a file name and unique among
    // this run's animations), kept for SaveAll.
    Urho3D::SharedPtr<Urho3D::ObjectAnimation> CreateAnimation(const Urho3D::String& name);

    // Messages name a written file as this followed by its resource name (the scene directory
    // as the user named it, while the files are written elsewhere until the run ends); by
    // default the scene directory and "/".
    void SetShownDirectory(const Urho3D::String& prefix) { shownDirectory_ = prefix; }

    // Writes every animation, in creation order, below the scene directory; nothing (not even
    // the directory) when there is none. Throws FbxImporterException "Failed to write
    // animation <file>: <reason>" when a file cannot be written.
    void SaveAll();

    const Urho3D::Vector<Urho3D::SharedPtr<Urho3D::ObjectAnimation>>& Animations() const
    {
        return animations_;
    }
    // What the run's entries may still sample: the animations stay here until SaveAll.
    SamplingBudget& Sampling() { return sampling_; }

private:
    Urho3D::SharedPtr<Urho3D::Context> context_;
    Urho3D::String sceneDirectory_;
    Urho3D::String subdirectory_;
    Urho3D::String shownDirectory_;
    Urho3D::Vector<Urho3D::SharedPtr<Urho3D::ObjectAnimation>> animations_;
    ResourceNameSet names_;
    SamplingBudget sampling_;
};
