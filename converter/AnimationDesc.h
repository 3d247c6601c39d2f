#pragma once
// One "animation" entry of the settings: which frames of a node to sample, under which name,
// and whether the node's descendants come along.

#include "engine/XMLElement.h"

#include <cstdint>

struct AnimationDesc
{
    AnimationDesc(const Urho3D::String& name, int32_t from, int32_t to, bool children)
        : name(name), from(from), to(to), children(children)
    {
    }
    // Absent "from" and "to" read as 0; an absent "children" means the whole subtree.
    explicit AnimationDesc(const Urho3D::XMLElement& entry);

    // May be empty.
    Urho3D::String name;
    // First and last frame, both sampled; nothing is sampled when from is beyond to.
    int32_t from;
    int32_t to;
    bool children;
};
