#pragma once
// Debug geometry drawing of a scene, here only its one saved setting.

#include "engine/Component.h"

namespace Urho3D
{

class DebugRenderer : public Component
{
    URHO3D_OBJECT(DebugRenderer, Component)

public:
    explicit DebugRenderer(Context* context) : Component(context) {}

    static void RegisterObject(Context* context);

    void SetLineAntiAlias(bool enable) { lineAntiAlias_ = enable; }
    bool GetLineAntiAlias() const { return lineAntiAlias_; }

private:
    bool lineAntiAlias_ = false;
};

} // namespace Urho3D
