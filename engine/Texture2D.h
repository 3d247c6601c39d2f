#pragma once
// A two-dimensional texture, known by its resource name only (no pixels are loaded: there
// is no graphics device). Loading one "succeeds" without reading its file.

#include "engine/Texture.h"

namespace Urho3D
{

class Texture2D : public Texture
{
    URHO3D_OBJECT(Texture2D, Texture)

public:
    explicit Texture2D(Context* context) : Texture(context) {}

    bool BeginLoad(Deserializer&) override { return true; }
};

} // namespace Urho3D
