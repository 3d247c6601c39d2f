#pragma once
// Registers the drawing-related scene components (Octree, DebugRenderer, Zone,
// StaticModel, Camera, Light) and the resource types they refer to (Model, Material,
// Technique, Texture2D, Image; TextureCube by name only), so that references print as
// "TypeName;name" and the resource cache can load them.

namespace Urho3D
{

class Context;

void RegisterGraphicsLibrary(Context* context);

} // namespace Urho3D
