// The Euler rotation of a channel node between two keys of X, interpolated through quaternions
// when the node's quaternion mode asks for it: 1 classic (the keys' own tangents), 2 slerp,
// 3 cubic (squad-like), 4 by the key's interpolation. Orientations are taken relative to the
// one at the segment's first key, so the quaternions stay near the identity.
#include "animation/AnimCurveChannelNode.h"

#include "animation/AnimKeyCurve.h"
#include "animation/KeyTimeMath.h"
#include "foundation/AffineMatrix.h"
#include "foundation/KitMemory.h"
#include "scene/EulerOrderMath.h"

#include <algorithm>
#include <cmath>

namespace kit
{

namespace
{

using Q = Quaternion4d;

// The weights of a and b at u along an arc of angle theta whose cosine is d:
// sin((1 - u) theta) / sin theta and sin(u theta) / sin theta, with one sine and cosine of
// u theta for both.
void ArcWeights(double d, double theta, double inverseSine, double u, double& wa, double& wb)
{
    const double s = std::sin(u * theta);
    const double c = std::cos(u * theta);
    wb = s * inverseSine;
    wa = c - d * wb;
}

Q Slerp(const Q& a, const Q& b, double u)
{
    double d = a.Dot4(b);
    double sign = 1.0;
    if (d < 0.0)
    {
        d = -d;
        sign = -1.0;
    }
    double wa = 1.0 - u;
    double wb = u;
    if (1.0 - d > 2.220446049250313e-16)
    {
        const double theta = std::acos(d);
        ArcWeights(d, theta, 1.0 / std::sin(theta), u, wa, wb);
    }
    return a * wa + b * (sign * wb);
}

// 2 (x . y) y - x: x mirrored through y.
Q Mirror(const Q& x, const Q& y)
{
    return y * (2.0 * x.Dot4(y)) - x;
}

Q BezierControl(const Q& previous, const Q& current, const Q& next, bool after)
{
    Q s = Mirror(previous, current) + next;
    s.Unitize();
    if (!after)
        s = Mirror(s, current);
    return Slerp(current, s, 1.0 / 3.0);
}

Q Lerp(const Q& a, const Q& b, double u)
{
    return a * (1.0 - u) + b * u;
}

Q Bezier4(const Q& c0, const Q& c1, const Q& c2, const Q& c3, double u)
{
    const Q p01 = Lerp(c0, c1, u);
    const Q p12 = Lerp(c1, c2, u);
    const Q p23 = Lerp(c2, c3, u);
    return Lerp(Lerp(p01, p12, u), Lerp(p12, p23, u), u);
}

// b negated when it lies in the other hemisphere from a.
void Align(const Q& a, Q& b)
{
    if (a.Dot4(b) < 0.0)
        b = -b;
}

AffineMatrix QuaternionMatrix(const Q& q)
{
    AffineMatrix m;
    m.SetRotationQuaternion(q);
    return m;
}

// Spherical interpolation between two fixed ends, their angle worked out once.
struct SlerpArc
{
    void Between(const Q& from, const Q& to)
    {
        a = from;
        b = to;
        double d = a.Dot4(b);
        if (d < 0.0)
        {
            d = -d;
            b = -b;
        }
        linear = !(1.0 - d > 2.220446049250313e-16);
        cosine = d;
        theta = linear ? 0.0 : std::acos(d);
        inverseSine = linear ? 0.0 : 1.0 / std::sin(theta);
    }
    Q At(double u) const
    {
        if (linear)
            return a * (1.0 - u) + b * u;
        double wa, wb;
        ArcWeights(cosine, theta, inverseSine, u, wa, wb);
        return a * wa + b * wb;
    }

