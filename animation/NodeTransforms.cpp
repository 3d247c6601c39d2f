/*
 * Answers transform queries on a node and finds its animation time span. Each transform query
 * finds the node's evaluator, asks it for the node's record at the time and pivot set, and returns
 * one member of that record by reference. Without an evaluator, the member comes from
 * NodeEvalRecord::None(). The span queries start from an inverted span (infinite start, minus
 * infinite end) and widen it with each curve node that feeds a property of a node in the walked
 * tree, or of its default attribute, and that belongs to the given layer.
 */
#include "animation/NodeTransforms.h"

#include "animation/FbxAnimCurveNode.h"
#include "animation/FbxAnimEvalClassic.h"
#include "animation/FbxAnimEvaluator.h"
#include "animation/FbxAnimLayer.h"
#include "animation/FbxAnimStack.h"
#include "objects/ObjectFilter.h"
#include "scene/FbxNode.h"
#include "scene/FbxScene.h"
#include "scene/NodeTreeWalk.h"

namespace kit
{

namespace
{

// Widens the span with the layer's curve nodes of every property of the object.
bool AccumulateObject(const FbxObject* object, TimeSpan& span, const FbxAnimLayer* layer)
{
    const ObjectFilter curveNodes = ObjectFilter::ForClass(FbxAnimCurveNode::ClassId);
    bool widened = false;
    for (PropertyRef property = object->PropertyWalkStart(); property.Exists();
         property = object->PropertyWalkNext(property))
    {
        const int count = property.SourceObjectCountOf(curveNodes);
        for (int i = 0; i < count; ++i)
        {
            const auto* node =
                static_cast<const FbxAnimCurveNode*>(property.SourceObjectOfAt(curveNodes, i));
            // Curve nodes that are not sources of the layer's root property belong to other layers
            // and are skipped. The result is true when any node's KeySpanOfChannels widened the
            // span.
            if (layer->RootProperty().HasSourceObject(node))
                widened |= node->KeySpanOfChannels(span);
        }
    }
    return widened;
}

} // namespace

FbxAnimEvaluator* NodeTransforms::EvaluatorFor(const FbxNode* node)
{
    FbxObject* evaluator = node ? node->EvaluatorOf() : nullptr;
    if (!evaluator)
        return nullptr;
    // Asked twice per node and frame: the one evaluator class is known without a class walk.
    const ClassRef evaluatorClass = evaluator->ClassOf();
    // Any class that is neither the classic evaluator nor derived from FbxAnimEvaluator gives
    // null, so the queries fall back to NodeEvalRecord::None().
    return evaluatorClass == FbxAnimEvalClassic::ClassId ||
                   evaluatorClass.IsA(FbxAnimEvaluator::ClassId)
               ? static_cast<FbxAnimEvaluator*>(evaluator)
               : nullptr;
}

const NodeEvalRecord& NodeTransforms::StateOf(FbxNode* node, TimeValue time, int pivotSet,
                                              bool applyTargets, bool force)
{
    if (FbxAnimEvaluator* evaluator = EvaluatorFor(node))
        return evaluator->NodeStateAt(node, time, pivotSet, applyTargets, force);
    return NodeEvalRecord::None();
}

const AffineMatrix& NodeTransforms::GlobalTransformAt(FbxNode* node, TimeValue time, int pivotSet,
                                                      bool applyTargets, bool force)
{
    // Each accessor goes through StateOf on its own, so reading two members asks the evaluator
    // twice; StateOf gives all the members from one call.
    return StateOf(node, time, pivotSet, applyTargets, force).globalMatrix;
}

const AffineMatrix& NodeTransforms::LocalTransformAt(FbxNode* node, TimeValue time, int pivotSet,
                                                     bool applyTargets, bool force)
{
    return StateOf(node, time, pivotSet, applyTargets, force).localMatrix;
}

const Vec4d& NodeTransforms::LocalTranslationAt(FbxNode* node, TimeValue time, int pivotSet,
                                                bool applyTargets, bool force)
{
    return StateOf(node, time, pivotSet, applyTargets, force).translation;
}

const Vec4d& NodeTransforms::LocalRotationAt(FbxNode* node, TimeValue time, int pivotSet,
                                             bool applyTargets, bool force)
{
    return StateOf(node, time, pivotSet, applyTargets, force).rotation;
}

const Vec4d& NodeTransforms::LocalScalingAt(FbxNode* node, TimeValue time, int pivotSet,
                                            bool applyTargets, bool force)
{
    return StateOf(node, time, pivotSet, applyTargets, force).scaling;
}

void NodeTransforms::LoadPivotSetIntoTransformData(FbxNode* node, int pivotSet)
{
    // Any pivot set other than the destination one counts as the source set.
    const PivotSetId set = pivotSet == kDestinationPivotSet ? kDestinationPivotSet
                                                             : kSourcePivotSet;
    // The chosen set's rotation order, rotation space for limits, offsets, pivots, and pre- and
    // post-rotations are copied into the node's transform data.
    NodeTransformData& data = node->TransformData();
    data.WriteRotationOrder(node->RotationOrderOf(set));
    data.WriteRotationSpaceForLimitOnly(node->RotationSpaceForLimitOnlyOf(set));
    data.WriteRotationOffset(node->RotationOffsetOf(set));
    data.WriteRotationPivot(node->RotationPivotOf(set));
    data.WritePreRotation(node->PreRotationOf(set));
    data.WritePostRotation(node->PostRotationOf(set));
    data.WriteScalingOffset(node->ScalingOffsetOf(set));
    data.WriteScalingPivot(node->ScalingPivotOf(set));
}

bool NodeTransforms::AnimationTimeSpan(const FbxNode* node, TimeSpan& span, FbxAnimStack* stack,
                                       int layerIndex)
{
    // The span starts inverted so that the first key found sets both ends; when nothing widens it,
    // it stays inverted and the result is false.
    span = TimeSpan(TimeValue::Infinite(), TimeValue::MinusInfinite());
    if (!stack)
    {
        const FbxScene* scene = FbxScene::SceneOf(node);
        // Without a stack, the scene's first source animation stack is used; with no scene, or no
        // stack there, the result is false.
        stack = scene ? CastToAnimStack(scene->SourceAnimStackAt(0)) : nullptr;
    }
    const FbxAnimLayer* layer = stack ? stack->LayerAt(layerIndex) : nullptr;
    return layer && AccumulateAnimationTimeSpan(node, span, layer);
}

bool NodeTransforms::AccumulateAnimationTimeSpan(const FbxNode* node, TimeSpan& span,
                                                 const FbxAnimLayer* layer)
{
    if (!node || !layer)
        return false;
    bool widened = false;
    // The walk enters each node once, whatever the depth or the loops of the tree.
    WalkNodeTree(node,
                 [&](const FbxNode* visited, int)
                 {
                     // Each visited node counts its own properties and those of its default
                     // attribute only; its other node attributes are not looked at.
                     widened |= AccumulateObject(visited, span, layer);
                     if (const FbxNodeAttribute* attribute = visited->DefaultNodeAttribute())
                         widened |= AccumulateObject(attribute, span, layer);
                     return true;
                 });
    return widened;
}

} // namespace kit
