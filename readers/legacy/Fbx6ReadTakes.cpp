// The "Takes" section of 6.x files: each selected take fills the scene's stack of its name (made
// with a base layer "Layer0" when missing). A take's channel blocks, in its own records or in a
// take file of its own, give every animated property a curve node per layer; the keys read from
// the file are handed over to the curves, never copied. The take's time warps become curves of
// the scene, and its time offset moves the keys of the stack's nodes.
#include "readers/legacy/Fbx6Reader.h"

#include "animation/AnimCurveChannelNode.h"
#include "animation/AnimCurveRef.h"
#include "animation/ChannelNodeRef.h"
#include "animation/FbxAnimCurve.h"
#include "animation/FbxAnimCurveNode.h"
#include "animation/FbxAnimLayer.h"
#include "animation/FbxAnimStack.h"
#include "animation/KeyTimeMath.h"
#include "animation/NodeTransforms.h"
#include "animation/PropertyAnimation.h"
#include "animation/TakeConversion.h"
#include "animation/TimeWarpRegistry.h"
#include "fileio/ChannelBlockReading.h"
#include "fileio/FieldFile.h"
#include "fileio/PropertyIndexBatchScope.h"
#include "foundation/KitStatus.h"
#include "foundation/TakeRecord.h"
#include "geometry/FbxThumbnail.h"
#include "objects/ClassInfo.h"
#include "objects/FbxDocumentInfo.h"
#include "objects/FbxObjectManager.h"
#include "objects/ObjectCast.h"
#include "scene/FbxNode.h"
#include "scene/FbxNodeAttribute.h"
#include "readers/legacy/LegacyTakeSection.h"
#include "scene/FbxScene.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace kit
{

namespace
{

// The record names of channel blocks, in the order the blocks are read; the file type names of
// the registered classes follow.
constexpr const char* kChannelBlockNames[] = {
    "Model", "Shader", "Renderer",   "Texture", "Material",   "Constraint",
    "Video", "Device", "Instrument", "Set",     "Story Take", "GenericObject",
};

// The record names of the channel blocks in reading order: the fixed ones, then the file type
// names of the registered classes. All blocks of a name are read before the next name's.
std::vector<std::string> ChannelBlockNames(FbxObjectManager* manager)
{
    std::vector<std::string> names(std::begin(kChannelBlockNames), std::end(kChannelBlockNames));
    if (manager)
        for (ClassRef classRef = manager->NextClass(ClassRef()); !classRef.IsNull();
             classRef = manager->NextClass(classRef))
        {
            const char* name = ClassInfo::FileTypeName(classRef, false);
            if (*name)
                names.emplace_back(name);
        }
    return names;
}

// A block naming a node holds a node's channels; the other kinds name objects of any class.
bool NamesAnyClass(const char* fullName)
{
    for (const char* prefix : {"Constraint::", "GenericNode::", "Texture::", "Material::"})
        if (std::strstr(fullName, prefix))
            return true;
    return false;
}

FbxAnimLayer* NewLayer(FbxObject* scene, FbxAnimStack& stack, const char* name)
{
    FbxAnimLayer* layer = FbxAnimLayer::MakeInContainer(scene, name);
    if (layer)
        stack.JoinMember(layer);
    return layer;
}

// The property of the channel name: on the object, else on a node's default attribute.
PropertyRef ChannelProperty(FbxObject& object, const char* name)
{
    PropertyRef property = object.LookupProperty(name, true);
    if (property.Exists())
        return property;
    if (FbxNode* node = ObjectCast<FbxNode>(&object))
        if (FbxNodeAttribute* attribute = node->DefaultNodeAttribute())
            return attribute->LookupProperty(name, true);
    return property;
}

} // namespace

bool Fbx6Reader::ReadTakes(FbxDocument* document)
{
    FbxScene* scene = ObjectCast<FbxScene>(document);
    if (!scene)
        return true;
    const KitString current = OptionText("Import|AdvOptGrp|FileFormat|Fbx|Current_Take_Name", "");
    return LegacyTakeSection::ReadSelectedTakes(*file_, takes_, *scene, current.ConstChars(),
                                                [&](TakeRecord& take)
                                                { return ReadTake(*scene, take); });
}

bool Fbx6Reader::ReadTake(FbxScene& scene, TakeRecord& take)
{
    FbxAnimStack* stack = ObjectCast<FbxAnimStack>(
        scene.MemberOfNamed(FbxAnimStack::ClassId, take.name.ConstChars()));
    if (!stack)
        stack = FbxAnimStack::MakeInContainer(&scene, take.name.ConstChars());
    if (!stack)
        return false;
    stack->ResetFromTakeRecord(&take);
    currentTakeLayer_ =
        stack->LayerCount() > 0 ? stack->LayerAt(0) : NewLayer(&scene, *stack, "Layer0");
    const KitStatus before = *Status();

    const bool read = LegacyTakeSection::ReadTakeChannels(
        *file_, Status(), this,
        [&](FieldFile& file) { return ReadTakeObjectChannels(file, scene, *stack, take); });
    const bool result = read && ApplyTakeTimeOffset(scene, *stack, take.secondFlag, take.offset);
    // The record the document keeps gives the stack its spans again: it takes the shifted one.
    take.localSpan = stack->LocalSpan();
    // A corrupt record met before the take still fails the read.
    if (before.Code() == KitStatus::InvalidFile)
        *Status() = before;
    return result;
}

bool Fbx6Reader::ReadTakeObjectChannels(FieldFile& file, FbxScene& scene, FbxAnimStack& stack,
                                        TakeRecord& take)
{
    ReadTakeLayerNames(file, take);
    TimeWarpSet* warpCurves = scene.RegisterNameEntry(take.importName.ConstChars());
    // The take's warps live while its channels are read; the scope takes them out of the
    // registry on every way out, and the table destroys them once.
    TimeWarpTable warps;
    ReadTimeWarps(file, warps, warpCurves, scene);
    TimeWarpRegistryScope registry(&warps.Map());
    currentTimeWarpCurves_ = warpCurves;

    FbxDocumentInfo* info = scene.InfoObject();
    if (info && !info->ThumbnailObject())
        if (FbxThumbnail* thumbnail = ReadTakeThumbnail())
            info->ReplaceThumbnail(thumbnail);

    const bool filter =
        OptionBool("Import|AdvOptGrp|FileFormat|Fbx|Merge_Layer_and_Timewarp", false);
    for (const std::string& kind : ChannelBlockNames(Manager()))
        while (file.SelectField(kind.c_str()))
        {
            const char* fullName = file.NextString();
            FbxObject* object = ObjectNamed(fullName);
            if (!NamesAnyClass(fullName))
                object = ObjectCast<FbxNode>(object);
            if (object && file.EnterChildren())
            {
                {
                    PropertyIndexBatchScope batch(*object);
                    ReadTakeChannel(file, *object, stack, false);
                }
                if (filter)
                    TakeConversion::FilterObjectAnimation(object, currentTakeLayer_);
                file.LeaveChildren();
            }
            file.ReleaseField();
        }
    currentTimeWarpCurves_ = nullptr;
    return true;
}

void Fbx6Reader::ReadTakeLayerNames(FieldFile& file, TakeRecord& take)
{
    if (!file.SelectField("LayerNames"))
        return;
    if (file.EnterChildren())
    {
        file.IntOf("Version", 0);
        while (file.SelectField("LN"))
        {
            const int32_t id = file.NextInt();
            take.AppendLayer(file.NextString(), id);
            file.ReleaseField();
        }
        take.currentLayer = file.IntOf("CurrentLayer", -1);
        file.LeaveChildren();
    }
    file.ReleaseField();
}

void Fbx6Reader::ReadTimeWarps(FieldFile& file, TimeWarpTable& warps, TimeWarpSet* warpCurves,
                               FbxScene& scene)
{
    LegacyTakeSection::ReadTimeWarps(file, [&](int32_t id, ChannelNodeRef warp)
                                     { AdoptTimeWarpCurve(id, warp, warps, warpCurves, scene); });
}

void Fbx6Reader::AdoptTimeWarpCurve(int32_t id, ChannelNodeRef warp, TimeWarpTable& warps,
                                    TimeWarpSet* warpCurves, FbxScene& scene)
{
    if (!warps.Add(id, warp.Get()))
        return;
    FbxAnimCurve* curve = FbxAnimCurve::CreateConnected(&scene, warp.Name());
    if (!curve)
        return;
    if (warpCurves)
        warpCurves->curves.Insert(TimeWarpKey(id), curve);
    // The curve takes the warp's own keys over; the warp lets go of them.
    AnimCurveRef::FromAnimCurve(curve).AdoptKeyCurve(warp.KeyCurveAt(-1));
    warp.SetKeyCurveAt(nullptr, -1);
}

void Fbx6Reader::ReadTakeChannel(FieldFile& file, FbxObject& object, FbxAnimStack& stack,
                                 bool insideTransform)
{
    while (file.SelectField("Channel"))
    {
        const KitString name(file.NextString());
        if (name == "Transform")
        {
            // Nesting is bounded by the record reader's depth limit: a deeper block does not
            // enter.
            if (file.EnterChildren())
            {
                ReadTakeChannel(file, object, stack, true);
                file.LeaveChildren();
            }
        }
        else
        {
            const char* propertyName = name.ConstChars();
            if (insideTransform && name == "T")
                propertyName = "Lcl Translation";
            else if (insideTransform && name == "R")
                propertyName = "Lcl Rotation";
            else if (insideTransform && name == "S")
                propertyName = "Lcl Scaling";
            ReadTakeChannelLayers(file, ChannelProperty(object, propertyName), stack);
        }
        file.ReleaseField();
    }
}

void Fbx6Reader::ReadTakeChannelLayers(FieldFile& file, const PropertyRef& property,
                                       FbxAnimStack& stack)
{
    if (!property.Exists())
        return;
    FbxAnimCurveNode* curveNode =
        PropertyAnimation::CurveNodeInLayer(property, stack.LayerAt(0), true);
    if (!curveNode || curveNode->CountChannels() < 1)
        return;
    const int channelCount = curveNode->CountChannels();
    ChannelNodeRef tree = ChannelNodeRef::FromCurveNode(curveNode);
    if (tree.IsNull())
        return;
    ReadLayers(tree, file);
    ConvertTakeChannel(tree, channelCount, curveNode);
    for (int32_t b = 1;; ++b)
    {
        ChannelNodeRef layerNode = tree.FindLayerNode(b);
        if (layerNode.IsNull())
            break;
        FbxAnimLayer* layer = stack.LayerAt(b);
        if (!layer)
            layer = NewLayer(property.OwnerObject()->OwnerScene(), stack,
                             ("Layer" + std::to_string(b)).c_str());
        FbxAnimCurveNode* layerCurveNode =
            layer ? PropertyAnimation::CurveNodeInLayer(property, layer, true) : nullptr;
        if (layerCurveNode)
            ConvertTakeChannel(layerNode, channelCount, layerCurveNode);
    }
    ChannelNodeRef::ReleaseFromCurveNode(curveNode);
}

void Fbx6Reader::ConvertTakeChannel(ChannelNodeRef tree, int channelCount,
                                    FbxAnimCurveNode* curveNode)
{
    // A channel warped in time is linked to the take's curve of its warp.
    int32_t id;
    const TimeWarpSet* warpCurves = currentTimeWarpCurves_;
    if (warpCurves && IdOfTimeWarp(tree.LinkedNode().Get(), id))
        if (auto* curve = static_cast<FbxObject*>(warpCurves->curves.Lookup(TimeWarpKey(id))))
            curveNode->RootProperty().LinkSourceObject(curve, 0);
    TakeConversion::HandOverKeyCurves(curveNode, channelCount, tree.Get());
}

bool Fbx6Reader::ApplyTakeTimeOffset(FbxScene& scene, FbxAnimStack& stack, int32_t offsetMode,
                                     int64_t offset)
{
    KitArray<FbxNode*> nodes;
    scene.CollectMembers(nodes);
    int64_t shift = offset;
    if (offsetMode != 1)
    {
        // The offset is where the earliest key of the stack's nodes goes; a stack without keys
        // moves nowhere.
        bool keyed = false;
        int64_t earliest = TimeValue::Infinite().Ticks();
        for (FbxNode* node : nodes)
        {
            TimeSpan span;
            if (NodeTransforms::AnimationTimeSpan(node, span, &stack, 0))
            {
                keyed = true;
                earliest = std::min(earliest, span.start.Ticks());
            }
        }
        shift = keyed ? AddTicksSaturating(TimeValue(offset), -earliest).Ticks() : 0;
    }
    if (shift == 0)
        return true;
    LegacyTakeSection::ShiftNodeCurves(nodes, stack, shift);
    TimeSpan span = stack.LocalSpan();
    span.start = AddTicksSaturating(span.start, shift);
    span.stop = AddTicksSaturating(span.stop, shift);
    stack.SetLocalSpan(span);
    return true;
}

} // namespace kit
