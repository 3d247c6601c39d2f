// The media an object collector finds through a node's geometry: the node's materials, once per
// layer that has a material element, and the textures of every texture element (or their
// first videos). Installed into the collector when the geometry layer starts.
#pragma once

#include "foundation/KitArray.h"
#include "scene/ObjectCollector.h"

namespace kit
{

namespace CollectorGeometryMedia
{

void Install();
void Remove();

// Elements in Index mode are skipped; one group per layer (materials) or per layer and channel
// (textures, videos), groupEnds holding the end of each group in objects.
void Collect(const FbxNodeAttribute* geometry, const FbxNode* node, ObjectCollector::Kind kind,
             KitArray<FbxObject*>& objects, KitArray<int>& groupEnds);

} // namespace CollectorGeometryMedia

} // namespace kit
