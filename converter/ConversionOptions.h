#pragma once
// The options of one run. The entry point fills the three names from the command line; the
// other fields keep their defaults there and exist for callers that embed the conversion
// (tests among them).

#include "engine/Containers.h"

namespace Urho3D
{
class Serializer;
}

struct ConversionOptions
{
    Urho3D::String inputName;
    Urho3D::String outputName;
    // Empty when no settings file is given.
    Urho3D::String settingsName;
    // When set, used instead of the resource directory derived from the output name; it must
    // lie below the scene directory.
    Urho3D::String resourceDirectory;
    // When set, the engine's data directory instead of "Data" beside the program.
    Urho3D::String dataDirectory;
    // When clear, the settings file is not loaded and animation entries are ignored;
    // component entries apply either way.
    bool useSettings = true;
    bool binaryOutput = false;
    // 1: the converted hierarchy hangs under a plain Node; any other value: under a Scene with
    // an Octree, a DebugRenderer and a Zone.
    int rootKind = 0;
    // When set, the scene is written there (not owned) and no output file is opened.
    Urho3D::Serializer* outputStream = nullptr;
    // When set, a run that succeeds leaves its shared objects and the scene root in their slots
    // (RunGlobals) instead of releasing them: for a program that ends right afterwards without
    // freeing them one by one.
    bool keepRunAtEnd = false;
};
