// Where a camera looks at a time. It needs the global transforms of the camera's node and of
// its look-at target, which only the evaluator computes, so it lives here beside the node
// transform queries rather than on FbxCamera.
#pragma once

#include "foundation/TimeValue.h"
#include "foundation/Vec4d.h"

namespace kit
{

class FbxCamera;

// The point the camera looks at: with a look-at target on its node, the target's global
// translation (w 0); else, when the node's "Lcl Rotation" is animated in the current layer,
// the point one unit along the node's X axis (w 1); else (and for a camera on no node)
// "InterestPosition" with w 1. Global transforms use pivot set 0, without targets.
Vec4d LookAtPositionAt(const FbxCamera& camera, TimeValue time);

} // namespace kit
