/*
 * Registers the DebugRenderer factory and its one saved attribute, "Line Antialias", read and
 * written through its accessors with default false.
 */
#include "engine/DebugRenderer.h"

#include "engine/Context.h"

namespace Urho3D
{

void DebugRenderer::RegisterObject(Context* context)
{
    context->RegisterFactory<DebugRenderer>();
    context->RegisterAttribute<DebugRenderer>(
        AccessorAttribute(VAR_BOOL, "Line Antialias", &DebugRenderer::GetLineAntiAlias,
                          &DebugRenderer::SetLineAntiAlias, false));
}

} // namespace Urho3D
