#include "engine/GraphicsLibrary.h"

#include "engine/Camera.h"
#include "engine/Context.h"
#include "engine/DebugRenderer.h"
#include "engine/Light.h"
#include "engine/Octree.h"
#include "engine/StaticModel.h"
#include "engine/Zone.h"

namespace Urho3D
{

void RegisterGraphicsLibrary(Context* context)
{
    for (const char* typeName : {"Model", "Material", "Texture2D", "TextureCube"})
        context->RegisterTypeName(typeName);
    Octree::RegisterObject(context);
    DebugRenderer::RegisterObject(context);
    Zone::RegisterObject(context);
    StaticModel::RegisterObject(context);
    Camera::RegisterObject(context);
    Light::RegisterObject(context);
}

} // namespace Urho3D
