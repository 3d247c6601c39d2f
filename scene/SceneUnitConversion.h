// The conversion of a whole scene from the unit its settings hold into another: the root's
// children take the change (their translations, scalings, animation and pivots), every node
// below the root its limits, lights their shape values and intensity animation, cameras their
// clip planes, skin clusters and poses their matrices; the settings record the old and the new
// unit. The
// converter itself keeps each scene in the unit its file declares.
#pragma once

#include "foundation/AffineMatrix.h"
#include "foundation/UnitScale.h"

namespace kit
{

class FbxNode;
class FbxScene;

// What a unit conversion rewrites besides the top of the node tree.
struct UnitConversionOptions
{
    // The scaling of nodes that do not inherit their parent's ("Rrs").
    bool ownScalingNodes = true;
    bool limits = true;
    bool skinClusters = true;
    bool lightIntensityAnimation = true;
    bool lightShapes = true;
    bool cameraClipPlanes = true;
};

class SceneUnitConversion
{
public:
    static void ApplyToScene(const UnitScale& target, FbxScene* scene,
                             const UnitConversionOptions& options);
    // The node part alone, below the root, from the source unit.
    static void ConvertNodesFrom(const UnitScale& target, FbxNode* root, const UnitScale& source,
                                 const UnitConversionOptions& options);
    // For an "Fbx_Root" node (scene/FbxRootNode.h) of a scene in another unit: the node's
    // "Lcl Scaling" becomes the change (times the target's multiplier), everything below it and
    // the poses are converted, and the target becomes the scene's unit ("OriginalUnitScaleFactor"
    // stays).
    static void ApplyToNodeSubtree(const UnitScale& target, FbxScene* scene, FbxNode* node,
                                   const UnitConversionOptions& options);
    // Rewrites the rotation pivot, rotation offset and scaling offset of pivot set 0 so that a
    // node whose translation and scaling were just multiplied by k keeps its shape: local is
    // its local transform before the change.
    static void RecomputePivots(FbxNode* node, double k, const AffineMatrix& local);
};

} // namespace kit
