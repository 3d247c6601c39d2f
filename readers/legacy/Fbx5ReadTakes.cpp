// The "Takes" section of 5.x files: each selected take becomes an animation stack with one layer
// "Layer0"; the channel blocks of its objects (in the main file, or in a take file of its own)
// give the objects' properties their values and curves; then the take's time offset moves every
// key of the stack's nodes.
#include "readers/legacy/Fbx5Reader.h"

#include "animation/AnimCurveChannelNode.h"
#include "animation/ChannelNodeRef.h"
#include "animation/FbxAnimCurveNode.h"
#include "animation/FbxAnimLayer.h"
#include "animation/FbxAnimStack.h"
#include "animation/GeometryShapeAnimation.h"
#include "animation/KeyTimeMath.h"
#include "animation/TakeConversion.h"
#include "animation/TimeWarpRegistry.h"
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
#include "readers/legacy/LegacyTakeSection.h"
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
    const KitString current =
        OptionText("Import|AdvOptGrp|FileFormat|Fbx|Current_Take_Name", "");
    return LegacyTakeSection::ReadSelectedTakes(*file_, takes_, scene, current.ConstChars(),
                                                [&](TakeRecord& take)
                                                { return ReadTake(scene, take); });
}

bool Fbx5Reader::ReadTake(FbxScene& scene, TakeRecord& take)
{
    FbxAnimStack* stack = FbxAnimStack::MakeInContainer(&scene, take.name.ConstChars());
    if (!stack)
        return false;
    stack->ResetFromTakeRecord(&take);
    currentTakeLayer_ = FbxAnimLayer::MakeInContainer(&scene, "Layer0");
    if (currentTakeLayer_)
        stack->JoinMember(currentTakeLayer_);
    const KitStatus before = *Status();

    const bool result = LegacyTakeSection::ReadTakeChannels(
        *file_, Status(), this,
        [&](FieldFile& file) { return ReadTakeModelChannels(file, scene, take); });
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
    LegacyTakeSection::ReadTimeWarps(file, [&warps](int32_t id, ChannelNodeRef warp)
                                     { warps.Add(id, warp.Get()); });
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
    KitArray<FbxNode*> nodes;
    scene.CollectMembers(nodes);
    LegacyTakeSection::ShiftNodeCurves(nodes, *stack, shift.Ticks());
    take.localSpan.start = AddTicksSaturating(take.localSpan.start, shift.Ticks());
    take.localSpan.stop = AddTicksSaturating(take.localSpan.stop, shift.Ticks());
    return true;
}

} // namespace kit
