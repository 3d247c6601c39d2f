#pragma once
// The scene's spatial index, here only its saved settings: the box it covers and its
// number of subdivision levels.

#include "engine/BoundingBox.h"
#include "engine/Component.h"

namespace Urho3D
{

class Octree : public Component
{
    URHO3D_OBJECT(Octree, Component)

public:
    explicit Octree(Context* context) : Component(context) {}

    static void RegisterObject(Context* context);

    void SetSize(const BoundingBox& box, unsigned numLevels);
    BoundingBox GetBoundingBox() const { return BoundingBox(boxMin_, boxMax_); }
    unsigned GetNumLevels() const { return numLevels_; }

private:
    Vector3 boxMin_{-1000.0f, -1000.0f, -1000.0f};
    Vector3 boxMax_{1000.0f, 1000.0f, 1000.0f};
    unsigned numLevels_ = 8;
};

} // namespace Urho3D
