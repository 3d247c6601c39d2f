#include "geometry/GeometryServices.h"

#include "geometry/SkinClusterConversion.h"

namespace kit
{

namespace GeometryServices
{

void Start()
{
    SkinClusterConversion::Install();
}

void Stop()
{
    SkinClusterConversion::Remove();
}

} // namespace GeometryServices

} // namespace kit
