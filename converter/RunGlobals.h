#pragma once
// The objects one run shares, in process-wide slots: the engine context, the resource
// managers and the scene kit's object manager. The driver fills them in that order and
// empties them on every way out of a run.

#include "converter/AnimationManager.h"
#include "converter/MaterialManager.h"
#include "converter/ModelManager.h"
#include "converter/TextureManager.h"
#include "engine/Context.h"
#include "engine/Node.h"

namespace kit
{
class FbxObjectManager;
}

struct RunGlobals
{
    Urho3D::SharedPtr<Urho3D::Context> context;
    Urho3D::SharedPtr<ModelManager> modelManager;
    Urho3D::SharedPtr<TextureManager> textureManager;
    // Holds the texture manager too.
    Urho3D::SharedPtr<MaterialManager> materialManager;
    Urho3D::SharedPtr<AnimationManager> animationManager;
    // Owns every kit object of the run, the imported scene included.
    kit::FbxObjectManager* kitManager = nullptr;
    // The converted engine tree; released first, while the context it was made on lives.
    Urho3D::SharedPtr<Urho3D::Node> sceneRoot;
};

RunGlobals& Globals();

// Releases the scene root, disposes of the kit manager (and with it every kit object), then
// releases the managers and finally the context; every slot is empty afterwards.
void ReleaseRunGlobals();
