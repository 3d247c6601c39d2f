/*
 * Gives each object animation of a run a unique resource name below the resource directory's
 * "Animations", keeps it in creation order and registers it with the resource cache. SaveAll then
 * writes each one to the scene directory joined with that name.
 */
#include "converter/AnimationManager.h"

#include "converter/FbxImporterException.h"
#include "converter/RunDirectories.h"
#include "converter/SystemReason.h"
#include "engine/File.h"
#include "engine/ResourceCache.h"

using namespace Urho3D;

AnimationManager::AnimationManager(Context* context, const String& sceneDirectory,
                                   const String& relativeResourceDirectory)
    : context_(context), sceneDirectory_(sceneDirectory),
      subdirectory_(JoinPath(relativeResourceDirectory, "Animations")),
      shownDirectory_(JoinPath(sceneDirectory, ""))
{
}

SharedPtr<ObjectAnimation> AnimationManager::CreateAnimation(const String& name)
{
    SharedPtr<ObjectAnimation> animation(new ObjectAnimation(context_));
    // For a requested name "Walk", the name becomes the relative resource directory, "Animations"
    // and "Walk.xml" joined. MakeUnique sees the whole path, so two requests that sanitize alike
    // still get distinct names.
    animation->SetName(names_.MakeUnique(JoinPath(subdirectory_, SanitizeName(name) + ".xml")));
    animations_.push_back(animation);
    // Components that name it find it by that name, not a file of an earlier run.
    if (auto* cache = context_->GetSubsystem<ResourceCache>())
        cache->AddManualResource(animation);
    return animation;
}

void AnimationManager::SaveAll()
{
    if (animations_.empty())
        return;
    MakeDirectoriesBelow(sceneDirectory_, subdirectory_);
    for (const SharedPtr<ObjectAnimation>& animation : animations_)
    {
        // The resource name is also the path below the scene directory, so the written file
        // matches the name the components were given.
        const String& name = animation->GetName();
        File file(context_);
        // A file that loses bytes fails like one that cannot be opened.
        if (!file.Open(JoinPath(sceneDirectory_, name), FILE_WRITE) || !animation->Save(file) ||
            !file.Close())
            throw FbxImporterException(WithSystemReason(
                "Failed to write animation " + shownDirectory_ + name, file.GetError()));
    }
}
