/*
 * Implements the animation hooks called by the scene conversions. CollectCurveNodes gathers a
 * node's local translation, rotation and scaling curve nodes into the conversion set, and the
 * other entry points rewrite those curve nodes for an axis change or a unit scale. Install
 * registers the four functions as one group with SceneConversionHooks, and Remove takes them out
 * again. Translation conversion detaches each channel's first curve, then gives every target
 * channel the permuted source default and reattaches the permuted curve, negated where needed.
 * Scaling multiplies the channel defaults and every key value and tangent of each channel's first
 * curve.
 */
#include "animation/SceneCurveConversion.h"

#include "animation/FbxAnimCurve.h"
#include "animation/FbxAnimCurveNode.h"
#include "animation/FbxAnimLayer.h"
#include "animation/FbxAnimStack.h"
#include "foundation/KitStringList.h"
#include "objects/ObjectFilter.h"
#include "scene/ConversionNodeSet.h"
#include "scene/FbxLight.h"
#include "scene/FbxScene.h"
#include "scene/SceneConversionHooks.h"

namespace kit
{

namespace SceneCurveConversion
{

namespace
{

// The set holds only curve nodes that the collector below found.
FbxAnimCurveNode* AsCurveNode(FbxObject* object)
{
    // The class check keeps any other object in the list from being cast.
    return object && object->ClassOf().IsA(FbxAnimCurveNode::ClassId)
               ? static_cast<FbxAnimCurveNode*>(object)
               : nullptr;
}

// Key values and derivatives times the factor, in the single precision the keys hold.
void ScaleKeys(FbxAnimCurve* curve, float factor)
{
    // A null curve counts as zero keys, so both null and keyless curves return before a key-change
    // bracket is opened.
    const int count = curve ? curve->KeyTotal() : 0;
    if (count == 0)
        return;
    // Every key is edited inside one Begin/EndKeyChanges bracket.
    curve->BeginKeyChanges();
    for (int i = 0; i < count; ++i)
    {
        curve->ScaleValueOfKey(i, factor);
        curve->ScaleTangentsOfKey(i, factor);
    }
    curve->EndKeyChanges();
}

// The curve node that animates the property in the layer; null when there is none.
FbxAnimCurveNode* CurveNodeInLayer(const PropertyRef& property, const FbxAnimLayer* layer)
{
    // Walks the property's source curve nodes in order and returns the first one the layer holds,
    // so a property animated in several layers gets this layer's node only.
    if (!layer || !property.Exists())
        return nullptr;
    const ObjectFilter curveNodes = ObjectFilter::ForClass(FbxAnimCurveNode::ClassId);
    for (int i = 0; FbxObject* node = property.SourceObjectOfAt(curveNodes, i); ++i)
    {
        if (layer->HoldsMember(node))
            return static_cast<FbxAnimCurveNode*>(node);
    }
    return nullptr;
}

void AppendIfPresent(KitArray<FbxObject*>& curveNodes, FbxAnimCurveNode* curveNode)
{
    if (curveNode)
        curveNodes.Append(curveNode);
}

double ChannelDefault(const FbxAnimCurveNode* node, int channel)
{
    const PropertyRef property = node->ChannelPropertyAt(channel);
    // A channel without a property reads as 0.0.
    return property.Exists() ? property.ValueAsDouble() : 0.0;
}

void ConvertTranslationCurveNode(FbxAnimCurveNode* node, const Matrix4d& conversion)
{
    // At most three channels are converted; defaults are read for all three axes, and a missing
    // channel reads 0.0.
    const int channels = std::min(node->CountChannels(), 3);
    double defaults[3];
    FbxAnimCurve* curves[3] = {};
    for (int axis = 0; axis < 3; ++axis)
        defaults[axis] = ChannelDefault(node, axis);
    for (int axis = 0; axis < channels; ++axis)
    {
        // Every curve is detached before any is reattached, so a curve already moved to another
        // axis is not detached again when that axis comes up.
        curves[axis] = node->CurveOnChannelProperty(axis, 0);
        if (curves[axis])
            node->DetachCurve(curves[axis], axis);
    }
    // The matrix is a signed axis permutation: the one non-zero element of column t names the
    // source axis that lands on target axis t and the sign it takes.
    for (int target = 0; target < 3; ++target)
    {
        // A column with no non-zero element keeps its own axis with sign +1. For target 0 whose
        // only non-zero element is -1 in row 2, X takes Z's default times -1 and Z's curve with
        // negated keys.
        int source = target;
        double sign = 1.0;
        for (int row = 0; row < 3; ++row)
        {
            if (conversion.Element(row, target) != 0.0)
            {
                source = row;
                sign = conversion.Element(row, target) < 0.0 ? -1.0 : 1.0;
                break;
            }
        }
        node->WriteChannelValue(target, defaults[source] * sign);
        // Only each channel's first curve was detached, so only that curve is moved.
        if (FbxAnimCurve* curve = curves[source])
        {
            NegateCurveKeys(curve, sign);
            node->AttachCurve(curve, target, false);
        }
    }
}

void ScaleCurveNode(FbxAnimCurveNode* node, double factor)
{
    // Channels 0 to 2 are scaled; a channel whose property does not exist is left unchanged.
    for (int channel = 0; channel < 3; ++channel)
    {
        const PropertyRef property = node->ChannelPropertyAt(channel);
        if (!property.Exists())
            continue;
        node->WriteChannelValue(channel, property.ValueAsDouble() * factor);
        // The default is scaled in double, but the factor is narrowed to float before it scales
        // the keys.
        ScaleKeys(node->CurveOnChannelProperty(channel, 0), float(factor));
    }
}

} // namespace

void Install()
{
    // Registers the four functions together, so the scene conversions reach animation only through
    // SceneConversionHooks.
    SceneConversionHooks::InstallAnimationPart({&CollectCurveNodes, &ConvertTranslationCurveNodes,
                                                &ScaleCurveNodes, &ScaleLightIntensityAnimation});
}

void Remove()
{
    SceneConversionHooks::RemoveAnimationPart();
}

void NegateCurveKeys(FbxAnimCurve* curve, double factor)
{
    // Any negative factor negates, whatever its size: -0.5 and -1 both multiply the keys by -1.
    if (factor < 0.0)
        ScaleKeys(curve, -1.0f);
}

void CollectCurveNodes(FbxNode* node, ConversionNodeSet& set)
{
    // A node in no scene has no stacks and is left alone.
    FbxScene* scene = FbxScene::SceneOf(node);
    if (!scene)
        return;
    KitStringPtrArray names;
    scene->ListAnimStackNames(names);
    const ObjectFilter stacks = ObjectFilter::ForClass(FbxAnimStack::ClassId);
    for (int i = 0; i < names.Count(); ++i)
    {
        const KitString* name = names.At(i);
        // Each listed name is resolved to the first stack of that name that is a source of the
        // scene's root property.
        const FbxAnimStack* stack = CastToAnimStack(
            scene->RootProperty().SourceObjectOfNamed(stacks, name ? name->ConstChars() : "", 0));
        const FbxAnimLayer* layer = stack ? stack->LayerAt(0) : nullptr;
        // A stack without a first layer is skipped entirely, translation curve nodes in its later
        // layers included.
        if (!layer)
            continue;
        // Every blend mode mixes translations linearly, axis by axis, so the channels of every
        // layer move and scale alike: a stack may key a node in later layers only. Scalings may
        // multiply across layers and are taken from the first layer alone, as are rotations.
        for (int j = 0; j < stack->LayerCount(); ++j)
            AppendIfPresent(set.translationCurveNodes_,
                            CurveNodeInLayer(node->lclTranslation, stack->LayerAt(j)));
        AppendIfPresent(set.rotationCurveNodes_, CurveNodeInLayer(node->lclRotation, layer));
        AppendIfPresent(set.scalingCurveNodes_, CurveNodeInLayer(node->lclScaling, layer));
    }
}

void ConvertTranslationCurveNodes(const KitArray<FbxObject*>& curveNodes,
                                  const Matrix4d& conversion)
{
    for (FbxObject* object : curveNodes)
    {
        if (FbxAnimCurveNode* node = AsCurveNode(object))
            ConvertTranslationCurveNode(node, conversion);
    }
}

void ScaleCurveNodes(const KitArray<FbxObject*>& curveNodes, double factor)
{
    for (FbxObject* object : curveNodes)
    {
        if (FbxAnimCurveNode* node = AsCurveNode(object))
            ScaleCurveNode(node, factor);
    }
}

void ScaleLightIntensityAnimation(FbxNode* node, FbxLight* light, double factor)
{
    FbxScene* scene = FbxScene::SceneOf(node);
    // A factor of exactly 1.0 changes nothing, so the function returns early.
    if (!scene || !light || factor == 1.0)
        return;
    const PropertyRef& intensity = light->intensity;
    // Visits every source stack until SourceAnimStackAt gives something that is not a stack, and
    // then every layer of each stack.
    for (int i = 0; FbxAnimStack* stack = CastToAnimStack(scene->SourceAnimStackAt(i)); ++i)
    {
        for (int j = 0; j < stack->LayerCount(); ++j)
        {
            FbxAnimCurveNode* curveNode = CurveNodeInLayer(intensity, stack->LayerAt(j));
            if (!curveNode)
                continue;
            // The default is read as float, multiplied in float and written back as double: a
            // default of 100 with a factor of 0.01 becomes 1.
            const float value = curveNode->ChannelValueAt(0, 0.0f);
            curveNode->WriteChannelValue(0, double(value * float(factor)));
            const int channel = curveNode->IndexOfChannel("Intensity");
            // Without a channel named Intensity only the default is scaled; the default always
            // uses channel 0.
            if (channel >= 0)
                ScaleKeys(curveNode->CurveOnChannelProperty(channel, 0), float(factor));
        }
    }
}

} // namespace SceneCurveConversion

} // namespace kit
