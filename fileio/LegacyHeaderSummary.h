// What the legacy FBX readers pre-read of a file before its read: the header summary (the
// "Summary" record of one of the extra sections, searched from the last back), the options it
// gives, the list of takes with the facts of each, the scene information and thumbnails.
#pragma once

#include "foundation/KitArray.h"

#include <cstdint>
#include <functional>

namespace kit
{

class FbxDocumentInfo;
class FbxIOSettings;
class FbxObjectManager;
class FbxThumbnail;
class FieldFile;
class TakeRecord;

namespace LegacyHeaderSummary
{
// Opens the last extra section that holds a "Summary" record and selects that record; false,
// with no section left open, when none does.
bool SelectSummary(FieldFile& file);
// Inside "Summary": "Template", "PasswordProtection" and the counts of "ContentCount" as the
// import options of those names.
void WriteSummaryOptions(FieldFile& file, FbxIOSettings& settings);
// The header summary: inside the selected "Summary", its options (with settings) and then
// readContent, handed its "Version" (100 by default); the section is closed after. False, with
// nothing read, when no extra section holds one.
bool ReadSummary(FieldFile& file, FbxIOSettings* settings,
                 const std::function<void(int32_t version)>& readContent);
// The "Takes" record at the cursor as the take list, anew: each take's comments and time spans,
// from its own take file when it names one that opens (a regular file beside the file read),
// else from the take's block when the file's version is 2000 or later. The current-take option
// is set to "Current" when it names a listed take, else to the first take (empty without one).
void ReadTakeList(FieldFile& file, FbxIOSettings* settings, KitArray<TakeRecord*>& takes);
// The "Thumbnail" record at the cursor; null unless it holds an unencoded image of a size the
// thumbnail takes (the two square sizes, and with customSizes the custom one). readRest, when
// given, reads the rest of the record into the thumbnail.
FbxThumbnail* ReadThumbnail(FieldFile& file, FbxObjectManager* manager, bool customSizes,
                            const std::function<void(FbxThumbnail&)>& readRest);
// The "ImageData" record at the cursor into the thumbnail's image: the low byte of each value,
// as many as the image holds.
void ReadThumbnailImage(FieldFile& file, FbxThumbnail& thumbnail);
// The "SceneInfo" record at the cursor, read inside by readInfo given its "Type"; null without
// the record.
FbxDocumentInfo* ReadSceneInfo(FieldFile& file,
                               const std::function<FbxDocumentInfo*(const char* type)>& readInfo);
// Inside a scene information record: null unless its type is "UserData" (in any case); else a
// new information (in the manager) with the thumbnail readThumbnail gives and the "MetaData"
// texts.
FbxDocumentInfo* ReadUserDataInfo(FieldFile& file, FbxObjectManager* manager, const char* type,
                                  const std::function<FbxThumbnail*()>& readThumbnail);
} // namespace LegacyHeaderSummary

} // namespace kit
