// The "Takes" section of 5.x files: each selected take becomes an animation stack with one layer
// "Layer0"; the channel blocks of its objects (in the main file, or in a take file of its own)
// give the objects' properties their values and curves; then the take's time offset moves every
// key of the stack's nodes.
#include "readers/legacy/Fbx5Reader.h"

#include "animation/AnimCurveChannelNode.h"
#include "animation/ChannelNodeRef.h"
#include "animation/FbxAnimCurve.h"
#include "animation/FbxAnimCurveNode.h"
#include "animation/FbxAnimLayer.h"
#include "animation/FbxAnimStack.h"
#include "animation/GeometryShapeAnimation.h"
#include "animation/KeyTimeMath.h"
#include "animation/TakeConversion.h"
#include "animation/TimeShiftAndScaleFilter.h"
#include "animation/TimeWarpRegistry.h"
#include "fileio/ChannelBlockReading.h"
#include "fileio/FieldFile.h"
#include "foundation/KitStatus.h"
#include "foundation/TakeRecord.h"
#include "geometry/FbxFileTexture.h"
#include "geometry/FbxGeometry.h"
#include "geometry/FbxSurfaceMaterial.h"
#include "geometry/FbxThumbnail.h"
#include "objects/FbxDocumentInfo.h"
#include "objects/ObjectCast.h"
#include "objects/PropertyOnlyObjects.h"
#include "scene/FbxNode.h"
#include "scene/FbxScene.h"
#include "scene/LegacyCameraSettings.h"

#include <cstring>

