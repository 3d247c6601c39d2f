/*
 * Rewrites nine translation, rotation and scaling curves so they give the same transform under
 * another set of pivot matrices and another Euler order. ConvertCurves samples the curves at the
 * period over their joint key range. Each sample goes through Compose with the source set and
 * Decompose with the destination set, and the keys go into work curves that are then copied back.
 * Run takes the curves from three nodes, converts the static values as well, and runs the unroll,
 * resample and reduction passes.
 */
#include "animation/CurveFilterMatrixConverter.h"

#include "animation/AnimCurveChannelNode.h"
#include "animation/AnimKeyCurve.h"
#include "animation/CurveFilterConstantKeyReducer.h"
#include "animation/CurveFilterResample.h"
#include "animation/CurveFilterUnroll.h"
#include "animation/FbxAnimCurve.h"
#include "animation/FbxAnimCurveNode.h"
#include "foundation/KitStatus.h"
#include "scene/EulerOrderMath.h"

#include <algorithm>
#include <cmath>

namespace kit
{

namespace
{

// Curve c takes kTempNames[c / 3], so curves 3 to 5 are named tmpDestR.
constexpr const char* kTempNames[3] = {"tmpDestT", "tmpDestR", "tmpDestS"};

// A null matrix counts as the identity, so unused slots cost no multiplication. Before works the
// same way with the null on the left.
AffineMatrix Times(const AffineMatrix& a, const AffineMatrix* b)
{
    return b ? a * *b : a;
}

AffineMatrix Before(const AffineMatrix* a, const AffineMatrix& b)
{
    return a ? *a * b : b;
}

// Keeps only the translation of m, over an identity rotation and scale.
AffineMatrix Translated(const AffineMatrix& m)
{
    AffineMatrix t;
    t.SetTRow(m.Translation());
    return t;
}

AffineMatrix WithEuler(const Vec4d& euler)
{
    AffineMatrix m;
    m.ReplaceEulerRotation(euler);
    return m;
}

// The kind of key a sample takes from the source key at or before it.
KeyAttrSettings KindAt(AnimKeyCurve& curve, TimeValue time, int* hint)
{
    KeyAttrSettings settings;
    settings.interpolation = KeyFlags::kCubic;
    settings.tangentMode = KeyFlags::kAuto;
    // The floor of the fractional index picks the key at or before the time: an index of 2.4 gives
    // key 2. Without keys the cubic auto default stays.
    const double index = curve.KeyCount() > 0 ? curve.TimeToFractionalIndex(time, hint) : -1.0;
    if (index >= 0.0)
    {
        const uint32_t flags = curve.KeyFlagsAt(int(std::floor(index)));
        settings.interpolation = KeyFlags::InterpolationOf(flags);
        settings.tangentMode = KeyFlags::ModeOf(flags);
    }
    const uint32_t mode = settings.tangentMode;
    // Tangent modes other than these five become auto on cubic keys and 0 on all others.
    if (mode != KeyFlags::kAuto && mode != KeyFlags::kAutoBreak && mode != KeyFlags::kTcb &&
        mode != KeyFlags::kUser && mode != KeyFlags::kUserBreak)
        settings.tangentMode = settings.interpolation == KeyFlags::kCubic ? KeyFlags::kAuto : 0;
    settings.rightWeight = kDefaultWeight;
    settings.nextLeftWeight = kDefaultWeight;
    return settings;
}

// Nine work curves, dropped when they go.
struct Temporaries
{
    ~Temporaries()
    {
        for (FbxAnimCurve* curve : curves)
            if (curve)
                curve->DropObject(false);
    }
    // Zero-filled, so an early return after only some curves were made drops just those.
    FbxAnimCurve* curves[9] = {};
};

} // namespace

bool CurveFilterMatrixConverter::IsUsefulForCurve(FbxAnimCurve*)
{
    return false;
}

bool CurveFilterMatrixConverter::IsUsefulForObject(FbxObject*, FbxAnimStack*, KitStatus*)
{
    return false;
}

bool CurveFilterMatrixConverter::IsUsefulForStack(FbxAnimStack*, KitStatus*)
{
    return false;
}

bool CurveFilterMatrixConverter::RunOnCurve(FbxAnimCurve*, KitStatus*)
{
    return false;
}

bool CurveFilterMatrixConverter::RunOnObject(FbxObject*, FbxAnimStack*, KitStatus*)
{
    return false;
}

bool CurveFilterMatrixConverter::RunOnStack(FbxAnimStack*, KitStatus*)
{
    return false;
}

void CurveFilterMatrixConverter::Reset()
{
    CurveFilter::Reset();
    snapToPeriod_ = true;
    unrollPass_ = true;
    keyReductionPass_ = true;
    lastKeyAtStop_ = true;
    translationAffected_ = true;
    alwaysRun_ = false;
    source_.ResetFlags();
    destination_.ResetFlags();
    quaternionNode_ = nullptr;
}

void CurveFilterMatrixConverter::SetInputRotationOrder(int32_t order)
{
    sourceOrder_ = EulerOrderMath::Clamp(order);
}

void CurveFilterMatrixConverter::SetOutputRotationOrder(int32_t order)
{
    destinationOrder_ = EulerOrderMath::Clamp(order);
}

const AffineMatrix* CurveFilterMatrixConverter::SourceUsed(int slot) const
{
    return source_.IsIdentity(slot) ? nullptr : &source_.At(slot);
}

const AffineMatrix* CurveFilterMatrixConverter::DestinationUsed(int slot) const
{
    return destination_.IsIdentity(slot) ? nullptr : &destination_.At(slot);
}

AffineMatrix CurveFilterMatrixConverter::Compose(Vec4d t, Vec4d r, Vec4d s)
{
    // Limits clamp the inputs before any matrix is built. Translation is clamped only while
    // translationAffected_ is on.
    if (scalingLimits_.IsActive())
        s = scalingLimits_.Clamp(s);
    if (rotationLimits_.IsActive())
        r = rotationLimits_.Clamp(r);
    if (translationLimits_.IsActive() && translationAffected_)
        t = translationLimits_.Clamp(t);
    AffineMatrix tm, rm, sm;
    tm.ReplaceTranslation(t);
    EulerOrderMath::MatrixFromEuler(sourceOrder_, rm, r);
    sm.ReplaceScaling(s);

    // The product runs left to right: slot 0, slot 1, T, slot 2; then slot 11, slot 3, R, slot 4
    // and the inverse of slot 11; then slot 12, slot 5, S, slot 6 and the inverse of slot 12; then
    // slot 7. Identity slots are left out.
    AffineMatrix m = source_.At(0);
    m = Times(Times(Times(m, SourceUsed(1)), &tm), SourceUsed(2));
    // When slot 8 is used, the translation part of (slot 3, else 9)·R·(slot 4, else 10)·slot 8 is
    // multiplied in. This and the inverse steps turn translationAffected_ on, and Compose never
    // turns it off again.
    if (SourceUsed(8))
    {
        const AffineMatrix* before = SourceUsed(3) ? SourceUsed(3) : SourceUsed(9);
        AffineMatrix x = Before(before, rm);
        x = Times(x, SourceUsed(4) ? SourceUsed(4) : SourceUsed(10));
        x = Times(x, SourceUsed(8));
        m = m * Translated(x);
        translationAffected_ = true;
    }
    m = Times(Times(Times(Times(m, SourceUsed(11)), SourceUsed(3)), &rm), SourceUsed(4));
    if (SourceUsed(11))
    {
        m = m * SourceUsed(11)->Inverted();
        translationAffected_ = true;
    }
    m = Times(Times(Times(Times(m, SourceUsed(12)), SourceUsed(5)), &sm), SourceUsed(6));
    if (SourceUsed(12))
    {
        m = m * SourceUsed(12)->Inverted();
        translationAffected_ = true;
    }
    return Times(m, SourceUsed(7));
}

void CurveFilterMatrixConverter::Decompose(const AffineMatrix& m, Vec4d& s, Vec4d& r,
                                           Vec4d& t) const
{
    // With no destination matrix, the scaling is read off m and divided out, and rotation and
    // translation come from what is left.
    if (destination_.AllIdentity())
    {
        s = m.Scaling();
        AffineMatrix scale;
        scale.ReplaceScaling(s);
        const AffineMatrix n = m * scale.Inverted();
        r = n.EulerRotation();
        t = n.Translation();
    }
    else
    {
        // rest becomes slot 0·slot 1·m·slot 7·slot 6, and p becomes the product of slots 2 to 5.
        // The scaling is read from the inverse of p times rest.
        AffineMatrix rest = DestinationUsed(6) ? *DestinationUsed(6) : AffineMatrix();
        rest = Before(DestinationUsed(7), rest);
        rest = m * rest;
        rest = Before(DestinationUsed(1), rest);
        rest = Before(DestinationUsed(0), rest);
        AffineMatrix p = DestinationUsed(5) ? *DestinationUsed(5) : AffineMatrix();
        p = Before(DestinationUsed(4), p);
        p = Before(DestinationUsed(3), p);
        p = Before(DestinationUsed(2), p);
        p = p.Inverted() * rest;
        s = p.Scaling();
        // The scaling part is removed using slot 5·slot 4. The rotation is then measured against
        // slot 2's rotation, or slot 3's when slot 2 is the identity. It is removed using slot
        // 3·slot 2 before the translation is read.
        AffineMatrix u = DestinationUsed(4) ? *DestinationUsed(4) : AffineMatrix();
        u = Before(DestinationUsed(5), u);
        rest = rest * (p.Inverted() * u);
        AffineMatrix b = WithEuler(destination_.At(3).EulerRotation());
        if (DestinationUsed(2))
            b = WithEuler(destination_.At(2).EulerRotation());
        b = b.Inverted() * WithEuler(rest.EulerRotation());
        r = b.EulerRotation();
        u = DestinationUsed(2) ? *DestinationUsed(2) : AffineMatrix();
        u = Before(DestinationUsed(3), u);
        rest = rest * (b.Inverted() * u);
        t = rest.Translation();
    }
    // Order 0 keeps r as read. Any other order rebuilds a matrix from r and reads the angles back
    // in that order.
    if (destinationOrder_ != 0)
        r = EulerOrderMath::EulerFromMatrix(destinationOrder_, WithEuler(r));
}

void CurveFilterMatrixConverter::Convert(double values[9])
{
    Vec4d s, r, t;
    Decompose(Compose(Vec4d(values[0], values[1], values[2]),
                      Vec4d(values[3], values[4], values[5]),
                      Vec4d(values[6], values[7], values[8])),
              s, r, t);
    // Results come back as T, R, S: with c = 4, converted[1][1] is the Y rotation.
    const Vec4d converted[3] = {t, r, s};
    for (int c = 0; c < 9; ++c)
        values[c] = converted[c / 3][c % 3];
}

bool CurveFilterMatrixConverter::HasThreeNodes(FbxAnimCurveNode* const nodes[3], KitStatus* status)
{
    ResetStatus(status);
    return nodes && nodes[0] && nodes[1] && nodes[2];
}

bool CurveFilterMatrixConverter::RunOnCurves(FbxAnimCurve** curves, int count, KitStatus* status)
{
    ResetStatus(status);
    if (!curves || count != 9)
        return Fail(status, "9 curves required");
    // Without static values, translation and rotation default to zero and scaling to one. The
    // converted copy is discarded.
    double values[9] = {0, 0, 0, 0, 0, 0, 1, 1, 1};
    return ConvertCurves(curves, values, status);
}

bool CurveFilterMatrixConverter::ConvertCurves(FbxAnimCurve* const curves[9], double values[9],
                                               KitStatus* status)
{
    ResetStatus(status);
    for (int c = 0; c < 9; ++c)
        if (!curves[c] || !curves[c]->KeyCurve())
            return Fail(status, "9 curves required");
    if (period_.Ticks() < 1)
        return Fail(status, "Bad period");
    Temporaries work;
    for (int c = 0; c < 9; ++c)
        if (!(work.curves[c] = TemporaryCurve(curves[c], kTempNames[c / 3], false)))
            return Fail(status, "Out of memory");

    // The static values.
    Convert(values);

    AnimKeyCurve* keys[9];
    TimeValue first = TimeValue::Infinite();
    TimeValue last = TimeValue::MinusInfinite();
    // first and last span the keys of all nine curves. If no curve has keys, first stays infinite,
    // nothing is sampled, and the work curves are still copied back with no keys.
    for (int c = 0; c < 9; ++c)
    {
        keys[c] = curves[c]->KeyCurve();
        if (const int count = keys[c]->KeyCount(); count > 0)
        {
            first = std::min(first, keys[c]->KeyTime(0));
            last = std::max(last, keys[c]->KeyTime(count - 1));
        }
    }
    if (first != TimeValue::Infinite())
    {
        const int64_t p = period_.Ticks();
        const TimeValue stop = std::min(stop_, last);
        // start is clamped into the range first to stop. Snapping truncates toward zero: with a
        // period of 100 ticks, 250 becomes 200 but -250 becomes -200.
        int64_t start = std::min(std::max(start_, first), stop).Ticks();
        if (snapToPeriod_)
            start = start / p * p;
        // The keys a file's times ask for, counted before any is made.
        const __int128 samples = (__int128(stop.Ticks()) - start) / p + 2;
        // The count is taken in 128 bits so a huge span cannot overflow it. Start 0, stop 1000 and
        // period 100 give 12, one more than the 11 samples actually made.
        if (samples > AnimKeyCurve::kMaxSampleCount)
            return Fail(status, "Too many samples");
        // The final tick can land up to one period past stop, and this check keeps it in the
        // finite range.
        if (stop.Ticks() > TimeValue::InfiniteTicks - p)
            return Fail(status, "Bad interval");
        // eps is 2.5% of the period, and a grid time that close to stop is skipped. With period
        // 100 and stop 1001, grid time 1000 gives way to 1001 rather than both being keyed.
        const int64_t eps = TimeValue::FromSeconds(0.025 * period_.ToSeconds()).Ticks();
        const __int128 lastGrid = __int128(stop.Ticks()) - eps;
        AnimKeyCurve* out[9];
        for (int c = 0; c < 9; ++c)
        {
            out[c] = work.curves[c]->KeyCurve();
            out[c]->ReserveKeys(int(samples), false);
            out[c]->BeginChanges();
        }
        AnimCurveChannelNode* quaternionTree =
            quaternionNode_ ? quaternionNode_->ChannelTree(false) : nullptr;
        if (quaternionTree)
            quaternionTree->SetRotationOrder(destinationOrder_);
        int hints[9] = {};
        int kindHints[9] = {};
        int treeHint = 0;
        double previous[9] = {};
        Vec4d previousR;
        const double seconds = period_.ToSeconds();
        // Samples every period from the start while before the stop, then one at the stop (or
        // at the grid time after the last); a span shorter than that has that one sample only.
        const bool single = !(start < lastGrid);
        // A lone sample lands on stop, or one period after start when the last key need not sit at
        // stop.
        int64_t tick = single ? (lastKeyAtStop_ ? stop.Ticks() : start + p) : start;
        for (int i = 0;; ++i)
        {
            bool finished = single;
            // The first grid tick not before lastGrid ends the loop. It moves to stop, or stays on
            // the grid when lastKeyAtStop_ is off.
            if (!single && !(tick < lastGrid))
            {
                if (lastKeyAtStop_)
                    tick = stop.Ticks();
                finished = true;
            }
            const TimeValue time(tick);
            double sample[9];
            for (int c = 0; c < 9; ++c)
                sample[c] = keys[c]->Evaluate(time, &hints[c]);
            // The quaternion tree's rotation, evaluated in the destination order set above,
            // overwrites samples 3 to 5.
            if (quaternionTree)
                quaternionTree->Evaluate(sample + 3, 3, time, &treeHint, true);
            Convert(sample);
            const Vec4d rt(sample[3], sample[4], sample[5]);
            for (int c = 0; c < 9; ++c)
            {
                // The key kind comes from the source curve of the same channel, not from the
                // converted value.
                const KeyAttrSettings kind = KindAt(*keys[c], time, &kindHints[c]);
                AnimKeyData key;
                key.time = time;
                key.value = float(sample[c]);
                AssignKeyAttr(key.flags, key.data, kind);
                out[c]->AppendKeyData(key);
                // User and break keys follow the samples with the slope between them.
                if (i > 0 && (kind.tangentMode & (KeyFlags::kUser | KeyFlags::kBreak)))
                {
                    // The slope is the change since the previous sample divided by one period: 10
                    // then 12 with a 0.5 s period gives 4. Rotation uses the Euler-filtered value,
                    // so an order flip does not show up as a jump.
                    const int k = out[c]->KeyCount() - 1;
                    double now = sample[c];
                    if (c / 3 == 1)
                    {
                        Vec4d continuous;
                        EulerOrderMath::FilterEuler(destinationOrder_, continuous, rt, previousR);
                        now = continuous[c % 3];
                    }
                    const float slope = float((now - previous[c]) / seconds);
                    out[c]->SetRightSlope(k - 1, slope);
                    out[c]->SetLeftSlope(k, slope);
                }
            }
            Vec4d continuous;
            // previous and previousR are updated only after all nine keys, so every slope compares
            // against the sample just before. Rotation channels keep the filtered values.
            EulerOrderMath::FilterEuler(destinationOrder_, continuous, rt, previousR);
            previousR = continuous;
            for (int c = 0; c < 9; ++c)
                previous[c] = c / 3 == 1 ? continuous[c % 3] : sample[c];
            if (finished)
                break;
            tick += p;
        }
        for (AnimKeyCurve* curve : out)
            curve->EndChanges();
    }
    // Rotation and scaling are always copied back. Translation is copied only when
    // translationAffected_ is on, whether the caller set it or Compose did.
    for (int c = 0; c < 9; ++c)
        if (c >= 3 || translationAffected_)
            curves[c]->CopyCurveFrom(*work.curves[c], true);
    return true;
}

bool CurveFilterMatrixConverter::Run(FbxAnimCurveNode* const nodes[3], KitStatus* status)
{
    ResetStatus(status);
    // Missing nodes answer false with the status reset and no message set.
    if (!nodes || !nodes[0] || !nodes[1] || !nodes[2])
        return false;
    FbxAnimCurve* curves[9] = {};
    int found = 0;
    // Channels are taken node by node. A missing curve is created on its channel. found keeps
    // counting past nine, so ten channels fail just as eight do.
    for (int n = 0; n < 3; ++n)
        for (int c = 0; c < nodes[n]->CountChannels(); ++c)
        {
            FbxAnimCurve* curve = nodes[n]->CurveOnChannel(c, 0, nullptr);
            if (!curve)
                curve = nodes[n]->NewCurveOnChannel(nodes[n]->ReadName(), c);
            if (!curve)
                continue;
            if (found < 9)
                curves[found] = curve;
            ++found;
        }
    if (found != 9)
        return Fail(status, "Not enough curves provided");

    bool answer = false;
    // With equal orders, every slot equal and alwaysRun_ off, only the message is set and the
    // answer stays false. The passes and the cleanup below still run.
    bool same = !alwaysRun_ && sourceOrder_ == destinationOrder_;
    for (int slot = 0; same && slot < MatrixSet::kSlots; ++slot)
        same = !(source_.At(slot) != destination_.At(slot));
    if (same)
    {
        Fail(status, "No key were changed by filter");
    }
    else
    {
        double values[9];
        for (int c = 0; c < 9; ++c)
        {
            const PropertyRef channel = nodes[c / 3]->ChannelPropertyAt(c % 3);
            // A channel without a property keeps 0, or 1 for scaling. A scale within 1e-6 of zero
            // becomes 1.
            double value = c / 3 == 2 ? 1.0 : 0.0;
            if (channel.Exists())
                channel.ReadTyped(&value, TypeCode::Double);
            if (c / 3 == 2 && std::fabs(value) <= 1e-6)
                value = 1.0;
            values[c] = value;
        }
        // Set before ConvertCurves, which reads it for the rotation samples.
        quaternionNode_ = nodes[1]->QuaternionMode() != 0 ? nodes[1] : nullptr;
        answer = ConvertCurves(curves, values, status);
        for (int c = 0; c < 9; ++c)
        {
            const PropertyRef channel = nodes[c / 3]->ChannelPropertyAt(c % 3);
            if (channel.Exists())
                channel.WriteTyped(&values[c], TypeCode::Double, true);
        }
    }

    if (unrollPass_)
    {
        // The tree and its children take the destination order before the unroll. The unroll gets
        // no status, but resample and reducer write into the caller's status after the conversion
        // did.
        if (AnimCurveChannelNode* tree = nodes[1]->ChannelTree(false))
        {
            tree->SetRotationOrder(destinationOrder_);
            for (int c = 0; c < tree->ChildCount(); ++c)
                tree->ChildAt(c)->SetRotationOrder(destinationOrder_);
        }
        CurveFilterUnroll unroll;
        unroll.SetResetFlippedTangents(true);
        unroll.RunOnNode(nodes[1], nullptr);
        CurveFilterResample resample;
        resample.SetKeepKeyKinds(true);
        resample.SetPeriod(period_);
        resample.SetSnapToPeriod(snapToPeriod_);
        resample.RunOnNode(nodes[1], status);
        nodes[1]->DropChannelTree();
    }
    if (keyReductionPass_)
    {
        CurveFilterConstantKeyReducer reducer;
        // The reducer runs on all nine curves with its default options.
        reducer.RunOnCurves(curves, 9, status);
    }
    for (int n = 0; n < 3; ++n)
        for (int c = 0; c < nodes[n]->CountChannels(); ++c)
        {
            FbxAnimCurve* curve = nodes[n]->CurveOnChannel(c, 0, nullptr);
            // Curves left with no key are detached and dropped, including curves this run created.
            if (curve && curve->KeyTotal() == 0)
            {
                nodes[n]->DetachCurve(curve, c);
                curve->DropObject(false);
            }
        }
    return answer;
}

} // namespace kit
