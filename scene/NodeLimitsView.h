// A view through which the older readers set a node's limits in the terms of their files:
// per limit (0 translation, 1 rotation, 2 scaling) an "auto" switch (the inverse of active),
// one switch for all six bounds, a default, minimum and maximum; and the rotation order as an
// Euler-or-spheric switch. Any other limit kind does nothing and reads as zero (auto true,
// bounds disabled). Built on the stack over one node.
#pragma once

#include "foundation/Vec4d.h"

namespace kit
{

class FbxNode;
class TransformLimit;

enum NodeLimitKind : int
{
    kTranslationLimit = 0,
    kRotationLimit = 1,
    kScalingLimit = 2,
};

class NodeLimitsView
{
public:
    explicit NodeLimitsView(FbxNode* node) : node_(node) {}

    // Clears the active bit for auto; a rotation limit that is not auto also limits only the
    // rotation space.
    void WriteAuto(NodeLimitKind kind, bool automatic);
    bool AutoOf(NodeLimitKind kind) const;
    // Sets all six bound bits to the value, unless any-bound-enabled already equals it.
    void WriteMinMaxEnabled(NodeLimitKind kind, bool enabled);
    bool MinMaxEnabledOf(NodeLimitKind kind) const;
    // Translation and scaling: both bounds; rotation: pivot set 0's pre-rotation.
    void WriteDefault(NodeLimitKind kind, const Vec4d& value);
    Vec4d DefaultOf(NodeLimitKind kind) const;
    void WriteMin(NodeLimitKind kind, const Vec4d& value);
    Vec4d MinOf(NodeLimitKind kind) const;
    void WriteMax(NodeLimitKind kind, const Vec4d& value);
    Vec4d MaxOf(NodeLimitKind kind) const;

    // True writes rotation order 0 ("Euler XYZ"), false 6 ("Spheric XYZ"), on pivot set 0.
    void WriteRotationOrderFlag(bool euler);
    bool IsEulerOrder() const;
    bool IsSphericOrder() const { return !IsEulerOrder(); }
    void WritePostRotation(const Vec4d& euler);
    Vec4d PostRotationOf() const;

    // The axis length of the older files ("AxisLen"), 1.0 until written.
    void WriteScale(double scale) { scale_ = scale; }
    double ScaleOf() const { return scale_; }

private:
    TransformLimit* Limit(NodeLimitKind kind) const;

    FbxNode* node_;
    double scale_ = 1.0;
};

} // namespace kit
