// Key operations applied to every curve of a channel tree at once, depth first.
#include "animation/AnimCurveChannelNode.h"

#include "animation/AnimKeyCurve.h"
#include "animation/EulerUnroll.h"
#include "foundation/AffineMatrix.h"
#include "scene/EulerOrderMath.h"

#include <algorithm>
#include <cmath>

namespace kit
{

namespace
{

// Whether the fractional index c names a key under the tolerance (in key-index units), and
// which.
bool MatchingKey(double c, double tolerance, int& key)
{
    // With a tolerance, c is rounded to the nearest key: c = 2.97 and tolerance 0.05 give key 3,
    // since 0.03 < 0.05. With zero tolerance only an exact integer matches: c = 2.5 gives key 2
    // and false.
    if (tolerance != 0.0)
    {
        const double k = std::round(c);
        key = int(k);
        return tolerance > std::fabs(k - c);
    }
    key = int(c);
    return c == std::floor(c);
}

Vec4d Triple(const double* v)
{
    return Vec4d(v[0], v[1], v[2]);
}

} // namespace

// Values are consumed depth first, one per curve, and the count used is returned. For example, a
// curveless node with three curved children and count 3 gives each child one value.
int AnimCurveChannelNode::SetKeysAt(TimeValue time, const double* values, int count)
{
    int used = 0;
    if (keyCurve_ && used < count)
    {
        AnimKeyData key;
        key.time = time;
        key.value = float(values[used++]);
        keyCurve_->AddKey(time, key, nullptr);
    }
    for (AnimCurveChannelNode* child : children_)
        used += child->SetKeysAt(time, values + used, count - used);
    return used;
}

int AnimCurveChannelNode::AppendKeys(TimeValue time, double* values, int count, bool continuous)
{
    int used = 0;
    if (keyCurve_ && used < count)
        keyCurve_->AppendKey(time, float(values[used++]));
    // The values are rewritten in place before the children take them. Only the top call asks for
    // this, because children receive false.
    if (continuous && count - used >= 3)
        ContinuousEuler(values + used, time);
    for (AnimCurveChannelNode* child : children_)
        used += child->AppendKeys(time, values + used, count - used, false);
    return used;
}

void AnimCurveChannelNode::DropKeysInRange(TimeValue start, TimeValue stop)
{
    if (keyCurve_)
        keyCurve_->DropKeysInTimeRange(start, stop, false);
    for (AnimCurveChannelNode* child : children_)
        child->DropKeysInRange(start, stop);
}

// Bit 0 of mask gates this node's curve, and child i gets the mask shifted by i. A key is dropped
// only when the index lies on a key within tolerance and inside the key range. Returns the number
// of keys removed.
int AnimCurveChannelNode::DropKeysAtTree(TimeValue time, const uint8_t* mask, double tolerance)
{
    int dropped = 0;
    if (keyCurve_ && MaskBit(mask, 0))
    {
        int key = 0;
        const double c = keyCurve_->TimeToFractionalIndex(time, nullptr);
        if (MatchingKey(c, tolerance, key) && key >= 0 && key < keyCurve_->KeyCount() &&
            keyCurve_->DropKey(key))
            ++dropped;
    }
    for (int i = 0; i < ChildCount(); ++i)
        if (MaskBit(mask, i))
            dropped += children_[i]->DropKeysAtTree(time, mask ? mask + i : nullptr, tolerance);
    return dropped;
}

bool AnimCurveChannelNode::DropKeysAt(TimeValue time, const uint8_t* mask, double tolerance)
{
    if (DropKeysAtTree(time, mask, tolerance) == 0)
        return false;
    // After any drop, cached values are cleared from the base node of the parent (or of this node)
    // through all following layers.
    AnimCurveChannelNode* holder = parent_ ? parent_ : this;
    (holder->baseNode_ ? holder->baseNode_ : holder)->ClearCandidate(0, true);
    return true;
}

// Only the top call applies the mask; children receive nullptr, so every curve below the top is
// counted.
void AnimCurveChannelNode::CountKeyPresence(TimeValue time, const uint8_t* mask, double tolerance,
                                            double minValue, double maxValue, int& visited,
                                            int& matching) const
{
    if (keyCurve_ && MaskBit(mask, 0))
    {
        ++visited;
        int key = 0;
        const double c = keyCurve_->TimeToFractionalIndex(time, nullptr);
        if (MatchingKey(c, tolerance, key) && key >= 0 && key < keyCurve_->KeyCount())
        {
            const double value = keyCurve_->KeyValue(key);
            if (value >= minValue && value <= maxValue)
                ++matching;
        }
    }
    for (const AnimCurveChannelNode* child : children_)
        child->CountKeyPresence(time, nullptr, tolerance, minValue, maxValue, visited, matching);
}

int AnimCurveChannelNode::KeyPresence(TimeValue time, int* /*hint*/, const uint8_t* mask,
                                      double tolerance, double minValue, double maxValue) const
{
    int visited = 0;
    int matching = 0;
    CountKeyPresence(time, mask, tolerance, minValue, maxValue, visited, matching);
    // Returns 2 when every visited curve matches, which includes the case where none was visited;
    // 1 when some match; 0 when none do. The hint is unused.
    if (matching == visited)
        return 2;
    return matching > 0 ? 1 : 0;
}

void AnimCurveChannelNode::CollectNextKeyTime(TimeValue time, const uint8_t* mask,
                                              bool includeLayers, int64_t& best) const
{
    const int64_t t = time.Ticks();
    if (keyCurve_ && MaskBit(mask, 0))
    {
        // Adding 1e-6 before the ceiling gives the first key strictly after the index: 2.0 becomes
        // 3, and 2.4 becomes 3. best keeps the smallest tick later than time.
        const double x = std::ceil(keyCurve_->TimeToFractionalIndex(time, nullptr) + 0.000001);
        if (x >= 0.0 && x < keyCurve_->KeyCount())
        {
            const int64_t key = keyCurve_->KeyTime(int(x)).Ticks();
            if (key > t && key < best)
                best = key;
        }
    }
    for (int i = 0; i < ChildCount(); ++i)
        if (MaskBit(mask, i))
            children_[i]->CollectNextKeyTime(time, mask ? mask + i : nullptr, false, best);
    // Following layers are searched only from the top call; children pass false.
    if (includeLayers && nextLayer_)
        nextLayer_->CollectNextKeyTime(time, mask, true, best);
}

TimeValue AnimCurveChannelNode::NextKeyTime(TimeValue time, const uint8_t* mask,
                                            bool includeLayers) const
{
    int64_t best = TimeValue::InfiniteTicks;
    CollectNextKeyTime(time, mask, includeLayers, best);
    // When no later key exists, the input time itself is returned.
    return best == TimeValue::InfiniteTicks ? time : TimeValue(best);
}

TimeValue AnimCurveChannelNode::PreviousKeyTime(TimeValue time, const uint8_t* mask) const
{
    const int64_t t = time.Ticks();
    int64_t best = TimeValue::MinusInfiniteTicks;
    if (keyCurve_ && MaskBit(mask, 0))
    {
        // Subtracting 1e-6 before the floor gives the key strictly before: 3.0 becomes 2, and 3.5
        // becomes 3. Following layers are not searched.
        const double x = std::floor(keyCurve_->TimeToFractionalIndex(time, nullptr) - 0.000001);
        if (x >= 0.0 && x < keyCurve_->KeyCount())
        {
            const int64_t key = keyCurve_->KeyTime(int(x)).Ticks();
            if (key < t)
                best = key;
        }
    }
    for (int i = 0; i < ChildCount(); ++i)
        if (MaskBit(mask, i))
        {
            const int64_t d =
                children_[i]->PreviousKeyTime(time, mask ? mask + i : nullptr).Ticks();
            // A child with no earlier key returns time itself, which the d < t test rejects.
            if (d < t && d > best)
                best = d;
        }
    return best == TimeValue::MinusInfiniteTicks ? time : TimeValue(best);
}

AnimKeyCurve* AnimCurveChannelNode::FirstKeyCurve(AnimKeyCurve* start, const uint8_t* mask,
                                                  bool includeLayers) const
{
    // Picks the curve whose first key is earliest. Curves without keys are passed over, and on a
    // tie the curve found first is kept. Layers are searched before children here.
    AnimKeyCurve* best = start;
    if (keyCurve_ && MaskBit(mask, 0) && keyCurve_->KeyCount() > 0 &&
        (!best || best->KeyCount() == 0 || keyCurve_->KeyTime(0) < best->KeyTime(0)))
        best = keyCurve_;
    if (includeLayers && nextLayer_)
        best = nextLayer_->FirstKeyCurve(best, mask, true);
    for (int i = 0; i < ChildCount(); ++i)
        if (MaskBit(mask, i))
            best = children_[i]->FirstKeyCurve(best, mask ? mask + i : nullptr, false);
    return best;
}

AnimKeyCurve* AnimCurveChannelNode::LastKeyCurve(AnimKeyCurve* start, const uint8_t* mask,
                                                 bool includeLayers) const
{
    AnimKeyCurve* best = start;
    if (keyCurve_ && MaskBit(mask, 0) && keyCurve_->KeyCount() > 0 &&
        (!best || best->KeyCount() == 0 ||
         keyCurve_->KeyTime(keyCurve_->KeyCount() - 1) > best->KeyTime(best->KeyCount() - 1)))
        best = keyCurve_;
    if (includeLayers && nextLayer_)
        best = nextLayer_->LastKeyCurve(best, mask, true);
    for (int i = 0; i < ChildCount(); ++i)
        if (MaskBit(mask, i))
            best = children_[i]->LastKeyCurve(best, mask ? mask + i : nullptr, false);
    return best;
}

// StartTime is MinusInfinite when no curve has a key, and StopTime is Infinite in that case.
TimeValue AnimCurveChannelNode::StartTime(const uint8_t* mask, bool includeLayers) const
{
    const AnimKeyCurve* curve = FirstKeyCurve(nullptr, mask, includeLayers);
    return curve ? curve->KeyTime(0) : TimeValue::MinusInfinite();
}

TimeValue AnimCurveChannelNode::StopTime(const uint8_t* mask, bool includeLayers) const
{
    const AnimKeyCurve* curve = LastKeyCurve(nullptr, mask, includeLayers);
    return curve ? curve->KeyTime(curve->KeyCount() - 1) : TimeValue::Infinite();
}

void AnimCurveChannelNode::ContinuousEuler(double* values, TimeValue time) const
{
    // Only a curveless node with exactly three children acts. At or before the first key, previous
    // stays at zero.
    if (ChildCount() != 3 || keyCurve_)
        return;
    double previous[3] = {0.0, 0.0, 0.0};
    const TimeValue before = PreviousKeyTime(time, nullptr);
    if (before != time)
        EvaluateCurves(previous, 3, before, nullptr);
    Vec4d continuous;
    // FilterEuler picks the equivalent angles nearest the values at the previous key, so appended
    // rotations do not jump.
    EulerOrderMath::FilterEuler(rotationOrder_, continuous, Triple(values), Triple(previous));
    values[0] = continuous.x;
    values[1] = continuous.y;
    values[2] = continuous.z;
}

bool AnimCurveChannelNode::EulerNearest(Vec4d& offsets, const Vec4d& values,
                                        const Vec4d& reference) const
{
    return EulerTurnOffsets(rotationOrder_, offsets, values, reference);
}

void AnimCurveChannelNode::ReplaceKeysInRange(AnimCurveChannelNode& other, TimeValue start,
                                              TimeValue stop, bool exactBounds, bool fill,
                                              TimeValue offset)
{
    // This node is sampled at the offset times s and e, while other is sampled at the unshifted
    // start and stop.
    const TimeValue s = start + offset;
    const TimeValue e = stop + offset;
    if (layerType_ == kEulerRotationLayer && ChildCount() >= 3 && other.ChildCount() >= 3)
    {
        AnimKeyCurve* own[3];
        AnimKeyCurve* theirs[3];
        for (int c = 0; c < 3; ++c)
        {
            own[c] = children_[c]->keyCurve_;
            theirs[c] = other.children_[c]->keyCurve_;
        }
        if (!own[0] || !own[1] || !own[2] || !theirs[0] || !theirs[1] || !theirs[2])
            return;
        double nodeStart[3], nodeEnd[3], otherStart[3], otherEnd[3];
        EvaluateCurves(nodeStart, 3, s, nullptr);
        EvaluateCurves(nodeEnd, 3, e, nullptr);
        other.EvaluateCurves(otherStart, 3, start, nullptr);
        other.EvaluateCurves(otherEnd, 3, stop, nullptr);
        double before = -1.0;
        // Start offsets are taken only when some own curve reports a fractional index above 0 at
        // s.
        for (AnimKeyCurve* curve : own)
            before = std::max(before, curve->TimeToFractionalIndex(s, nullptr));
        Vec4d startOffsets;
        bool startFlip = false;
        if (before > 0.0)
        {
            startFlip = EulerNearest(startOffsets, Triple(otherStart), Triple(nodeStart));
            otherEnd[0] += startOffsets.x;
            // When the start flips, y is mirrored as offset minus value instead of being shifted.
            otherEnd[1] = startFlip ? startOffsets.y - otherEnd[1] : otherEnd[1] + startOffsets.y;
            otherEnd[2] += startOffsets.z;
        }
        Vec4d endOffsets;
        // The end offsets compare this node's end with the other end already shifted by the start
        // offsets.
        const bool endFlip = EulerNearest(endOffsets, Triple(nodeEnd), Triple(otherEnd));
        for (int c = 0; c < 3; ++c)
            own[c]->PasteSpanOffset(*theirs[c], start, stop, float(startOffsets[c]),
                                    float(endOffsets[c]), c == 1 && startFlip, c == 1 && endFlip,
                                    exactBounds, fill, offset);
        return;
    }
    if (layerType_ == kQuaternionLayer)
    {
        if (ChildCount() != other.ChildCount())
            return;
        // The norms of this node's quaternion at s and at e become the start and stop scales of
        // the paste.
        double atStart[4] = {}, atEnd[4] = {};
        EvaluateCurves(atStart, 4, s, nullptr);
        EvaluateCurves(atEnd, 4, e, nullptr);
        const Quaternion4d a(atStart[0], atStart[1], atStart[2], atStart[3]);
        const Quaternion4d b(atEnd[0], atEnd[1], atEnd[2], atEnd[3]);
        ReplaceQuaternionKeys(other, start, stop, float(a.Norm()), float(b.Norm()), exactBounds,
                              fill, offset);
        return;
    }
    // Other channels paste their own curve, then recurse only when both nodes have the same number
    // of children.
    if (keyCurve_ && other.keyCurve_)
        keyCurve_->PasteSpan(*other.keyCurve_, start, stop, exactBounds, fill, offset);
    if (ChildCount() == other.ChildCount())
        for (int i = 0; i < ChildCount(); ++i)
            children_[i]->ReplaceKeysInRange(*other.children_[i], start, stop, exactBounds, fill,
                                             offset);
}

void AnimCurveChannelNode::ReplaceQuaternionKeys(AnimCurveChannelNode& other, TimeValue start,
                                                 TimeValue stop, float startScale, float stopScale,
                                                 bool exactBounds, bool fill, TimeValue offset)
{
    // Up to four component pairs are pasted, and a pair missing either curve is skipped.
    const int count = std::min({ChildCount(), other.ChildCount(), 4});
    for (int c = 0; c < count; ++c)
    {
        AnimKeyCurve* own = children_[c]->keyCurve_;
        AnimKeyCurve* theirs = other.children_[c]->keyCurve_;
        if (own && theirs)
            own->PasteSpanScaled(*theirs, start, stop, exactBounds, fill, offset, startScale,
                                 stopScale);
    }
}

bool AnimCurveChannelNode::RotationBetweenDirections(const Vec4d& origin, const Vec4d& a,
                                                     const Vec4d& b, Vec4d& outEuler)
{
    return EulerBetweenDirections(origin, a, b, outEuler);
}

int32_t AnimCurveChannelNode::SelectionSummary() const
{
    // Example: flags_ 1536 gives 3 * 256 = 768, plus 1 when kTagged is set and the node has a
    // curve.
    return flags_ / 512 * 256 + (HasFlag(kTagged) && keyCurve_ ? 1 : 0);
}

} // namespace kit
