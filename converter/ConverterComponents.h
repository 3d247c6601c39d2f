#pragma once
// The two components the converter defines, made known to the engine so that settings
// entries can add them by type name and scenes save them.

namespace Urho3D
{
class Context;
}

// NodeAnimationController, then PlanarReflection.
void RegisterConverterComponents(Urho3D::Context* context);
