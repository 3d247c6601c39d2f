// The questions the rest of the system asks a node about where it is at a time: its local
// translation, rotation and scaling and its local and global matrices, computed by the
// evaluator of the node's scene (the manager's default evaluator for a node in no scene), and
// the time span its animation covers. They live here rather than on FbxNode because the
// node's layer cannot see the evaluator.
//
// The transform queries return references into the evaluator's cache, valid until it moves to
// another time or is reset: callers copy them. The infinite time gives the static values. A
// node with no evaluator to ask (the animation classes not registered) reads as the identity.
#pragma once

#include "foundation/AffineMatrix.h"
#include "foundation/TimeSpan.h"

namespace kit
{

class FbxAnimEvaluator;
class FbxAnimLayer;
class FbxAnimStack;
class FbxNode;
struct NodeEvalRecord;

class NodeTransforms
{
public:
    // The evaluator the queries ask; null when there is none.
    static FbxAnimEvaluator* EvaluatorFor(const FbxNode* node);

    // Pivot set 0 or 1; applyTargets turns look-at and up-vector targets on; force recomputes.
    static const AffineMatrix& GlobalTransformAt(FbxNode* node, TimeValue time, int pivotSet = 0,
                                                 bool applyTargets = false, bool force = false);
    // The inverse of the parent's global matrix times the global matrix (the global matrix for
    // a node without parent).
    static const AffineMatrix& LocalTransformAt(FbxNode* node, TimeValue time, int pivotSet = 0,
                                                bool applyTargets = false, bool force = false);
    static const Vec4d& LocalTranslationAt(FbxNode* node, TimeValue time, int pivotSet = 0,
                                           bool applyTargets = false, bool force = false);
    // Euler degrees.
    static const Vec4d& LocalRotationAt(FbxNode* node, TimeValue time, int pivotSet = 0,
                                        bool applyTargets = false, bool force = false);
    static const Vec4d& LocalScalingAt(FbxNode* node, TimeValue time, int pivotSet = 0,
                                       bool applyTargets = false, bool force = false);

    // The transform record takes the pivot set's rotation order (clamped to 0 .. 5), limit-only
    // flag, offsets, pivots and pre- and post-rotation; limits and inherit type stay.
    static void LoadPivotSetIntoTransformData(FbxNode* node, int pivotSet);

    // The key span of the node's animation on one layer of the stack (the first stack of its
    // scene when null): its properties, its default attribute's and its descendants'. False,
    // with the empty span, without a stack or layer or when no curve has two keys.
    static bool AnimationTimeSpan(const FbxNode* node, TimeSpan& span, FbxAnimStack* stack,
                                  int layerIndex);
    // Widens the span with the key spans of the curve nodes of the layer that animate the node,
    // its default attribute and every node below it; true when any curve widened it.
    static bool AccumulateAnimationTimeSpan(const FbxNode* node, TimeSpan& span,
                                            const FbxAnimLayer* layer);

private:
    static const NodeEvalRecord& StateOf(FbxNode* node, TimeValue time, int pivotSet,
                                         bool applyTargets, bool force);
};

} // namespace kit
