#pragma once
// Base of the objects that object animations can drive (nodes and components). A track
// name of an object animation is resolved against the animated object: this base takes
// the whole name as one of its own attributes; Node follows child and component paths.

#include "engine/Serializable.h"

namespace Urho3D
{

class Animatable : public Serializable
{
    URHO3D_OBJECT(Animatable, Serializable)

public:
    explicit Animatable(Context* context) : Serializable(context) {}

    // The object a track name addresses, with outName set to the attribute's name; null
    // (outName untouched) when the name addresses nothing.
    virtual Animatable* FindAttributeAnimationTarget(const String& name, String& outName);
};

} // namespace Urho3D
