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
    // The entry as the settings or a node's text give it for the named node. Absent "from" and
    // "to" read as 0; an absent "children" means the whole subtree. Entries come from the input
    // file too, so a value is never guessed at: throws FbxImporterException naming the node and
    // the entry when a frame is not a 32-bit integer (blanks around it aside) or the range ends
    // before it starts.
    AnimationDesc(const Urho3D::XMLElement& entry, const Urho3D::String& nodeName);

    // May be empty.
    Urho3D::String name;
    // First and last frame, both sampled; nothing is sampled when from is beyond to.
    int32_t from;
    int32_t to;
    bool children;
};
