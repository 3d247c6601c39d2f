// The geometry half of the scene conversions (axis and unit): the bind matrices of a node's
// skin clusters follow the scene into its new convention or unit. Installed into the scene
// layer's conversion hooks when the geometry layer starts.
#pragma once

#include "foundation/Matrix4d.h"

namespace kit
{

class FbxNode;

namespace SkinClusterConversion
{

void Install();
void Remove();

// For every cluster of every skin of the node's geometry, in order: its transform, link
// transform and associate transform become matrix x the former one. Control points are left.
void TransformSkinClusters(FbxNode* node, const Matrix4d& matrix);

} // namespace SkinClusterConversion

} // namespace kit
