/*
 * Rebuilds the three Euler curves of a rotation node. It optionally synchronises them and checks
 * that their keys match. It then copies the keys up to the span's first key into new curves and
 * walks the later keys in pairs. Each value is made continuous with the one before it. While a
 * step is still too long in Euler space, a key is inserted whose rotation blends the relative
 * rotation toward the target with no rotation. The new curves are hung under a clone of the node
 * and pasted over the span.
 */
#include "animation/KeyCurveFilterGimbalKiller.h"

#include "animation/AnimCurveChannelNode.h"
#include "animation/AnimKeyCurve.h"
#include "animation/EulerUnroll.h"
#include "animation/KeyCurveFilterKeySync.h"
#include "animation/KeyCurveFilterUnroll.h"
#include "foundation/AffineMatrix.h"
#include "scene/EulerOrderMath.h"

namespace kit
{

namespace
{

constexpr const char* kNeedThree = "Need 3 KFCurve to apply a gimble killer filter";
// Keys closer than this in time are not split further.
constexpr double kShortestStep = 0.0008333333333333334;
// Steps whose squared Euler distance reaches this get keys between them.
constexpr double kLongestStep = 75.0;

// Only x, y and z count; w is ignored.
double SquaredDistance(const Vec4d& a, const Vec4d& b)
{
    const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

Vec4d Continuous(int32_t order, const Vec4d& value, const Vec4d& reference)
{
    Vec4d out;
    EulerOrderMath::FilterEuler(order, out, value, reference);
    return out;
}

AffineMatrix EulerMatrix(int32_t order, const Vec4d& euler)
{
    AffineMatrix m;
    EulerOrderMath::MatrixFromEuler(order, m, euler);
    return m;
}

// The new curves, filled key by key in time order.
struct Outputs
{
    // Curves still held when a run fails are destroyed here. On success each slot is nulled once
    // the clone has taken its curve.
    ~Outputs()
    {
        for (AnimKeyCurve* curve : curves)
            AnimKeyCurve::Destroy(curve);
    }
    // A key of the filter's kind: cubic, auto, flat, default weights, the other flag bits of
    // the old key at that place.
    static AnimKeyData KeyFrom(uint32_t oldFlags, TimeValue time, float value)
    {
        AnimKeyData key;
        uint32_t flags = oldFlags;
        // Velocity bits survive only from a key that was already cubic; weight bits are cleared in
        // either case two steps later.
        if (!KeyFlags::IsCubic(flags))
            flags &= ~(KeyFlags::kWeightedMask | KeyFlags::kVelocityMask);
        flags = (flags & ~KeyFlags::kInterpolationMask) | KeyFlags::kCubic;
        flags = (flags & ~KeyFlags::kTangentMask) | KeyFlags::kAuto | KeyFlags::kTimeIndependent;
        flags &= ~(KeyFlags::kWeightedMask | KeyFlags::kShowMask);
        key.time = time;
        key.value = value;
        key.flags = flags;
        // Default attribute data, so no tangent or weight values of the old key carry over.
        key.data = DefaultKeyAttrData();
        return key;
    }
    AnimKeyCurve* curves[3] = {};
};

} // namespace

KeyCurveFilterGimbalKiller::KeyCurveFilterGimbalKiller() : KeyCurveFilter("Gimble Killer")
{
    Reset();
}

void KeyCurveFilterGimbalKiller::Reset()
{
    KeyCurveFilter::Reset();
    synchronizeFirst_ = true;
}

bool KeyCurveFilterGimbalKiller::RunOnKeyCurve(AnimKeyCurve*)
{
    return Fail(kNeedThree);
}

bool KeyCurveFilterGimbalKiller::RunOnKeyCurves(AnimKeyCurve** curves, int count)
{
    status_.Reset();
    if (!curves || count != 3 || !curves[0] || !curves[1] || !curves[2])
        return Fail(kNeedThree);
    // The caller's curves are lent to a temporary rotation node so the node path can run. Its
    // destructor clears them from the children before deleting the node.
    BorrowedRotationNode rotation(curves);
    if (!rotation.Node())
        return Fail("Out of memory");
    return RunOnChannelNode(rotation.Node(), true);
}

bool KeyCurveFilterGimbalKiller::RunOnChannelNode(AnimCurveChannelNode* node, bool)
{
    status_.Reset();
    if (!node || node->ChildCount() != 3)
        return Fail("CurveNode does not have 3 childs");
    if (node->LayerType() != AnimCurveChannelNode::kEulerRotationLayer)
        return Fail("Not a Rotation node");
    AnimKeyCurve* in[3];
    static constexpr const char* kAxes[] = {"X", "Y", "Z"};
    for (int c = 0; c < 3; ++c)
    {
        // The axes are found by name, so the children may stand in any order here.
        const AnimCurveChannelNode* child = node->ChildAt(node->IndexOfChildNamed(kAxes[c]));
        if (!child || !(in[c] = child->KeyCurve()))
            return Fail("CurveNode does not have 3 childs");
    }
    const int32_t order = node->RotationOrder();
    if (in[0]->KeyCount() == 0)
        return Fail("No keys");
    if (synchronizeFirst_)
    {
        // Synchronisation runs only when key counts or times differ. Its own answer is not
        // checked; SameKeyTimes below refuses curves that were left unequal.
        KeyCurveFilterKeySync sync;
        if (sync.IsUsefulForKeyCurves(in, 3))
        {
            sync.SetStart(start_);
            sync.SetStop(stop_);
            sync.RunOnKeyCurves(in, 3);
        }
    }
    // The key count is read after synchronisation, which may have added keys.
    const int n = in[0]->KeyCount();
    const int first = FirstKeyIndexInSpan(in[0]);
    // The loop reads the three curves key by key: they must have the same keys.
    if (!SameKeyTimes(in, first, n - 1))
        return Fail("Keys are not synchronized");
    // Each key added between two keys comes at least the shortest step after the previous one:
    // the gaps bound the keys a run may add, and are refused before any is made when that
    // bound is too large.
    double possible = 0.0;
    // Each gap adds its length in shortest steps, e.g. a gap ten shortest steps long adds 10.
    for (int k = first + 1; k < n; ++k)
        possible +=
            (in[0]->KeyTime(k).ToSeconds() - in[0]->KeyTime(k - 1).ToSeconds()) / kShortestStep;
    if (possible > kMaxInsertedKeys)
        return Fail("Bad interval");

    Outputs out;
    for (int c = 0; c < 3; ++c)
    {
        // The reserve covers the original key count; inserted keys grow the storage further.
        if (!(out.curves[c] = AnimKeyCurve::Create()) ||
            !out.curves[c]->CopyKeysFrom(*in[c], false) || !out.curves[c]->ReserveKeys(n, false))
            return Fail("Out of memory");
        // Keys up to and including the span's first key are copied as they are and serve as the
        // starting reference.
        for (int k = 0; k <= first; ++k)
            out.curves[c]->AppendKeyFromCurve(in[c]->KeyTime(k), *in[c], k);
    }
    auto write = [&](int j, const TimeValue times[3], const Vec4d& values)
    {
        for (int c = 0; c < 3; ++c)
        {
            // j is the output position, so the flags come from the old key at that position. Past
            // the old keys they are the defaults.
            const uint32_t oldFlags = j < n ? in[c]->KeyFlagsAt(j) : KeyFlags::kDefault;
            if (out.curves[c]->AppendKeyData(
                    Outputs::KeyFrom(oldFlags, times[c], float(values[c]))) < 0)
                return false;
        }
        return true;
    };

    auto triple = [&](int k)
    { return Vec4d(in[0]->KeyValue(k), in[1]->KeyValue(k), in[2]->KeyValue(k)); };
    Vec4d reference = triple(first);
    double tPrev = in[0]->KeyTime(first).ToSeconds();
    int j = first + 1;
    for (int k = first + 1; k < n; ++k, ++j)
    {
        Vec4d cur = triple(k);
        const double tCur = in[0]->KeyTime(k).ToSeconds();
        // The target rotation is built from the key as stored; only its Euler form is then made
        // continuous with the reference.
        const AffineMatrix target = EulerMatrix(order, cur);
        cur = Continuous(order, cur, reference);
        while (SquaredDistance(cur, reference) >= kLongestStep && tCur - tPrev >= kShortestStep)
        {
            const AffineMatrix from = EulerMatrix(order, reference);
            // q is the rotation that takes the reference orientation to the target's.
            const Quaternion4d q = (from.Inverted() * target).QuaternionRotation();
            double s = 0.5;
            double tMid = 0.5 * tCur + 0.5 * tPrev;
            auto midway = [&]
            {
                AffineMatrix step;
                step.ReplaceQuaternionRotation(
                    Quaternion4d(s * q.x, s * q.y, s * q.z, s * q.w + (1.0 - s)));
                return Continuous(order, EulerOrderMath::EulerFromMatrix(order, from * step),
                                  reference);
            };
            Vec4d mid = midway();
            // Halving s moves the inserted key toward the previous one. s = 0.5, 0.25 and 0.125
            // put it at a half, a quarter and an eighth of the gap. This stops once the Euler step
            // is short enough or the time step would fall below the shortest step.
            while (SquaredDistance(mid, reference) >= kLongestStep && tMid - tPrev >= kShortestStep)
            {
                s /= 2.0;
                tMid = (1.0 - s) * tPrev + s * tCur;
                mid = midway();
            }
            const TimeValue at = TimeValue::FromSeconds(tMid);
            const TimeValue times[3] = {at, at, at};
            if (!write(j, times, mid))
                return Fail("Out of memory");
            // The inserted key becomes the new reference and the start of the remaining gap. The
            // current value is made continuous with it again before the outer loop tests what is
            // left.
            reference = mid;
            tPrev = tMid;
            ++j;
            cur = Continuous(order, cur, reference);
        }
        // The original key keeps each curve's own time, with the new continuous value.
        const TimeValue times[3] = {in[0]->KeyTime(k), in[1]->KeyTime(k), in[2]->KeyTime(k)};
        if (!write(j, times, cur))
            return Fail("Out of memory");
        reference = cur;
        tPrev = tCur;
    }

    AnimCurveChannelNode* copy = node->Clone(false, false, false, -1);
    if (!copy)
        return Fail("Out of memory");
    for (int c = 0; c < 3; ++c)
    {
        // Nulling the slot keeps Outputs' destructor from destroying a curve that is now set on
        // the clone.
        copy->ChildAt(c)->SetKeyCurve(out.curves[c], false);
        out.curves[c] = nullptr;
    }
    // Only the keys within the span are replaced from the clone; the copied key is then deleted
    // along with the clone.
    node->ReplaceKeysInRange(*copy, start_, stop_, false, true, TimeValue(0));
    AnimCurveChannelNode::Delete(copy);
    return true;
}

} // namespace kit
