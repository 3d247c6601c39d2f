// The create function of the native FBX format: it opens the importer's file (by name, stream
// object or caller stream) with a 5.x, then a 6.x, then a 7.x reader only to learn its major
// version, and returns a fresh reader of the first version that fits (below 6, 6, 7); null
// when none fits, as for a missing file or one of major version 8.
#pragma once

namespace kit
{

class FbxImporter;
class FbxObjectManager;
class FileReader;
class KitStatus;

// Makes the reader of one FBX major version; null when memory runs out.
using FbxVersionReaderMaker = FileReader* (*)(FbxObjectManager* manager, FbxImporter* importer,
                                               int formatId, KitStatus* status);

// The readers of the three versions live in layers above this one. The kit's registration
// table (classes/) names them; a null maker stands for a version whose reader is not built,
// and gives a reader that opens such files only to tell their version.
struct FbxVersionReaderMakers
{
    FbxVersionReaderMaker fbx5;
    FbxVersionReaderMaker fbx6;
    FbxVersionReaderMaker fbx7;
};
const FbxVersionReaderMakers& FbxVersionReaders();

FileReader* NewFbx5Reader(FbxObjectManager* manager, FbxImporter* importer, int formatId,
                          KitStatus* status);
FileReader* NewFbx6Reader(FbxObjectManager* manager, FbxImporter* importer, int formatId,
                          KitStatus* status);
FileReader* NewFbx7Reader(FbxObjectManager* manager, FbxImporter* importer, int formatId,
                          KitStatus* status);

FileReader* FbxReaderFactory(FbxObjectManager* manager, FbxImporter* importer, int subIndex,
                             int formatId);
// Item 0 {"fbx"}, item 1 {"FBX (*.fbx)"}, the native-flag item a flag of 1; else null.
const void* FbxReaderFormatInfo(int item, int index);

} // namespace kit
