// What the readers of textures, videos and stereo cameras share about the media files their
// records name: the options that govern them, the look-up of a missing file beside the FBX
// file, and the writing of a record's embedded copy into the media folder.
#pragma once

#include "foundation/KitString.h"

namespace kit
{

class FieldFile;
class FilePresence;

// Extract embedded media, and look for missing files beside the FBX file (default on).
constexpr const char* kExtractEmbeddedDataOption =
    "Import|AdvOptGrp|FileFormat|Fbx|ExtractEmbeddedData";
// The folder embedded media go to; empty for the one beside the FBX file.
constexpr const char* kExtractFolderOption = "Import|IncludeGrp|EmbedTexture|ExtractFolder";

// The reasons of the notifications of embedded files that were not written, beside the
// system's own (FieldFile::NoteSkippedMedia).
constexpr const char* kLinkInPlaceOfMedia =
    "a symbolic link stands under its name in the media folder";
constexpr const char* kNoMediaFolder = "no folder for embedded media could be made";
constexpr const char* kNameNamesNoFile = "its name names no file";

// An embedded file named as the file gives it, for a notification: named "<name>".
KitString NamedMedia(const char* name);

// Why the last component of an embedded file's name cannot name a file in the media folder
// (empty, as when the name ends with a separator; "." or ".."; longer than the file system
// takes), as a phrase for a notification; null when it can.
const char* MediaNameFault(const char* lastComponent);

// Where a texture or video finds its file when the file it names is missing: the relative name
// put in the FBX file's folder and normalised, when something that is not a folder exists there.
// "" when the named file exists or nothing is found (an empty relative name names the folder
// itself). Nothing is opened.
KitString MissingFileBesideFbx(FieldFile& file, FilePresence& presence, const char* fileName,
                               const char* relativeName);

// Writes the raw values of the record of that name, when there is one, into the media folder
// (made when missing, under extractFolder unless that is empty): inside the folder only, never
// through a link; a file already there is replaced, never written into (see
// FieldFile::ExtractEmbeddedMedia). The names become the written file's on success and stay as
// read otherwise. The presence answers are forgotten, since a folder may now exist. False
// without the record or when nothing was written.
bool ExtractRecordContent(FieldFile& file, const char* recordName, const char* extractFolder,
                          FilePresence& presence, KitString& path, KitString& relativeName);

} // namespace kit
