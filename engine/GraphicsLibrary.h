#pragma once
// Registers the drawing-related scene components (Octree, DebugRenderer, Zone,
// StaticModel, Camera, Light) and the names of the resource types their attributes
// refer to, so references print as "TypeName;name".

namespace Urho3D
{

class Context;

void RegisterGraphicsLibrary(Context* context);

} // namespace Urho3D
