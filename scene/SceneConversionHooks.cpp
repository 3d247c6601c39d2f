#include "scene/SceneConversionHooks.h"

namespace kit
{

namespace SceneConversionHooks
{

namespace
{
AnimationPart animationPart{};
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

} // namespace SceneConversionHooks

} // namespace kit
