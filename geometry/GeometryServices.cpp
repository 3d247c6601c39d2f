/*
 * Start installs the skin-cluster conversion, then the collector media hooks; Stop removes them in
 * the reverse order.
 */
#include "geometry/GeometryServices.h"

#include "geometry/CollectorGeometryMedia.h"
#include "geometry/SkinClusterConversion.h"

namespace kit
{

namespace GeometryServices
{

void Start()
{
    SkinClusterConversion::Install();
    CollectorGeometryMedia::Install();
}

void Stop()
{
    CollectorGeometryMedia::Remove();
    SkinClusterConversion::Remove();
}

} // namespace GeometryServices

} // namespace kit
