#pragma once
// The component that turns the first material of its node's static model into a planar
// mirror in an application that renders: it renders the scene through a reflection camera
// into a texture, which the material shows with the "PLANAR_REFLECTION" shader define. The
// converter has no graphics: there the component only holds and saves its "Texture Size",
// and attaching it to a node changes nothing.

#include "engine/Component.h"

namespace Urho3D
{

class PlanarReflection : public Component
{
    URHO3D_OBJECT(PlanarReflection, Component)

public:
    // Subscribes to every "EndViewUpdate", from any sender.
    explicit PlanarReflection(Context* context);
    ~PlanarReflection() override;

    // The factory, then "Texture Size".
    static void RegisterWithContext(Context* context);

    // Stored as given; the texture is sized from it only when a view is rendered.
    void SetTextureSize(const IntVector2& size) { textureSize_ = size; }
    const IntVector2& GetTextureSize() const { return textureSize_; }

protected:
    // Without a graphics subsystem, which the converter never has, returns at once.
    void OnNodeSet(Node* node) override;

private:
    // Called after each rendered view. The reflection is rendered by the application that
    // loads the scene; a process without graphics renders no view, so there is nothing to do.
    void HandleEndViewUpdate(StringHash eventType, VariantMap& eventData);

    IntVector2 textureSize_{1024, 768};
};

// The shader defines with the define appended after a blank, unless the text already holds
// it anywhere.
String AddShaderDefine(const String& defines, const String& define);

} // namespace Urho3D
