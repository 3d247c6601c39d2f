// "Unroll Filter" on a rotation channel node (layer type 2, children X, Y, Z with curves): each
// key's angles become the equivalent triple nearest the previous key's. The node's curves are
// synchronised on a copy first, then take the unrolled keys over the span, the keys after it
// kept continuous.
#pragma once

#include "animation/KeyCurveFilter.h"

#include <cstdint>

namespace kit
{

class KeyCurveFilterUnroll : public KeyCurveFilter
{
public:
    KeyCurveFilterUnroll();

    // "Works only on rotation CurveNodes": one curve is no rotation.
    bool RunOnKeyCurve(AnimKeyCurve* curve) override;
    // Three curves, unrolled through a rotation node made for them (they stay the caller's).
    bool RunOnKeyCurves(AnimKeyCurve** curves, int count) override;
    bool RunOnChannelNode(AnimCurveChannelNode* node, bool recursive) override;
    void Reset() override;

    double Quality() const { return quality_; }
    void SetQuality(double quality) { quality_ = quality; }
    bool PathTest() const { return pathTest_; }
    void SetPathTest(bool on) { pathTest_ = on; }
    void SetRotationOrder(int32_t order) { rotationOrder_ = order; }

private:
    bool Unroll(AnimCurveChannelNode* node);

    double quality_ = 0.25;
    bool pathTest_ = false;
    int32_t rotationOrder_ = 0;
};

// A rotation node "R" (layer type 2) with children "X", "Y", "Z" holding three curves it does
// not own, for the filters that take bare curves.
class BorrowedRotationNode
{
public:
    explicit BorrowedRotationNode(AnimKeyCurve* const curves[3]);
    // The curves go back to their owner before the node goes.
    ~BorrowedRotationNode();
    BorrowedRotationNode(const BorrowedRotationNode&) = delete;
    BorrowedRotationNode& operator=(const BorrowedRotationNode&) = delete;
    // Null when memory ran out.
    AnimCurveChannelNode* Node() const { return node_; }

private:
    AnimCurveChannelNode* node_ = nullptr;
};

} // namespace kit
