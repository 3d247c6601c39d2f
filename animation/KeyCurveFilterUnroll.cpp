/*
 * Unrolls the Euler curves of a rotation node, or of three loose curves lent to a temporary node.
 * When the span covers every key and the curves are keyed alike, the curves are unrolled where
 * they are. Otherwise a keyed copy of the node is synchronised, unrolled over the span's key range
 * and pasted back over the span, leaving the node untouched on failure.
 */
#include "animation/KeyCurveFilterUnroll.h"

#include "animation/AnimCurveChannelNode.h"
#include "animation/AnimKeyCurve.h"
#include "animation/AnimValueType.h"
#include "animation/CurveFilterSettings.h"
#include "animation/EulerUnroll.h"
#include "animation/KeyCurveFilterKeySync.h"

#include <algorithm>

namespace kit
{

namespace
{
constexpr const char* kOnlyRotations = "Works only on rotation CurveNodes";
} // namespace

// Builds a rotation node named R with number children X, Y and Z, each pointing at one of the
// caller's curves. On any failure node_ stays null.
BorrowedRotationNode::BorrowedRotationNode(AnimKeyCurve* const curves[3])
{
    node_ = AnimCurveChannelNode::Create("R", "R", nullptr);
    if (!node_)
        return;
    node_->SetLayerType(AnimCurveChannelNode::kEulerRotationLayer);
    static constexpr const char* kAxes[] = {"X", "Y", "Z"};
    const AnimValueType* number = AnimValueTypeTable(AnimValueType::kNumber);
    for (int c = 0; c < 3; ++c)
    {
        AnimCurveChannelNode* child = AnimCurveChannelNode::Create(kAxes[c], kAxes[c], number);
        if (!child || node_->AppendChild(child) < 0)
        {
            AnimCurveChannelNode::Delete(child);
            AnimCurveChannelNode::Delete(node_);
            node_ = nullptr;
            return;
        }
        // The curve is attached only after the append succeeds, so a child deleted on failure
        // never holds a borrowed curve.
        child->SetKeyCurve(curves[c], false);
    }
}

BorrowedRotationNode::~BorrowedRotationNode()
{
    if (!node_)
        return;
    // Every child's curve is cleared before the delete, keeping the borrowed curves out of it.
    for (int c = 0; c < node_->ChildCount(); ++c)
        node_->ChildAt(c)->SetKeyCurve(nullptr, false);
    AnimCurveChannelNode::Delete(node_);
}

KeyCurveFilterUnroll::KeyCurveFilterUnroll() : KeyCurveFilter("Unroll Filter")
{
    Reset();
}

void KeyCurveFilterUnroll::Reset()
{
    KeyCurveFilter::Reset();
    quality_ = CurveFilterSettings::UnrollQuality();
    pathTest_ = CurveFilterSettings::UnrollPathTest();
    // Loose curves run with this order on their temporary node: 0 after Reset, or the order of the
    // last node run.
    rotationOrder_ = 0;
}

bool KeyCurveFilterUnroll::RunOnKeyCurve(AnimKeyCurve*)
{
    return Fail(kOnlyRotations);
}

bool KeyCurveFilterUnroll::RunOnKeyCurves(AnimKeyCurve** curves, int count)
{
    status_.Reset();
    if (!curves || count != 3 || !curves[0] || !curves[1] || !curves[2])
        return Fail(kOnlyRotations);
    BorrowedRotationNode rotation(curves);
    if (!rotation.Node())
        return Fail("Out of memory");
    rotation.Node()->SetRotationOrder(rotationOrder_);
    return RunOnChannelNode(rotation.Node(), true);
}

bool KeyCurveFilterUnroll::RunOnChannelNode(AnimCurveChannelNode* node, bool)
{
    status_.Reset();
    if (!node || node->LayerType() != AnimCurveChannelNode::kEulerRotationLayer)
        return Fail(kOnlyRotations);
    // Only axes present by these names are checked here; a missing axis is refused in Unroll by
    // the child count.
    for (const char* axis : {"X", "Y", "Z"})
        if (const AnimCurveChannelNode* child = node->FindChild(axis); child && !child->KeyCurve())
            return Fail(kOnlyRotations);
    rotationOrder_ = node->RotationOrder();
    return Unroll(node);
}

bool KeyCurveFilterUnroll::Unroll(AnimCurveChannelNode* node)
{
    if (node->ChildCount() != 3 || node->LayerType() != AnimCurveChannelNode::kEulerRotationLayer)
        return Fail(kOnlyRotations);
    AnimKeyCurve* curves[3];
    for (int c = 0; c < 3; ++c)
        if (!(curves[c] = node->ChildAt(c)->KeyCurve()))
            return Fail(kOnlyRotations);
    if (node->KeyCount(false) == 0)
        return Fail("No key to be filtered");
    TimeValue first, last;
    KeySpanOfCurves(curves, 3, first, last);
    // The span is clamped to the keys of all three curves.
    const TimeValue spanStart = std::max(start_, first);
    const TimeValue spanStop = std::min(stop_, last);
    UnrollSettings settings;
    settings.rotationOrder = rotationOrder_;
    settings.pathTest = pathTest_;
    settings.quality = quality_;
    // A span over every key of curves keyed alike: pasting an unrolled copy back over the span
    // would give exactly the curves unrolled where they are.
    const int n = curves[0]->KeyCount();
    if (start_ <= first && stop_ >= last && n >= 2 && !KeyCurveFilterKeySync::KeysDiffer(curves, 3))
    {
        UnrollKeyRange(curves, 0, n - 1, settings);
        return true;
    }

    // Working on a copy keeps the node unchanged whenever synchronisation or the checks fail.
    AnimCurveChannelNode* copy = node->CloneWithKeys(false);
    if (!copy)
        return Fail("Out of memory");
    AnimKeyCurve* work[3];
    for (int c = 0; c < 3; ++c)
        work[c] = copy->ChildAt(c)->KeyCurve();
    KeyCurveFilterKeySync sync;
    sync.SetStart(start_);
    sync.SetStop(stop_);
    // The copy is synchronised only over the filter's span and only when its keys differ.
    if (sync.IsUsefulForKeyCurves(work, 3))
        sync.RunOnKeyCurves(work, 3);

    int hint = 0;
    // Truncation takes the key at or before each clamped end, e.g. 3.6 gives key 3. An index of -1
    // is refused as having no key.
    const int firstIndex = int(work[0]->TimeToFractionalIndex(spanStart, &hint));
    const int lastIndex = int(work[0]->TimeToFractionalIndex(spanStop, &hint));
    bool done = true;
    if (firstIndex == -1)
        done = Fail("No key to be filtered");
    // The filter reads the three curves key by key: they must have the same keys there.
    else if (!SameKeyTimes(work, firstIndex, lastIndex))
        done = Fail("Keys are not synchronized");
    else
    {
        UnrollKeyRange(work, firstIndex, lastIndex, settings);
        // When the first and last index fall on the same key, nothing is pasted back.
        if (firstIndex != lastIndex)
            node->ReplaceKeysInRange(*copy, start_, stop_, false, true, TimeValue(0));
    }
    // The copy is deleted on every path once it exists, whether the run succeeded or failed.
    AnimCurveChannelNode::Delete(copy);
    return done;
}

} // namespace kit