    Q a, b;
    double cosine = 1.0;
    double theta = 0.0;
    double inverseSine = 0.0;
    bool linear = true;
};

// 2 a - b, kept inside the times.
int64_t MirrorTime(int64_t a, int64_t b)
{
    const __int128 t = __int128(a) * 2 - b;
    return int64_t(
        std::clamp<__int128>(t, TimeValue::MinusInfiniteTicks, TimeValue::InfiniteTicks));
}

} // namespace

// One segment of X's keys, with the orientations at its keys and at the keys around it and what
// the node's mode makes of them. A node keeps the segment it last evaluated: sampling within it
// only blends by the fraction.
struct ChannelRotation
{
    enum Kind
    {
        kComponentWise, // the mode interpolates nothing here
        kHold,          // one orientation for the whole segment
        kLinear,        // straight between the two keys' quaternions
        kBezier,        // the classic mode's control points, blended linearly
        kSlerp,
        kCubic, // slerps between the keys and the two control orientations
    };

    // Finds the segment around the time; false on a key or outside X's keys after
    // extrapolation. Keeps what was worked out while the segment and keys stay.
    bool Locate(AnimCurveChannelNode& rotation, TimeValue time, int* hint)
    {
        AnimKeyCurve* cx = rotation.ChildAt(0)->KeyCurve();
        AnimKeyCurve* cy = rotation.ChildAt(1)->KeyCurve();
        AnimKeyCurve* cz = rotation.ChildAt(2)->KeyCurve();
        const int32_t newMode = rotation.QuaternionMode();
        const uint64_t edits = KeyStorageGlobals::KeyEditCount();
        const bool same = prepared && cx == x && cy == y && cz == z && edits == keyEdits &&
                          newMode == mode && rotation.RotationOrder() == order;
        const int64_t ticks = time.Ticks();
        // Sampling forward mostly stays between the same two keys of X: the index is worked
        // out as the key storage does, without its search. Only the classic mode reads where
        // the time lies among Y's and Z's keys.
        if (same && newMode != 1 && ticks > tl && ticks < tf)
        {
            const double dX = l + SecondsBetween(ticks, tl) / SecondsBetween(tf, tl);
            u = dX - l;
            if (hint)
                *hint = l;
            return true;
        }
        const double dX = cx->TimeToIndex(time, hint);
        const int kl = int(std::floor(dX));
        const int kf = int(std::ceil(dX));
        if (kl == kf || kl < 0 || kf > cx->KeyCount() - 1)
            return false;
        u = dX - kl;
        int keys[6] = {kl, kf, -1, -1, -1, -1};
        if (newMode == 1)
        {
            const double dY = cy ? cy->TimeToIndex(time, hint) : -1.0;
            const double dZ = cz ? cz->TimeToIndex(time, hint) : -1.0;
            keys[2] = int(std::floor(dY));
            keys[3] = int(std::ceil(dY));
            keys[4] = int(std::floor(dZ));
            keys[5] = int(std::ceil(dZ));
        }
        if (same && std::equal(keys, keys + 6, &l))
            return true;
        x = cx;
        y = cy;
        z = cz;
        std::copy(keys, keys + 6, &l);
        keyEdits = edits;
        mode = newMode;
        order = rotation.RotationOrder();
        Prepare();
        return true;
    }

    void Prepare()
    {
        const int n = x->KeyCount();
        tl = x->KeyTime(l).Ticks();
        tf = x->KeyTime(f).Ticks();
        prevMissing = l - 1 < 0;
        nextMissing = f + 1 >= n;
        tprev = prevMissing ? MirrorTime(tl, tf) : x->KeyTime(l - 1).Ticks();
        tnext = nextMissing ? MirrorTime(tf, tl) : x->KeyTime(f + 1).Ticks();
        prepared = true;
        kind = kComponentWise;
        if (mode < 1 || mode > 4)
            return;
        Orientations(mode == 1);
        const uint32_t flags = x->KeyFlagsAt(l);
        if (mode == 1)
            kind = Classic();
        else if (mode == 2)
        {
            arcs[0].Between(q[1], q[2]);
            kind = kSlerp;
        }
        else if (mode == 4 && KeyFlags::InterpolationOf(flags) == KeyFlags::kConstant)
        {
            controls[0] = (flags & KeyFlags::kConstantNext) ? q[2] : q[1];
            kind = kHold;
        }
        else
        {
            const Q a = BezierControl(q[0], q[1], q[2], true);
            const Q b = BezierControl(q[1], q[2], q[3], false);
            arcs[0].Between(q[1], a);
            arcs[1].Between(a, b);
            arcs[2].Between(b, q[2]);
            kind = kCubic;
        }
    }

