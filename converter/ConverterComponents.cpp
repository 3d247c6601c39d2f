/*
 * Registers the converter's two component types with the engine context, in a fixed order.
 */
#include "converter/ConverterComponents.h"

#include "converter/NodeAnimationController.h"
#include "converter/PlanarReflection.h"

void RegisterConverterComponents(Urho3D::Context* context)
{
    Urho3D::NodeAnimationController::RegisterWithContext(context);
    Urho3D::PlanarReflection::RegisterWithContext(context);
}
