// What the scene layer sets up for the whole process when the first object manager starts and
// takes down with the last one: the hooks through which the layers below reach scenes (the
// clone manager's look-up of a scene's root node).
#pragma once

namespace kit
{

namespace SceneServices
{
void Start();
void Stop();
} // namespace SceneServices

} // namespace kit
