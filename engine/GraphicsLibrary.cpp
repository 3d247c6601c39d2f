/*
 * Registers the resource factories first, then TextureCube as a name only, then calls
 * RegisterObject on each drawing-related scene component.
 */
#include "engine/GraphicsLibrary.h"

#include "engine/Camera.h"
#include "engine/Context.h"
#include "engine/DebugRenderer.h"
#include "engine/Image.h"
#include "engine/Light.h"
#include "engine/Material.h"
#include "engine/Model.h"
#include "engine/Octree.h"
#include "engine/StaticModel.h"
#include "engine/Technique.h"
#include "engine/Texture2D.h"
#include "engine/Zone.h"

namespace Urho3D
{

void RegisterGraphicsLibrary(Context* context)
{
    context->RegisterFactory<Model>();
    context->RegisterFactory<Material>();
    context->RegisterFactory<Technique>();
    context->RegisterFactory<Texture2D>();
    context->RegisterFactory<Image>();
    // Known only by name: GetTypeName resolves its hash, but this call adds no factory.
    context->RegisterTypeName("TextureCube");
    Octree::RegisterObject(context);
    DebugRenderer::RegisterObject(context);
    Zone::RegisterObject(context);
    StaticModel::RegisterObject(context);
    Camera::RegisterObject(context);
    Light::RegisterObject(context);
}

} // namespace Urho3D