    // The quaternion at the fraction u of the segment; false for the component-wise path.
    bool Interpolate(Q& result) const
    {
        switch (kind)
        {
        case kHold:
            result = controls[0];
            return true;
        case kLinear:
            result = Lerp(q[1], q[2], u);
            return true;
        case kBezier:
            result = Bezier4(controls[0], controls[1], controls[2], controls[3], u);
            return true;
        case kSlerp:
            result = arcs[0].At(u);
            return true;
        case kCubic:
        {
            const Q p01 = arcs[0].At(u);
            const Q p12 = arcs[1].At(u);
            const Q p23 = arcs[2].At(u);
            result = Slerp(Slerp(p01, p12, u), Slerp(p12, p23, u), u);
            return true;
        }
        default:
            return false;
        }
    }

    static double ValueAt(AnimKeyCurve* curve, int64_t ticks, int index)
    {
        int hint = index < 0 ? 0 : index;
        return curve ? curve->Evaluate(TimeValue(ticks), &hint) : 0.0;
    }
    AffineMatrix MatrixAt(int64_t ticks, int index) const
    {
        AffineMatrix m;
        EulerOrderMath::MatrixFromEuler(
            order, m,
            Vec4d(ValueAt(x, ticks, index), ValueAt(y, ticks, index), ValueAt(z, ticks, index)));
        return m;
    }

    // q0 .. q3 at the keys around the segment, relative to the orientation at key l.
    // classic: missing keys around the segment mirror the segment instead of extrapolating.
    void Orientations(bool classic)
    {
        const int64_t times[4] = {tprev, tl, tf, tnext};
        const int indices[4] = {l - 1, l, f, f + 1};
        AffineMatrix relative[4];
        r = MatrixAt(tl, l);
        inverse = r.Inverted();
        for (int i = 0; i < 4; ++i)
            if (i != 1)
                relative[i] = inverse * MatrixAt(times[i], indices[i]);
        if (classic && prevMissing)
            relative[0] = relative[2].Inverted();
        if (classic && nextMissing)
            relative[3] = relative[2] * relative[2];
        for (int i = 0; i < 4; ++i)
            q[i] = relative[i].QuaternionRotation();
        Align(q[0], q[1]);
        Align(q[1], q[2]);
        Align(q[2], q[3]);
    }

    // The Euler angles of R x matrix(result) in the node's order.
    void Write(const Q& result, double* out) const
    {
        const Vec4d euler = EulerOrderMath::EulerFromMatrix(order, r * QuaternionMatrix(result));
        out[0] = euler.x;
        out[1] = euler.y;
        out[2] = euler.z;
    }

    static bool KeyAt(const AnimKeyCurve* curve, int index, int64_t ticks)
    {
        return curve && index >= 0 && index < curve->KeyCount() &&
               curve->KeyTime(index).Ticks() == ticks;
    }

