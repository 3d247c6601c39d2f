/*
 * The object itself is the target; the whole name is the attribute name.
 */
#include "engine/Animatable.h"

namespace Urho3D
{

Animatable* Animatable::FindAttributeAnimationTarget(const String& name, String& outName)
{
    outName = name;
    return this;
}

} // namespace Urho3D
