// One of a node's two pivot sets (0 the source set, 1 the destination set): rotation offset
// and pivot, pre- and post-rotation, scaling offset and pivot, the geometric translation,
// rotation and scaling that place the node's geometry, the rotation order, the
// rotation-space-for-limit-only flag, the quaternion interpolation mode and the pivot state.
// A node allocates a record only when a set first takes a value other than the default;
// until then the shared Default() record answers for it.
#pragma once

#include "foundation/Vec4d.h"

#include <cstdint>

namespace kit
{

class NodePivotSet
{
public:
    // Zero vectors ((0, 0, 0, 1); geometric scaling (1, 1, 1, 1)), order 0, flag false,
    // interpolation 0, pivot state 1.
    NodePivotSet() = default;

    // The record of a set that holds none of its own.
    static const NodePivotSet& Default();

    // Back to the values of a new record.
    void Reset() { *this = NodePivotSet(); }

    Vec4d rotationOffset = Vec4d::UnitW;
    Vec4d rotationPivot = Vec4d::UnitW;
    Vec4d preRotation = Vec4d::UnitW;
    Vec4d postRotation = Vec4d::UnitW;
    Vec4d scalingOffset = Vec4d::UnitW;
    Vec4d scalingPivot = Vec4d::UnitW;
    Vec4d geometricTranslation = Vec4d::UnitW;
    Vec4d geometricRotation = Vec4d::UnitW;
    Vec4d geometricScaling = Vec4d::Ones;
    // Stored unchanged, "Spheric XYZ" (6) included.
    int32_t rotationOrder = 0;
    bool rotationSpaceForLimitOnly = false;
    // 0 "OFF", 1 "Classic", 2 "Auto", 3 "Slerp", 4 "Squad", stored unchanged.
    int32_t quaternionInterpolation = 0;
    int32_t pivotState = 1;
};

} // namespace kit