    // The control orientation after key l (before key f with incoming) taken from the curves'
    // own control values, or from their values a third of the segment in.
    Q ControlFromCurves(bool incoming) const
    {
        const int64_t ticks = incoming ? tf : tl;
        const int64_t third = int64_t((__int128(tf) - tl) / 3);
        const int64_t inside = incoming ? tf - third : tl + third;
        const int xIndex = incoming ? f : l;
        const int indices[3] = {xIndex, incoming ? yf : yl, incoming ? zf : zl};
        AnimKeyCurve* curves[3] = {x, y, z};
        double angles[3];
        for (int c = 0; c < 3; ++c)
        {
            if (KeyAt(curves[c], indices[c], ticks))
                angles[c] = incoming ? curves[c]->LeftControlValue(indices[c])
                                     : curves[c]->RightControlValue(indices[c]);
            else
                angles[c] = ValueAt(curves[c], inside, xIndex);
        }
        AffineMatrix mc;
        mc.SetRotationEulerXYZ(Vec4d(angles[0], angles[1], angles[2]));
        return (inverse * mc).QuaternionRotation();
    }

    // The outgoing tangent at key l (incoming: at key f), or false with the control
    // orientation itself in control.
    bool Tangent(bool incoming, const Q& U, const Q& V, const Q& W, Q& tangent, Q& control) const
    {
        const int key = incoming ? f : l;
        const uint32_t keyMode = KeyFlags::ModeOf(x->KeyFlagsAt(key));
        if (keyMode == KeyFlags::kTcb)
        {
            const KeyAttrData words = x->KeyDataAt(key).data;
            const double t = words.FloatAt(0), c = words.FloatAt(1), b = words.FloatAt(2);
            const __int128 gap = incoming ? __int128(tnext) - tf : __int128(tl) - tprev;
            const Q a = incoming ? V * ((1.0 - c) * (1.0 + b)) : V * ((1.0 - b) * (1.0 - c));
            const Q zed = gap < 1    ? a
                          : incoming ? W * ((1.0 - b) * (1.0 + c))
                                     : U * ((1.0 + b) * (1.0 + c));
            tangent = (zed + a) * ((1.0 - t) / 2.0);
            return true;
        }
        if (keyMode & KeyFlags::kAuto)
        {
            double bias[4];
            bias[0] = incoming ? x->LeftAutoBias(f, false) : x->RightAutoBias(l, false);
            if (incoming)
            {
                // Y's and Z's keys count only where they meet X's and lie inside their curves.
                bias[1] = y && yf >= 0 && yf < y->KeyCount() - 1 && KeyAt(y, yf, tf)
                              ? y->LeftAutoBias(yf, false)
                              : bias[0];
                bias[2] = z && zf >= 0 && zf < z->KeyCount() - 1 && KeyAt(z, zf, tf)
                              ? z->LeftAutoBias(zf, false)
                              : bias[0];
            }
            else
            {
                bias[1] = yl >= 1 && KeyAt(y, yl, tl) ? y->RightAutoBias(yl, false) : 0.0;
                bias[2] = zl > 0 && KeyAt(z, zl, tl) ? z->RightAutoBias(zl, false) : 0.0;
            }
            bias[3] = (bias[0] + bias[1] + bias[2]) / 3.0;
            for (int i = 0; i < 4; ++i)
                tangent[i] = incoming ? AnimKeyCurve::BlendSlopes(bias[i], V[i], W[i])
                                      : AnimKeyCurve::BlendSlopesRight(bias[i], U[i], V[i]);
            return true;
        }
        control = ControlFromCurves(incoming);
        return false;
    }

    // Mode 1 by the interpolation of X's key l: straight for linear keys, Bezier controls from
    // the keys' tangents for cubic ones, component-wise otherwise.
    Kind Classic()
    {
        const uint32_t interpolation = KeyFlags::InterpolationOf(x->KeyFlagsAt(l));
        if (interpolation == KeyFlags::kLinear)
        {
            controls[0] = q[1];
            controls[1] = q[1] + (q[2] - q[1]) / 3.0;
            controls[2] = q[1] + (q[2] - q[1]) * (2.0 / 3.0);
            controls[3] = q[2];
            return kLinear;
        }
        if (interpolation != KeyFlags::kCubic)
            return kComponentWise;
        const double seconds = SecondsBetween(tf, tl);
        Q U = q[1] - q[0];
        if (tl > tprev)
            U = U / SecondsBetween(tl, tprev);
        const Q V = (q[2] - q[1]) / seconds;
        Q W = q[3] - q[2];
        if (tnext > tf)
            W = W / SecondsBetween(tnext, tf);
        Q t1, t2, c1, c2;
        controls[0] = q[1];
        controls[1] = Tangent(false, U, V, W, t1, c1) ? q[1] + t1 * (seconds / 3.0) : c1;
        controls[2] = Tangent(true, U, V, W, t2, c2) ? q[2] - t2 * (seconds / 3.0) : c2;
        controls[3] = q[2];
        Align(controls[0], controls[1]);
        Align(controls[1], controls[2]);
        Align(controls[2], controls[3]);
        return kBezier;
    }

