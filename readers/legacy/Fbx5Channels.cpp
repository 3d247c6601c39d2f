// How the channels of a 5.x model or take reach a property, and the fix-up of the texture layers
// of old geometries.
#include "readers/legacy/Fbx5Reader.h"

#include "animation/AnimCurveRef.h"
#include "animation/ChannelNodeRef.h"
#include "animation/FbxAnimCurveNode.h"
#include "animation/PropertyAnimation.h"
#include "fileio/ChannelBlockReading.h"
#include "fileio/PropertyIndexBatchScope.h"
#include "foundation/AffineMatrix.h"
#include "geometry/FbxFileTexture.h"
#include "geometry/FbxGeometryBase.h"
#include "geometry/LayerDataArray.h"
#include "geometry/LayerElementKind.h"
#include "geometry/LayerElementTexture.h"
#include "geometry/MeshLayer.h"

#include <vector>

namespace kit
{

namespace
{

// The keys go to the first curve of the curve node's channel, made when it has none.
void CopyKeysToChannel(const AnimCurveRef& keys, FbxAnimCurveNode& curveNode, int channel)
{
    FbxAnimCurve* curve = curveNode.CurveOnChannelProperty(channel, 0);
    if (!curve)
        curve = curveNode.NewCurveOnChannel(curveNode.ReadName(), channel);
    if (curve)
        keys.CopyKeysInto(curve);
}

// The curve node was made from the property's value before the channel's defaults reached
// the property; its channels are what un-keyed channels evaluate to, so they take the defaults
// as well. A one-channel node copies the property, whatever its type.
void MatchChannelDefaults(FbxAnimCurveNode& curveNode, const PropertyRef& property,
                          const double* values, int count)
{
    if (count == 1)
        curveNode.ChannelPropertyAt(0).CopyValueFrom(property);
    else
        for (int i = 0; i < count; ++i)
            curveNode.WriteChannelValue(i, values[i]);
}

} // namespace

void Fbx5Reader::ApplyChannelsToProperty(ChannelNodeRef tree, const PropertyRef& property,
                                         bool defaultsOnly)
{
    const ChannelNodeRef channel =
        tree.FindChild(FbxAnimCurveNode::ShortTRSName(property.NameChars()));
    if (channel.IsNull())
        return;
    const int subChannels = channel.ChildCount();
    FbxAnimCurveNode* curveNode =
        defaultsOnly ? nullptr
                     : PropertyAnimation::CurveNodeInLayer(property, currentTakeLayer_, true);
    if (subChannels == 0)
    {
        const AnimCurveRef keys = AnimCurveRef::FromKeyCurve(channel.KeyCurveAt(-1));
        if (keys.IsNull())
            return;
        const double value = keys.DefaultValue();
        property.WriteTyped(&value, TypeCode::Double, true);
        if (curveNode && curveNode->CountChannels() == 1)
            MatchChannelDefaults(*curveNode, property, &value, 1);
        if (curveNode && keys.KeyCount() > 0)
            CopyKeysToChannel(keys, *curveNode, 0);
        return;
    }
    // As many values as the curve node has channels (sub-channels it lacks give 0), or one per
    // sub-channel without curve node.
    const int count = curveNode ? curveNode->CountChannels() : subChannels;
    std::vector<double> values(size_t(count > 0 ? count : 0), 0.0);
    for (int i = 0; i < count && i < subChannels; ++i)
    {
        const AnimCurveRef keys = AnimCurveRef::FromKeyCurve(channel.KeyCurveAt(i));
        values[size_t(i)] = keys.DefaultValue();
        if (curveNode && keys.KeyCount() > 0)
            CopyKeysToChannel(keys, *curveNode, i);
    }
    switch (count)
    {
    case 1: property.WriteTyped(values.data(), TypeCode::Double, true); break;
    case 2: property.WriteTyped(values.data(), TypeCode::Double2, true); break;
    case 3: property.WriteTyped(values.data(), TypeCode::Double3, true); break;
    case 4: property.WriteTyped(values.data(), TypeCode::Double4, true); break;
    case 16:
    {
        const AffineMatrix matrix(values.data());
        property.WriteTyped(&matrix, TypeCode::Matrix, true);
        break;
    }
    default: return;
    }
    if (curveNode)
        MatchChannelDefaults(*curveNode, property, values.data(), count);
}

void Fbx5Reader::ApplyChannelBlocks(FieldFile& file, FbxObject& object, bool defaultsOnly)
{
    ChannelNodeRef tree = ChannelNodeRef::Create("temp");
    if (tree.IsNull())
        return;
    // Defaults alone need no keys read.
    while (!ReadChannel(file, tree, defaultsOnly).IsNull())
    {
    }
    {
        PropertyIndexBatchScope batch(object);
        for (PropertyRef property = object.PropertyWalkStart(); property.Exists();
             property = object.PropertyWalkNext(property))
            ApplyChannelsToProperty(tree, property, defaultsOnly);
    }
    tree.Destroy();
}

void Fbx5Reader::FixOldTextureLayers(FbxGeometryBase& geometry)
{
    const int32_t kind = LayerKind::FirstChannel;
    const int32_t layers = geometry.LayerCountOfKind(kind, false);
    const int32_t textures = geometryTextures_.Count();
    if (layers < 2 || textures == 0)
        return;
    for (int32_t n = 0; n < layers; ++n)
    {
        MeshLayer* layer = geometry.NthLayerOfKind(n, kind, false);
        LayerElementTexture* element = layer ? layer->Textures(kind) : nullptr;
        if (!element || element->ReferenceMode() != LayerReferenceMode::IndexToDirect)
            continue;
        LayerDataArray& direct = *element->DirectArray();
        LayerDataArray& indices = *element->IndexArray();
        const int32_t count = indices.Count();
        void* block = count > 0 ? indices.LockData(kReadAccess, TypeCode::Integer) : nullptr;
        if (!block)
            continue;
        // Each index names a texture of the geometry's list, taken in list order: the direct
        // array grows up to the highest index met, never past the list (an index from the file
        // may be huge).
        const int32_t* values = static_cast<const int32_t*>(block);
        for (int32_t i = 0; i < count; ++i)
            while (direct.Count() <= values[i] && direct.Count() < textures)
            {
                FbxObject* texture = geometryTextures_[direct.Count()];
                if (direct.Append(&texture, TypeCode::Reference) < 0)
                    break;
            }
        indices.ReleaseData(block, TypeCode::Integer);
    }
}

} // namespace kit
