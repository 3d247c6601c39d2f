// What the geometry layer sets up for the whole process when the first object manager starts
// and takes down with the last one: the hooks through which the layers below reach geometry
// (the skin-cluster half of the scene conversions, the media of the object collectors).
#pragma once

namespace kit
{

namespace GeometryServices
{
void Start();
void Stop();
} // namespace GeometryServices

} // namespace kit
