/*
 * Implements the component's attribute registration, its animation list and its cache of track
 * targets. Animations arrive through AddAnimation or the "Animations" attribute. Each track name
 * is resolved once through the owning node into a weak target and an attribute name, which are
 * stored in targets_, and FindAttributeAnimationTarget answers from that map. ApplyAttributes
 * builds the map only on its first call, and after that SetAnimationsAttr rebuilds it.
 */
#include "converter/NodeAnimationController.h"

#include "engine/Context.h"
#include "engine/Node.h"
#include "engine/ResourceCache.h"

namespace Urho3D
{

void NodeAnimationController::RegisterWithContext(Context* context)
{
    context->RegisterFactory<NodeAnimationController>();
    const StringHash animationType = ObjectAnimation::GetTypeStatic();
    context->RegisterAttribute<NodeAnimationController>(AccessorAttribute(
        VAR_RESOURCEREFLIST, "Animations", &NodeAnimationController::GetAnimationsAttr,
        &NodeAnimationController::SetAnimationsAttr, ResourceRefList(animationType)));
    context->RegisterAttribute<NodeAnimationController>(AccessorAttribute(
        VAR_STRINGVECTOR, "Animation Names", &NodeAnimationController::GetAnimationNames,
        &NodeAnimationController::SetAnimationNamesAttr, StringVector()));
    context->RegisterAttribute<NodeAnimationController>(AccessorAttribute(
        VAR_RESOURCEREF, "Default Animation", &NodeAnimationController::GetDefaultAnimationAttr,
        &NodeAnimationController::SetDefaultAnimationAttr, ResourceRef(animationType)));
}

void NodeAnimationController::AddAnimation(ObjectAnimation* animation)
{
    animations_.emplace_back(animation);
    // A null entry stays in the list, and GetAnimationsAttr saves it as an empty name.
    if (animation)
        ResolveTargetsOf(*animation);
}

void NodeAnimationController::ApplyAttributes()
{
    // Later changes made through SetAnimationsAttr rebuild the map themselves, so repeated loader
    // calls do not redo the work.
    if (attributesApplied_)
        return;
    RebuildTargets();
    attributesApplied_ = true;
}

Animatable* NodeAnimationController::FindAttributeAnimationTarget(const String& name,
                                                                  String& outName)
{
    const auto found = targets_.find(name);
    if (found == targets_.end())
        return nullptr;
    outName = found->second.second;
    return found->second.first.Get();
}

void NodeAnimationController::RebuildTargets()
{
    // Clearing first resolves every name against the node's current tree, and an earlier animation
    // wins a track name it shares with a later one.
    targets_.clear();
    for (const SharedPtr<ObjectAnimation>& animation : animations_)
        if (animation)
            ResolveTargetsOf(*animation);
}

void NodeAnimationController::ResolveTargetsOf(const ObjectAnimation& animation)
{
    Node* node = GetNode();
    // A component not yet on a node resolves nothing, so RebuildTargets must run once it is
    // attached.
    if (!node)
        return;
    for (const AttributeAnimationTrack& track : animation.GetTracks())
    {
        // A name the node could not resolve is not stored, so each later animation holding that
        // name asks again.
        if (targets_.count(track.name_))
            continue;
        String attributeName;
        if (Animatable* target = node->FindAttributeAnimationTarget(track.name_, attributeName))
            targets_.emplace(track.name_,
                             std::make_pair(WeakPtr<Animatable>(target), attributeName));
    }
}

ResourceRefList NodeAnimationController::GetAnimationsAttr() const
{
    ResourceRefList value(ObjectAnimation::GetTypeStatic());
    for (const SharedPtr<ObjectAnimation>& animation : animations_)
        value.names_.push_back(animation ? animation->GetName() : String());
    return value;
}

void NodeAnimationController::SetAnimationsAttr(const ResourceRefList& value)
{
    ResourceCache* cache = context_->GetSubsystem<ResourceCache>();
    // Three names with one missing from the cache give three entries, and the third is null.
    animations_.resize(value.names_.size());
    for (std::size_t i = 0; i < value.names_.size(); ++i)
        animations_[i] = cache ? cache->GetResource<ObjectAnimation>(value.names_[i]) : nullptr;
    // Before ApplyAttributes has run, the map is built once there instead.
    if (attributesApplied_)
        RebuildTargets();
}

ResourceRef NodeAnimationController::GetDefaultAnimationAttr() const
{
    return ResourceRef(ObjectAnimation::GetTypeStatic(),
                       defaultAnimation_ ? defaultAnimation_->GetName() : String());
}

void NodeAnimationController::SetDefaultAnimationAttr(const ResourceRef& value)
{
    ResourceCache* cache = context_->GetSubsystem<ResourceCache>();
    // A missing name, or a cache that is unavailable, leaves no default animation.
    defaultAnimation_ = cache ? cache->GetResource<ObjectAnimation>(value.name_) : nullptr;
}

} // namespace Urho3D
