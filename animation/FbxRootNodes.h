// Converting a scene through an extra top node named like "Fbx_Root" (scene/FbxRootNode.h),
// and taking such nodes out again. Removing one needs its global transform, which only the
// evaluator gives, so both live in the animation layer.
#pragma once

namespace kit
{

class AxisConvention;
class FbxScene;
class UnitScale;
struct UnitConversionOptions;

// For each "Fbx_Root" child of the root: its global X rotation tells the convention its
// subtree is in (-90 predefined 0, 90 predefined 1, 0 the scene's, else predefined 1) and its
// X scaling times the scene's scale factor the unit (a zero scaling counting as 1); the subtree
// is converted from those into the scene's, its children move to the root (last child first)
// and the node is destroyed. False without a scene or root.
bool RemoveFbxRootNodes(FbxScene* scene);

// Removes the "Fbx_Root" nodes; then, when the scene's convention or unit differs from the
// given ones, hangs every child of the root under a new "Fbx_Root" node that takes the change
// as its rotation and scaling. False without a scene.
bool ConvertThroughFbxRoot(FbxScene* scene, const AxisConvention& convention,
                           const UnitScale& unit, const UnitConversionOptions& options);

} // namespace kit