namespace kit
{

namespace
{

// The stack of the name and its first layer; null when either is missing.
FbxAnimLayer* FirstLayerOfStack(FbxScene& scene, const char* name, FbxAnimStack** stack)
{
    *stack = ObjectCast<FbxAnimStack>(scene.MemberOfNamed(FbxAnimStack::ClassId, name));
    return *stack && (*stack)->LayerCount() > 0 ? (*stack)->LayerAt(0) : nullptr;
}

// Every "TW" record of the "TimeWarps" block at the cursor as a warp of the table.
void ReadTimeWarps(FieldFile& file, TimeWarpTable& table)
{
    if (!file.SelectField("TimeWarps"))
        return;
    if (file.EnterChildren())
    {
        file.IntOf("Version", 0);
        while (file.SelectField("TW"))
        {
            const int32_t id = file.NextInt();
            if (file.EnterChildren())
            {
                ChannelNodeRef warp = ReadChannelNodeFromFile(file);
                if (!warp.IsNull())
                    table.Add(id, warp.Get());
                file.LeaveChildren();
            }
            file.ReleaseField();
        }
        file.LeaveChildren();
    }
    file.ReleaseField();
}

// a - b in ticks, held at the infinities instead of wrapping.
TimeValue SubtractSaturating(TimeValue a, TimeValue b)
{
    int64_t difference;
    if (__builtin_sub_overflow(a.Ticks(), b.Ticks(), &difference))
        return b.Ticks() < 0 ? TimeValue::Infinite() : TimeValue::MinusInfinite();
    return TimeValue(difference);
}

} // namespace

bool Fbx5Reader::ReadTakes(FbxScene& scene)
{
    FieldFile& file = *file_;
    bool ok = true;
    if (file.SelectField("Takes"))
    {
        if (file.EnterChildren())
        {
            while (file.SelectField("Take"))
            {
                const KitString name(file.NextString());
                TakeRecord* take = nullptr;
                for (TakeRecord* candidate : takes_)
                    if (!name.IsEmptyText() && candidate->name == name)
                    {
                        take = candidate;
                        break;
                    }
                if (take && take->selectFlag && file.EnterChildren())
                {
                    if (ReadTake(scene, *take))
                        scene.StoreTakeRecord(*take);
                    else
                        ok = false;
                    file.LeaveChildren();
                }
                file.ReleaseField();
            }
            file.LeaveChildren();
        }
        file.ReleaseField();
    }
    const KitString current =
        OptionText("Import|AdvOptGrp|FileFormat|Fbx|Current_Take_Name", "");
    if (scene.FindTakeRecord(current.ConstChars()))
        scene.ActiveAnimStackNameProperty().AssignAsString(current);
    return ok;
}

bool Fbx5Reader::ReadTake(FbxScene& scene, TakeRecord& take)
{
    FieldFile& file = *file_;
    FbxAnimStack* stack = FbxAnimStack::MakeInContainer(&scene, take.name.ConstChars());
    if (!stack)
        return false;
    stack->ResetFromTakeRecord(&take);
    currentTakeLayer_ = FbxAnimLayer::MakeInContainer(&scene, "Layer0");
    if (currentTakeLayer_)
        stack->JoinMember(currentTakeLayer_);
    const KitStatus before = *Status();

    bool result = false;
    if (file.SelectField("FileName"))
    {
        const KitString path(file.JoinFileFolder(file.NextString()));
        file.ReleaseField();
        // Only a regular file opens, and its troubles go to this read's status.
        FieldFile takeFile(Status(), false);
        takeFile.SetCacheSize(file.CacheSize());
        if (takeFile.OpenPathCached(path.ConstChars(), this, false, true, nullptr))
        {
            result = ReadTakeModelChannels(takeFile, scene, take);
            takeFile.CloseFile();
        }
        else if (file.IsVersion2OrLater())
            result = ReadTakeModelChannels(file, scene, take);
    }
    else
        result = ReadTakeModelChannels(file, scene, take);
    if (result)
        ApplyTakeTimeOffset(scene, take);
    // A corrupt record met before the take still fails the read.
    if (before.Code() == KitStatus::InvalidFile)
        *Status() = before;
    return result;
}

bool Fbx5Reader::ReadTakeModelChannels(FieldFile& file, FbxScene& scene, TakeRecord& take)
{
    scene.RegisterNameEntry(take.importName.ConstChars());
    // The take's warps live while its channels are read; the scope takes them out of the
    // registry on every way out.
    TimeWarpTable warps;
    ReadTimeWarps(file, warps);
    TimeWarpRegistryScope registry(&warps.Map());

    FbxDocumentInfo* info = scene.InfoObject();
    if (info && !info->ThumbnailObject())
        if (FbxThumbnail* thumbnail = ReadThumbnail())
            info->ReplaceThumbnail(thumbnail);

    FbxAnimStack* stack = nullptr;
    FbxAnimLayer* layer = FirstLayerOfStack(scene, take.importName.ConstChars(), &stack);
    if (!layer)
        return false;
    currentTakeLayer_ = layer;
    const bool filter = OptionBool("Import|AdvOptGrp|FileFormat|Fbx|Merge_Layer_and_Timewarp", false);

    // The objects' blocks, kind by kind; each block's name loses its first prefix.
    auto forEachBlock = [&](const char* kind, auto objectOf, auto after)
    {
        while (file.SelectField(kind))
        {
            const KitString name = StripNamePrefix(file.NextString());
            FbxObject* object = objectOf(name.ConstChars());
            if (object && file.EnterChildren())
            {
                ApplyChannelBlocks(file, *object, false);
                after(*object);
                file.LeaveChildren();
            }
            file.ReleaseField();
        }
    };
    auto filtered = [&](FbxObject& object)
    {
        if (filter)
            TakeConversion::FilterObjectAnimation(&object, layer);
    };
    forEachBlock(
        "Model",
        [&](const char* name) -> FbxObject*
        {
            if (std::strcmp(name, "Camera Switcher") == 0 ||
                std::strcmp(name, "Model::Camera Switcher") == 0)
            {
                LegacyCameraSettings* cameras = scene.CameraSettings();
                FbxNodeAttribute* switcher = cameras ? cameras->CameraSwitcher() : nullptr;
                return switcher ? switcher->OwnerNodeAt(0) : nullptr;
            }
            return ObjectCast<FbxNode>(ObjectNamed(name));
        },
        [&](FbxObject& object)
        {
            FbxNode& node = static_cast<FbxNode&>(object);
            if (FbxGeometry* geometry = node.GeometryAttribute(); geometry && file_->IsLegacyLayout())
                GeometryShapeAnimation::ConvertLegacyShapeAnimations(geometry, layer);
            filtered(object);
        });
    forEachBlock(
        "GenericNode",
        [&](const char* name) { return scene.MemberOfNamed(FbxGenericNode::ClassId, name); },
        [](FbxObject&) {});
    forEachBlock(
        "Texture",
        [&](const char* name) -> FbxObject*
        { return ObjectCast<FbxFileTexture>(scene.MemberOfNamed(FbxTexture::ClassId, name)); },
        filtered);
    forEachBlock(
        "Material",
        [&](const char* name) { return scene.MemberOfNamed(FbxSurfaceMaterial::ClassId, name); },
        filtered);
    // "Constraint" blocks would animate constraints, which this system does not make.
    return true;
}

bool Fbx5Reader::ApplyTakeTimeOffset(FbxScene& scene, TakeRecord& take)
{
    FbxAnimStack* stack =
        ObjectCast<FbxAnimStack>(scene.MemberOfNamed(FbxAnimStack::ClassId, take.importName));
    if (!stack)
        return true;
    TimeValue shift = TimeValue(take.offset);
    if (take.secondFlag != 1)
    {
        // The offset is where the earliest key of the stack goes; a stack without keys moves
        // nowhere.
        TimeSpan span(TimeValue::Infinite(), TimeValue::MinusInfinite());
        bool keyed = false;
        for (int l = 0; l < stack->LayerCount(); ++l)
        {
            FbxAnimLayer* layer = stack->LayerAt(l);
            const PropertyRef& root = layer->RootProperty();
            for (int i = 0, count = root.SourceObjectCount(); i < count; ++i)
                if (FbxAnimCurveNode* node = ObjectCast<FbxAnimCurveNode>(root.SourceObjectAt(i)))
                    keyed = node->KeySpanOfChannels(span) || keyed;
        }
        shift = keyed ? SubtractSaturating(TimeValue(take.offset), span.start) : TimeValue(0);
    }
    if (shift.Ticks() == 0)
        return true;
    TimeShiftAndScaleFilter filter;
    filter.SetTimeOffset(shift);
    KitArray<FbxNode*> nodes;
    scene.CollectMembers(nodes);
    KitArray<FbxAnimCurve*> curves;
    for (FbxNode* node : nodes)
    {
        curves.Clear();
        FbxAnimCurveNode::CollectObjectCurves(node, stack, curves);
        if (!curves.IsEmpty())
            filter.RunOnCurves(curves.Items(), curves.Count(), nullptr);
    }
    take.localSpan.start = AddTicksSaturating(take.localSpan.start, shift.Ticks());
    take.localSpan.stop = AddTicksSaturating(take.localSpan.stop, shift.Ticks());
    return true;
}

} // namespace kit
