#include "converter/AnimationDesc.h"

AnimationDesc::AnimationDesc(const Urho3D::XMLElement& entry)
    : name(entry.GetAttribute("name")), from(entry.GetInt("from")), to(entry.GetInt("to")),
      children(entry.HasAttribute("children") ? entry.GetBool("children") : true)
{
}
