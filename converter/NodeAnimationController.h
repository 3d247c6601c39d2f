#pragma once
// The component that lists a node's object animations: the animations themselves, the name
// each was asked for under, and the node's rest animation, all three saved with the scene so
// that an application finds a node's animations by name. It also remembers, per track name,
// which object and attribute the node resolves the track to. In the converter it only
// collects and saves; it plays nothing.

#include "engine/Component.h"
#include "engine/ObjectAnimation.h"
#include "engine/ResourceRef.h"

#include <unordered_map>
#include <utility>

namespace Urho3D
{

class NodeAnimationController : public Component
{
    URHO3D_OBJECT(NodeAnimationController, Component)

public:
    explicit NodeAnimationController(Context* context) : Component(context) {}

    // The factory, then "Animations", "Animation Names" and "Default Animation".
    static void RegisterWithContext(Context* context);

    // Appends the animation (null allowed) and resolves those of its track names that are not
    // resolved yet. The names resolved before stay: the converter adds animations to a node
    // whose tree is complete, and a node's own text may give it thousands of them, each of
    // which would otherwise resolve every name of all before it again.
    void AddAnimation(ObjectAnimation* animation);
    void AddAnimationName(const String& name) { animationNames_.push_back(name); }
    void SetDefaultAnimation(ObjectAnimation* animation) { defaultAnimation_ = animation; }

    const Vector<SharedPtr<ObjectAnimation>>& GetAnimations() const { return animations_; }
    const StringVector& GetAnimationNames() const { return animationNames_; }
    ObjectAnimation* GetDefaultAnimation() const { return defaultAnimation_; }

    // Resolves the tracks once, when a loader has set every attribute.
    void ApplyAttributes() override;
    // The object and attribute the node resolved the track name to, while that object lives;
    // null (outName untouched) for a name that was not resolved.
    Animatable* FindAttributeAnimationTarget(const String& name, String& outName) override;

    // Asks the node to resolve the track names of every animation held, first name first.
    void RebuildTargets();

private:
    // Asks the node to resolve the animation's track names that have no target yet.
    void ResolveTargetsOf(const ObjectAnimation& animation);

    ResourceRefList GetAnimationsAttr() const;
    // Looks the names up in the resource cache, which decides where a name may lead; a name
    // that is not found there or does not load leaves its entry null.
    void SetAnimationsAttr(const ResourceRefList& value);
    void SetAnimationNamesAttr(const StringVector& names) { animationNames_ = names; }
    ResourceRef GetDefaultAnimationAttr() const;
    void SetDefaultAnimationAttr(const ResourceRef& value);

    Vector<SharedPtr<ObjectAnimation>> animations_;
    SharedPtr<ObjectAnimation> defaultAnimation_;
    StringVector animationNames_;
    // Track name to the resolved object (not owned) and its attribute name.
    std::unordered_map<String, std::pair<WeakPtr<Animatable>, String>> targets_;
    bool attributesApplied_ = false;
};

} // namespace Urho3D
