/*
 * Holds one installed copy of each part. Installing replaces the whole part, and removing resets
 * every entry to null. The getters return references to this storage, so later installs show
 * through them.
 */
#include "scene/SceneConversionHooks.h"

namespace kit
{

namespace SceneConversionHooks
{

namespace
{
AnimationPart animationPart{};
GeometryPart geometryPart{};
} // namespace

void InstallAnimationPart(const AnimationPart& part)
{
    animationPart = part;
}

void RemoveAnimationPart()
{
    animationPart = AnimationPart{};
}

const AnimationPart& Animation()
{
    return animationPart;
}

void InstallGeometryPart(const GeometryPart& part)
{
    geometryPart = part;
}

void RemoveGeometryPart()
{
    geometryPart = GeometryPart{};
}

const GeometryPart& Geometry()
{
    return geometryPart;
}

} // namespace SceneConversionHooks

} // namespace kit
