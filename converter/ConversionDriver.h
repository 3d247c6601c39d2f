#pragma once
// The whole conversion of one FBX file: the run's directories and shared objects, the engine
// without graphics, the import and its normalisation, the scene build, and the writing of the
// scene and its resources, which replace the old ones only when all of them are written.
// Every fatal error is an FbxImporterException; whichever way a run ends, the temporary folders
// its import extracted embedded media into are removed and its shared objects are released (a
// successful run with keepRunAtEnd set leaves those).

#include "converter/ConversionOptions.h"

namespace Urho3D
{
class Node;
}

namespace kit
{
class FbxScene;
class TempFolderList;
} // namespace kit

void RunConversion(const ConversionOptions& options);

// Registers the engine's resource cache, file system and object types on the run's context,
// and adds the data directory (techniques) as the last resource directory.
void InitEngineSubsystems(const ConversionOptions& options);

// Imports the input into a new scene of the run's kit manager and normalises it: Z-up
// right-handed axes, triangles only, the scene's time mode made the process's. Throws "Failed
// to open input file " + the input name, followed by ": " and the importer's reason when it
// gives one. The private temporary folders the import extracted embedded media into (the
// scene's texture names may lead there) join mediaFolders when given, and go with the importer
// otherwise.
kit::FbxScene* OpenInputFile(const ConversionOptions& options,
                             kit::TempFolderList* mediaFolders = nullptr);

// Writes the root to the options' output stream or, without one, to the file (XML indented by
// tabs, or the engine's binary form). Throws "Failed to open file " or "Failed to write
// scene " + the output name.
void SaveScene(Urho3D::Node* root, const ConversionOptions& options,
               const Urho3D::String& fileName = Urho3D::String());
