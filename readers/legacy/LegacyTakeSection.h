// What the take readers of 5.x and 6.x files do alike: the walk over the "Takes" section, the
// take file a take may keep its channels in, the take's time warps, and the shift of the keys of
// a stack. What a take makes of its channels stays each reader's own.
#pragma once

#include "foundation/KitArray.h"

#include <cstdint>
#include <functional>

namespace kit
{

class ChannelNodeRef;
class FbxAnimStack;
class FbxNode;
class FbxScene;
class FieldFile;
class KitStatus;
class TakeRecord;

namespace LegacyTakeSection
{

// Each "Take" record of the "Takes" record at the cursor that names a selected take of the list
// (the first of that name): readTake runs inside the record, and the take is stored on the scene
// when it succeeds. Then the take named currentTake becomes the scene's active stack name when
// the scene stored it. False when a take failed; the takes after it are still read.
bool ReadSelectedTakes(FieldFile& file, const KitArray<TakeRecord*>& takes, FbxScene& scene,
                       const char* currentTake, const std::function<bool(TakeRecord&)>& readTake);

// Inside a "Take" record: readChannels runs on the take file its "FileName" names (beside the
// file, opened with the reader as user data, its troubles reported in status) when that opens,
// else on the take's own records; a take file that does not open in a file older than version
// 2000 leaves the channels unread (false). Its result is readChannels'.
bool ReadTakeChannels(FieldFile& file, KitStatus* status, void* reader,
                      const std::function<bool(FieldFile&)>& readChannels);

// Each "TW" record of the "TimeWarps" record at the cursor, read into a channel tree, is handed
// with its id to adopt.
void ReadTimeWarps(FieldFile& file,
                   const std::function<void(int32_t id, ChannelNodeRef warp)>& adopt);

// Moves every key of the nodes' curves in the stack by shift ticks.
void ShiftNodeCurves(const KitArray<FbxNode*>& nodes, FbxAnimStack& stack, int64_t shift);

} // namespace LegacyTakeSection

} // namespace kit
