/*
 * Walks the legacy "Takes" and "TimeWarps" sections with the FieldFile cursor, pairing each
 * SelectField with ReleaseField and each EnterChildren with LeaveChildren. Reading a take or its
 * channels is left to the caller's callbacks: these functions only find the records, match takes
 * by name and open a separate take file when a take names one. ShiftNodeCurves then offsets the
 * keys of the curves gathered per node from a stack.
 */
#include "readers/legacy/LegacyTakeSection.h"

#include "animation/ChannelNodeRef.h"
#include "animation/FbxAnimCurve.h"
#include "animation/FbxAnimCurveNode.h"
#include "animation/FbxAnimStack.h"
#include "animation/TimeShiftAndScaleFilter.h"
#include "fileio/ChannelBlockReading.h"
#include "fileio/FieldFile.h"
#include "foundation/KitString.h"
#include "foundation/TakeRecord.h"
#include "scene/FbxNode.h"
#include "scene/FbxScene.h"

namespace kit
{

namespace LegacyTakeSection
{

bool ReadSelectedTakes(FieldFile& file, const KitArray<TakeRecord*>& takes, FbxScene& scene,
                       const char* currentTake, const std::function<bool(TakeRecord&)>& readTake)
{
    bool ok = true;
    if (file.SelectField("Takes"))
    {
        if (file.EnterChildren())
        {
            while (file.SelectField("Take"))
            {
                // An empty name matches no take, not even one with an empty name. With duplicate
                // names in the list, the break keeps the first.
                const KitString name(file.NextString());
                TakeRecord* take = nullptr;
                for (TakeRecord* candidate : takes)
                    if (!name.IsEmptyText() && candidate->name == name)
                    {
                        take = candidate;
                        break;
                    }
                // Unknown or unselected takes, and takes whose children cannot be entered, are
                // skipped without making ok false.
                if (take && take->selectFlag && file.EnterChildren())
                {
                    if (readTake(*take))
                        scene.StoreTakeRecord(*take);
                    else
                        ok = false;
                    // Only reached after a successful EnterChildren, so the cursor is never left
                    // twice.
                    file.LeaveChildren();
                }
                file.ReleaseField();
            }
            file.LeaveChildren();
        }
        file.ReleaseField();
    }
    // Runs even when there is no "Takes" section, so a take the scene already holds under that
    // name still becomes active.
    if (scene.FindTakeRecord(currentTake))
        scene.ActiveAnimStackNameProperty().AssignAsString(KitString(currentTake));
    return ok;
}

bool ReadTakeChannels(FieldFile& file, KitStatus* status, void* reader,
                      const std::function<bool(FieldFile&)>& readChannels)
{
    // Without "FileName", the channels sit in the take's own records.
    if (!file.SelectField("FileName"))
        return readChannels(file);
    // The field is released before the other file opens, so the main file's cursor stays balanced.
    const KitString path(file.JoinFileFolder(file.NextString()));
    file.ReleaseField();
    // Only a regular file opens, and its troubles go to the read's status.
    FieldFile takeFile(status, false);
    // The take file uses the same cache size as the main file.
    takeFile.SetCacheSize(file.CacheSize());
    if (takeFile.OpenPathCached(path.ConstChars(), reader, false, true, nullptr))
    {
        const bool read = readChannels(takeFile);
        takeFile.CloseFile();
        return read;
    }
    // The && short-circuits, so readChannels never runs on the main file before version 2000.
    return file.IsVersion2OrLater() && readChannels(file);
}

void ReadTimeWarps(FieldFile& file,
                   const std::function<void(int32_t id, ChannelNodeRef warp)>& adopt)
{
    if (!file.SelectField("TimeWarps"))
        return;
    if (file.EnterChildren())
    {
        // The version is read past and its value is not kept; the "TW" records follow it.
        file.IntOf("Version", 0);
        while (file.SelectField("TW"))
        {
            const int32_t id = file.NextInt();
            if (file.EnterChildren())
            {
                // A warp whose tree comes back null is dropped. Its record is still released, so
                // the loop goes on to the next "TW".
                ChannelNodeRef warp = ReadChannelNodeFromFile(file);
                if (!warp.IsNull())
                    adopt(id, warp);
                file.LeaveChildren();
            }
            file.ReleaseField();
        }
        file.LeaveChildren();
    }
    // Runs even when EnterChildren failed, balancing the SelectField above.
    file.ReleaseField();
}

void ShiftNodeCurves(const KitArray<FbxNode*>& nodes, FbxAnimStack& stack, int64_t shift)
{
    // One filter, with its offset set once, serves every node.
    TimeShiftAndScaleFilter filter;
    filter.SetTimeOffset(TimeValue(shift));
    KitArray<FbxAnimCurve*> curves;
    for (FbxNode* node : nodes)
    {
        // Cleared per node, so each run sees only that node's curves in the stack.
        curves.Clear();
        FbxAnimCurveNode::CollectObjectCurves(node, &stack, curves);
        if (!curves.IsEmpty())
            filter.RunOnCurves(curves.Items(), curves.Count(), nullptr);
    }
}

} // namespace LegacyTakeSection

} // namespace kit