    // The segment, the keys around the time on Y and Z, the curves and what else decides it.
    AnimKeyCurve* x = nullptr;
    AnimKeyCurve* y = nullptr;
    AnimKeyCurve* z = nullptr;
    int l = 0, f = 0, yl = -1, yf = -1, zl = -1, zf = -1;
    uint64_t keyEdits = 0;
    int32_t mode = 0;
    int32_t order = 0;
    bool prepared = false;

    int64_t tl = 0, tf = 0, tprev = 0, tnext = 0;
    bool prevMissing = false, nextMissing = false;
    AffineMatrix r, inverse;
    Q q[4];
    Kind kind = kComponentWise;
    Q controls[4];
    SlerpArc arcs[3];
    // The fraction of the segment at the time last located.
    double u = 0.0;
};

int AnimCurveChannelNode::RotationValues(double* out, TimeValue time, int* hint,
                                         const EvalMode& mode, int warpDepth, bool& truncated)
{
    AnimCurveChannelNode* x = ChildAt(0);
    if (quaternionMode_ != 0 && ChildCount() >= 3 && x->keyCurve_ &&
        x->keyCurve_->KeyCount() >= 2 && (rotation_ || (rotation_ = KitNew<ChannelRotation>())))
    {
        Q result;
        if (rotation_->Locate(*this, time, hint) && rotation_->Interpolate(result))
        {
            rotation_->Write(result, out);
            if (mode.curveCache)
                for (int i = 0; i < 3; ++i)
                {
                    AnimCurveChannelNode* child = children_[i];
                    if (child->keyCurve_)
                        ForgetCachePair(*child->keyCurve_);
                    if (layerId_ == 0)
                        child->StoreValues(&out[i], 1, time);
                }
            return 3;
        }
    }
    const int count = std::min(ChildCount(), 3);
    for (int i = 0; i < count; ++i)
    {
        if (children_[i]->EvaluateNode(&out[i], 1, time, hint, mode, warpDepth, truncated) == 0)
            out[i] = 0.0;
    }
    return count;
}

bool AnimCurveChannelNode::ClassicControlOrientations(TimeValue time, Quaternion4d controls[4])
{
    AnimCurveChannelNode* x = ChildAt(0);
    if (quaternionMode_ == 0 || ChildCount() < 3 || !x->keyCurve_ || x->keyCurve_->KeyCount() < 2)
        return false;
    ChannelRotation segment;
    int hint = 0;
    if (!segment.Locate(*this, time, &hint))
        return false;
    segment.Orientations(true);
    if (segment.Classic() == ChannelRotation::kComponentWise)
    {
        // Constant keys jump: the segment holds key l's orientation, then key f's.
        segment.controls[0] = segment.q[1];
        segment.controls[1] = segment.q[2];
        segment.controls[2] = segment.q[1];
        segment.controls[3] = segment.q[2];
    }
    for (int i = 0; i < 4; ++i)
        controls[i] = (segment.r * QuaternionMatrix(segment.controls[i])).QuaternionRotation();
    return true;
}

void AnimCurveChannelNode::ForgetRotationSegment()
{
    KitDelete(rotation_);
    rotation_ = nullptr;
}

} // namespace kit
