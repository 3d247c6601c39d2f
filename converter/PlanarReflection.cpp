/*
 * Registers the component and its one attribute, ties each EndViewUpdate to an empty handler, and
 * passes a node to Component only where a graphics subsystem exists; AddShaderDefine adds a define
 * at most once.
 */
#include "converter/PlanarReflection.h"

#include "engine/Context.h"
#include "engine/Node.h"

namespace Urho3D
{

PlanarReflection::PlanarReflection(Context* context) : Component(context)
{
    // The lambda captures this, so the destructor has to drop the subscription before the object
    // goes.
    context->SubscribeToEvent(this, StringHash("EndViewUpdate"),
                              [this](StringHash eventType, VariantMap& eventData)
                              { HandleEndViewUpdate(eventType, eventData); });
}

PlanarReflection::~PlanarReflection()
{
    context_->UnsubscribeFromAllEvents(this);
}

void PlanarReflection::RegisterWithContext(Context* context)
{
    context->RegisterFactory<PlanarReflection>();
    context->RegisterAttribute<PlanarReflection>(MemberAttribute(
        VAR_INTVECTOR2, "Texture Size", &PlanarReflection::textureSize_, IntVector2(1024, 768)));
}

void PlanarReflection::OnNodeSet(Node* node)
{
    if (!context_->GetSubsystem(StringHash("Graphics")))
        return;
    Component::OnNodeSet(node);
}

void PlanarReflection::HandleEndViewUpdate(StringHash, VariantMap&) {}

String AddShaderDefine(const String& defines, const String& define)
{
    // A plain substring test: "FOO" already counts as held in "FOOBAR", and nothing is appended
    // then.
    if (defines.find(define) != String::npos)
        return defines;
    return defines + " " + define;
}

} // namespace Urho3D
