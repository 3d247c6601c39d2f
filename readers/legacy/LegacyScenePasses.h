// Passes both legacy readers run over the scene they read: producer cameras that files write as
// ordinary camera nodes are folded into the scene's producer cameras, the camera switcher's
// indices come to index the scene's cameras, and lights take their angles from the property
// names older files used.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>

namespace kit
{

class FbxNode;
class FbxScene;
class ModelNameList;

// In name order: a node whose camera is named after a producer camera hands it over to the
// scene's producer camera of that name and is destroyed; a node holding a camera switcher
// hands the switcher over (the settings destroy the node of the switcher they held before).
// The list forgets every node destroyed; forget is told of each first.
void FoldProducerCameraNodes(FbxScene& scene, ModelNameList& nodes,
                             const std::function<void(FbxNode*)>& forget);
// Every node below the root by name: the first one of a name in a depth-first walk (each
// child's subtree before the next child), as a recursive search by name would find it; the
// walk keeps its own stack, however deep the tree.
std::unordered_map<std::string, FbxNode*> NodesBelowByName(FbxNode* root);
// Where a reader's files keep the camera switcher's animated index: 5.x files in each stack's
// first layer, as the default value and the keys of the curve; 6.x files in every layer of each
// stack, as the curve node's channel value and the keys of its first curve.
enum class SwitcherIndexPlaces
{
    kFirstLayerCurve,
    kEveryLayerCurveNode,
};
// The camera switcher's "Camera Index" values are 1-based positions in its list of camera
// names as the file wrote it; they come to be the 1-based positions of the scene's cameras of
// those names (a camera without name goes by its node's). An index naming no camera stays as
// it is.
void RemapCameraSwitcherIndices(FbxScene& scene,
                                SwitcherIndexPlaces places = SwitcherIndexPlaces::kFirstLayerCurve);
// "HotSpot" and "Cone angle", where a light has them, become its inner and outer angles.
void CopyOlderLightAngles(FbxScene& scene);

} // namespace kit
