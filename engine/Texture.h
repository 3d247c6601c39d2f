#pragma once
// Base of the textures that materials and lights refer to. Without a graphics device a
// texture is only its resource name: the file it names is copied or generated elsewhere.

#include "engine/Resource.h"

namespace Urho3D
{

class Texture : public Resource
{
    URHO3D_OBJECT(Texture, Resource)

public:
    explicit Texture(Context* context) : Resource(context) {}
};

} // namespace Urho3D
