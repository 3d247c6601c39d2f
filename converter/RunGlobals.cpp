/*
 * Hands out one process-wide RunGlobals, built on first call, and empties its slots with the scene
 * root first and the context last.
 */
#include "converter/RunGlobals.h"

#include "objects/FbxObjectManager.h"

RunGlobals& Globals()
{
    static RunGlobals globals;
    return globals;
}

void ReleaseRunGlobals()
{
    RunGlobals& globals = Globals();
    globals.sceneRoot.Reset();
    if (globals.kitManager)
        globals.kitManager->DisposeManager();
    // Nulled so that a second call does not dispose of the same manager again.
    globals.kitManager = nullptr;
    globals.modelManager.Reset();
    globals.textureManager.Reset();
    globals.materialManager.Reset();
    globals.animationManager.Reset();
    globals.context.Reset();
}
