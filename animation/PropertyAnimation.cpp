/*
 * Resolves a property to the evaluator that serves it and to its curve nodes and curves in a
 * chosen layer, then reads evaluated values through that evaluator. Every curve node look-up goes
 * through CurveNodeInLayer, which asks the evaluator's CachedPropertyCurveNode and falls back to
 * the layer's creation routine only when create is set. The stack and current-layer variants only
 * choose a layer and then delegate to it. ServingEvaluator picks the evaluator: the owner's scene
 * when there is one, else the owner's manager's default. The typed readers return the type's zero,
 * or an all-zero matrix, when no evaluator is found.
 */
#include "animation/PropertyAnimation.h"

#include "animation/FbxAnimCurve.h"
#include "animation/FbxAnimCurveNode.h"
#include "animation/FbxAnimLayer.h"
#include "animation/FbxAnimStack.h"
#include "objects/FbxObjectManager.h"
#include "scene/FbxScene.h"

namespace kit
{

namespace
{

// The class is checked before the downcast; a null object or an object of another class gives
// null.
FbxAnimEvaluator* AsEvaluator(FbxObject* object)
{
    return object && object->ClassOf().IsA(FbxAnimEvaluator::ClassId)
               ? static_cast<FbxAnimEvaluator*>(object)
               : nullptr;
}

// Null for an invalid property; otherwise whatever SceneOf finds for the owner, which is null for
// an owner in no scene.
FbxScene* SceneOfOwner(const PropertyRef& property)
{
    return property.Exists() ? FbxScene::SceneOf(property.OwnerObject()) : nullptr;
}

// The scene's evaluator, else the manager's default one (made when asked to).
FbxAnimEvaluator* ServingEvaluator(const PropertyRef& property, bool make)
{
    FbxObject* owner = property.OwnerObject();
    if (!owner)
        return nullptr;
    // An owner in a scene always uses that scene's evaluator, even when the scene has none; the
    // manager's default is then not tried and the result is null.
    if (const FbxScene* scene = FbxScene::SceneOf(owner))
        return AsEvaluator(scene->EvaluatorOf());
    FbxObjectManager* manager = owner->OwnerManager();
    if (!manager)
        return nullptr;
    // make decides whether the manager may create its default evaluator; ExistingEvaluator passes
    // false, so that query never makes one.
    return AsEvaluator(make ? manager->DefaultEvaluator() : manager->ExistingDefaultEvaluator());
}

} // namespace

FbxAnimEvaluator* PropertyAnimation::Evaluator(const PropertyRef& property)
{
    return ServingEvaluator(property, true);
}

FbxAnimEvaluator* PropertyAnimation::ExistingEvaluator(const PropertyRef& property)
{
    return ServingEvaluator(property, false);
}

FbxAnimCurveNode* PropertyAnimation::CurveNodeInLayer(const PropertyRef& property,
                                                      FbxAnimLayer* layer, bool create)
{
    // An ownerless property or a null layer gives null before any creation is tried.
    if (!property.Exists() || !property.OwnerObject() || !layer)
        return nullptr;
    FbxAnimEvaluator* evaluator = Evaluator(property);
    // An existing curve node is found only through the evaluator; with no evaluator, a create
    // request always makes a new node in the layer and a plain look-up gives null.
    FbxAnimCurveNode* node =
        evaluator ? evaluator->CachedPropertyCurveNode(property, layer) : nullptr;
    if (!node && create)
        node = layer->NewCurveNodeForProperty(property);
    return node;
}

FbxAnimCurveNode* PropertyAnimation::CurveNodeInStack(const PropertyRef& property,
                                                      FbxAnimStack* stack, bool create)
{
    FbxScene* scene = SceneOfOwner(property);
    if (!scene)
        return nullptr;
    // A property owned by a layer is looked up in that layer, and the stack argument is ignored.
    if (FbxAnimLayer* own = CastToAnimLayer(property.OwnerObject()))
        return CurveNodeInLayer(property, own, create);
    // A null stack means the scene's first source stack, not its current one.
    if (!stack)
        stack = CastToAnimStack(scene->SourceAnimStackAt(0));
    // Only the stack's first layer is searched; if LayerAt(0) gives null, CurveNodeInLayer returns
    // null.
    return stack ? CurveNodeInLayer(property, stack->LayerAt(0), create) : nullptr;
}

FbxAnimCurveNode* PropertyAnimation::CurveNodeOfCurrentLayer(const PropertyRef& property,
                                                             bool create)
{
    FbxScene* scene = SceneOfOwner(property);
    if (!scene)
        return nullptr;
    FbxAnimLayer* layer = CastToAnimLayer(property.OwnerObject());
    if (!layer)
    {
        // The current stack comes first, then the scene's first stack; the layer is the chosen
        // stack's first source layer.
        FbxObject* stack = scene->CurrentAnimStack();
        if (!stack)
            stack = scene->SourceAnimStackAt(0);
        layer = stack ? CastToAnimLayer(stack->SourceAnimLayerAt(0)) : nullptr;
    }
    return CurveNodeInLayer(property, layer, create);
}

FbxAnimCurveNode* PropertyAnimation::CreateCurveNodeInLayer(const PropertyRef& property,
                                                            FbxAnimLayer* layer)
{
    return layer ? layer->NewCurveNodeForProperty(property) : nullptr;
}

FbxAnimCurve* PropertyAnimation::CurveInLayer(const PropertyRef& property, FbxAnimLayer* layer,
                                              const char* nodeName, const char* channelName,
                                              bool create)
{
    // Curves are addressed by node name, so a null or empty name is refused before any curve node
    // could be created.
    if (!property.Exists() || !layer || !nodeName || !*nodeName)
        return nullptr;
    FbxAnimCurveNode* node = CurveNodeInLayer(property, layer, create);
    if (!node)
        return nullptr;
    // The channel must already exist on the curve node; create adds only a curve, never a channel.
    const int channel = node->IndexOfChannel(channelName);
    if (channel < 0)
        return nullptr;
    FbxAnimCurve* curve = node->CurveOnChannel(channel, 0, nodeName);
    // A curve is made only when none was found and create is set.
    if (!curve && create)
        curve = node->NewCurveOnNamedChannel(nodeName, channelName);
    return curve;
}

bool PropertyAnimation::IsAnimatedInLayer(const PropertyRef& property, FbxAnimLayer* layer)
{
    FbxAnimCurveNode* node = nullptr;
    // With an explicit layer, only the evaluator's existing curve node counts and nothing is
    // created; a null layer uses the current layer, also without creating.
    if (layer)
    {
        FbxAnimEvaluator* evaluator = property.OwnerObject() ? Evaluator(property) : nullptr;
        node = evaluator ? evaluator->CachedPropertyCurveNode(property, layer) : nullptr;
    }
    else
    {
        node = CurveNodeOfCurrentLayer(property, false);
    }
    // A curve node with no keyed channel reads as not animated.
    return node && node->HasKeyedChannels(false);
}

ValueBox* PropertyAnimation::EvaluatedValueBox(const PropertyRef& property, TimeValue time,
                                               bool force)
{
    // Evaluator may create the manager's default evaluator for an owner in no scene, so reading a
    // value can make one.
    FbxAnimEvaluator* evaluator = Evaluator(property);
    return evaluator ? evaluator->PropertyValueAt(property, time, force) : nullptr;
}

double2 PropertyAnimation::EvaluatedAsDouble2(const PropertyRef& p, TimeValue t, bool force)
{
    FbxAnimEvaluator* evaluator = Evaluator(p);
    // Value-initialised, so every component is zero when there is no evaluator; the same holds for
    // the three- and four-component readers.
    return evaluator ? evaluator->StateAsDouble2(p, t, force) : double2{};
}

double3 PropertyAnimation::EvaluatedAsDouble3(const PropertyRef& p, TimeValue t, bool force)
{
    FbxAnimEvaluator* evaluator = Evaluator(p);
    return evaluator ? evaluator->StateAsDouble3(p, t, force) : double3{};
}

double4 PropertyAnimation::EvaluatedAsDouble4(const PropertyRef& p, TimeValue t, bool force)
{
    FbxAnimEvaluator* evaluator = Evaluator(p);
    return evaluator ? evaluator->StateAsDouble4(p, t, force) : double4{};
}

AffineMatrix PropertyAnimation::EvaluatedAsMatrix(const PropertyRef& p, TimeValue t, bool force)
{
    FbxAnimEvaluator* evaluator = Evaluator(p);
    if (evaluator)
        return evaluator->StateAsMatrix(p, t, force);
    // Without an evaluator the result is an all-zero matrix, not the identity.
    const double zeros[16] = {};
    return AffineMatrix(zeros);
}

} // namespace kit
