#pragma once
// Where one run writes: the scene file's directory and, below it, the resource directory
// that the scene's resource names are relative to.

#include "converter/ConversionOptions.h"

struct RunDirectories
{
    // The output's directory without a trailing "/": "." when the output name has none, "/"
    // for an output in the root directory.
    Urho3D::String scene;
    // Where the resources go: by default scene/<output file name without extension>_Data.
    Urho3D::String resource;
    // The resource directory with the scene directory in front of it cut off (scene_Data);
    // every resource name starts with it.
    Urho3D::String relativeResource;
    // The output name's directory part as written, its last "/" included ("" for none): a
    // message names an output file as this followed by its resource name, the path the user
    // finds it at (the run writes below a staging folder until the end).
    Urho3D::String shownScene;
};

// The directories of the output name exactly as the scene file is written to it: "/" is the
// only separator; "\" and blanks belong to the names. Throws FbxImporterException "Output name
// must be a file name: '<name>'" for a name that ends in "/", ".", ".." or is empty, and
// "Resource directory should be subdirectory of the scene directory." when a given resource
// directory does not lie below the scene directory.
RunDirectories ResolveRunDirectories(const ConversionOptions& options);

// The name below the directory: one "/" between them (none added after a directory that ends
// in "/", such as the root).
Urho3D::String JoinPath(const Urho3D::String& directory, const Urho3D::String& name);

// Makes the base directory and the missing directories of the relative path below it, but
// never the base's parent: a base whose parent is gone (the staging folder of a run stopped
// meanwhile) stays gone. False, with errno telling why, when one cannot be made.
bool MakeDirectoriesBelow(const Urho3D::String& base, const Urho3D::String& relative);
