// What the animation layer sets up for the whole process when the first object manager starts
// and takes down with the last one: the key storage's pools and the hooks through which the
// layers below reach animation (the documents' take-record applier, the curve half of the scene
// conversions, the scenes' evaluators).
#pragma once

namespace kit
{

namespace AnimationServices
{
void Start();
void Stop();
} // namespace AnimationServices

} // namespace kit
