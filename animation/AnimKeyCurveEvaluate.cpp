// Key evaluation: time to key index with extrapolation, values between keys, the curve's slope at
// a time, segment extrema and virtual key indices. Differences of tick counts are formed in 128
// bits, so extreme times and repetition counts cannot overflow.
#include "animation/AnimKeyCurve.h"

#include "animation/KeyBezier.h"
#include "animation/KeyNeighbourhood.h"
#include "animation/KeyTimeMath.h"

#include <algorithm>
#include <cmath>

namespace kit
{

namespace
{

// Unknown kinds (a file's unknown letter gives 0) hold the end value.
int32_t KnownExtrapolation(int32_t type)
{
    // Every value from kExtrapolateConstant to kExtrapolateRelative passes through unchanged;
    // anything below or above that range, a negative value included, becomes kExtrapolateConstant.
    return type >= kExtrapolateConstant && type <= kExtrapolateRelative ? type
                                                                        : kExtrapolateConstant;
}

// The two second-level points and the point on the curve; b1 - b0 is a third of the curve's
// derivative at u, which is how SlopeAtTimeOnSide reads the weighted slope.
struct CasteljauLevels
{
    float b0;
    float b1;
    float value;
};

// De Casteljau at u over four control values, each level rounded to float.
CasteljauLevels Casteljau(float p0, float p1, float p2, float p3, double u)
{
    // Each level is formed in double from float inputs and then rounded. For example, p = 0, 0, 1,
    // 1 at u = 0.5 gives a01 = 0, a12 = 0.5, a23 = 1, b0 = 0.25, b1 = 0.75 and value 0.5.
    const float a01 = float(p0 + (double(p1) - p0) * u);
    const float a12 = float(p1 + (double(p2) - p1) * u);
    const float a23 = float(p2 + (double(p3) - p2) * u);
    const float b0 = float(a01 + (double(a12) - a01) * u);
    const float b1 = float(a12 + (double(a23) - a12) * u);
    return {b0, b1, float(b0 + (double(b1) - b0) * u)};
}

// The value at fraction u of a described segment.
float ValueOnSegment(const AnimKeyCurve::SegmentCache& s, double u)
{
    switch (s.interpolation)
    {
    case KeyFlags::kConstant:
        // p0 already holds the value SegmentFrom picked, either this key's or, with kConstantNext,
        // the next key's.
        return s.p0;
    case KeyFlags::kLinear:
        // Only the two end values take part. For example, p0 = 2 and p3 = 6 at u = 0.25 give 3.
        return float(s.p0 + double(s.p3 - s.p0) * u);
    case KeyFlags::kCubic:
        return Casteljau(s.p0, s.p1, s.p2, s.p3, u).value;
    default:
        return 0.0f;
    }
}

// The value at a fractional key index inside a kept segment, formed as the full walk forms it,
// so the value is the same to the bit.
bool SegmentValueAtIndex(const AnimKeyCurve::SegmentCache& s, double index, int* hint,
                         float& value)
{
    // The negated test also rejects NaN. Rounding can push the index onto first + 1 even for a
    // time strictly inside; then the caller falls back to the full walk.
    if (!(index < s.first + 1))
        return false;
    value = ValueOnSegment(s, index - s.first);
    // The hint names the key that ends the segment, where a later search resumes.
    if (hint)
        *hint = s.first + 1;
    return true;
}

// A kept segment longer than 64 bits of ticks (only between extreme key times).
[[gnu::cold, gnu::noinline]] bool LongSegmentValueAt(const AnimKeyCurve::SegmentCache& s,
                                                     int64_t ticks, int* hint, float& value)
{
    // SecondsBetween takes the tick differences here without overflow, and their quotient is the
    // fraction through the segment.
    return SegmentValueAtIndex(
        s, s.first + SecondsBetween(ticks, s.startTicks) / SecondsBetween(s.endTicks, s.startTicks),
        hint, value);
}

} // namespace

// --- Time to index ---

double AnimKeyCurve::TimeToFractionalIndex(TimeValue time, int* hint)
{
    // An empty curve has no index; -1 marks that.
    if (count_ == 0)
        return -1.0;
    const int64_t ticks = time.Ticks();
    const KeyPosition position = Locate(ticks, hint);
    // A time that lands exactly on a key gives that key's whole index.
    if (position.IsKey())
        return position.lower;
    // Times before the first key give -0.5 and times after the last give count - 0.5;
    // SlopeAtTimeOnSide relies on these to return 0 outside.
    if (position.lower < 0)
        return -0.5;
    if (position.upper >= count_)
        return count_ - 0.5;
    // The walk guarantees t(lower) <= time < t(upper), so the divisor is positive.
    const int64_t lowerTicks = Ticks(position.lower);
    // For example, lower = 1 with keys at 0 and 100 ticks and a time of 25 ticks gives 1.25.
    return position.lower +
           SecondsBetween(ticks, lowerTicks) / SecondsBetween(Ticks(position.upper), lowerTicks);
}

double AnimKeyCurve::TimeToIndex(TimeValue time, int* hint)
{
    const int n = count_;
    if (n == 0)
        return -1.0;
    // found is the caller's hint when one is given, otherwise the curve's own searchHint_, so a
    // run of calls resumes its search where the last one ended.
    int& found = hint ? *hint : searchHint_;
    const int64_t ticks = time.Ticks();
    const int64_t first = Ticks(0);
    const int64_t last = Ticks(n - 1);
    // Kept in 128 bits because last - first can exceed the int64 range when the key times have
    // opposite signs.
    const __int128 period = __int128(last) - first;
    int64_t local = ticks;
    if (ticks < first)
    {
        const int32_t type = KnownExtrapolation(preType_);
        // Beyond the repetitions (or without a period to repeat) the first value holds.
        const __int128 limit = std::max<__int128>(first - preCount_ * period, -INT64_MAX);
        if (type == kExtrapolateConstant || period <= 0 || limit >= ticks)
        {
            found = 0;
            return 0.0;
        }
        // With first = 100, last = 200 and ticks = 30, the distance is 70, repetition 0 and offset
        // 70.
        const __int128 distance = __int128(first) - ticks;
        const __int128 repetition = distance / period;
        const __int128 offset = distance % period; // t = first - repetition x period - offset
        // In that example, repetition and relative map the time to last - 70 = 130. Mirror maps an
        // even repetition to first + 70 = 170 and an odd one like a plain repetition.
        if (type == kExtrapolateRepetition || type == kExtrapolateRelative ||
            (type == kExtrapolateMirror && (repetition & 1)))
            local = int64_t(last - offset);
        else if (type == kExtrapolateMirror)
            local = int64_t(first + offset);
    }
    else if (ticks > last)
    {
        const int32_t type = KnownExtrapolation(postType_);
        // The mirror of the lower limit: last + postCount_ x period, clamped at INT64_MAX, is the
        // latest time still repeated.
        const __int128 limit = std::min<__int128>(last + postCount_ * period, INT64_MAX);
        if (type == kExtrapolateConstant || period <= 0 || limit <= ticks)
        {
            found = n - 1;
            return n - 1;
        }
        // With first = 100, last = 200 and ticks = 230, the offset is 30. Repetition gives 130,
        // and an even mirror gives last - 30 = 170.
        const __int128 distance = __int128(ticks) - last;
        const __int128 repetition = distance / period;
        const __int128 offset = distance % period;
        if (type == kExtrapolateRepetition || type == kExtrapolateRelative ||
            (type == kExtrapolateMirror && (repetition & 1)))
            local = int64_t(first + offset);
        else if (type == kExtrapolateMirror)
            local = int64_t(last - offset);
    }
    // local now lies between the end keys unless no repetition applied. found goes on as the hint
    // so the search starts near the last result.
    return TimeToFractionalIndex(TimeValue(local), &found);
}

// --- Values ---

float AnimKeyCurve::Evaluate(TimeValue time, int* hint)
{
    float cached;
    // The kept segment and the one after it are tried first; either fills cached and skips the
    // search below.
    if (CachedSegmentValue(time.Ticks(), hint, cached) ||
        FollowingSegmentValue(time.Ticks(), hint, cached))
        return cached;
    const int n = count_;
    // With no keys the curve gives defaultValue_.
    if (n == 0)
        return defaultValue_;
    int& found = hint ? *hint : searchHint_;
    const int64_t ticks = time.Ticks();
    const int64_t first = Ticks(0);
    const int64_t last = Ticks(n - 1);
    const __int128 period = __int128(last) - first;
    if (n > 1 && ticks < first && preType_ == kExtrapolateKeepSlope)
    {
        // The count is signed here: -1 continues without limit.
        const int32_t count = int32_t(preCount_);
        // stop is where the continuation ends after count periods. For example, first = 100, last
        // = 200 and count 2 give -100. A time of -500 then runs only -200 ticks, while 50 runs
        // -50.
        const __int128 stop = first - period * count;
        const __int128 run = ticks < stop && count != -1 ? -(period * count)
                                                         : __int128(ticks) - first;
        // The first value plus the run in seconds along the first key's right slope.
        return Value(0) + float(TicksToSecondsExact(run) * RightSlopeOfKey(0));
    }
    if (n > 1 && ticks > last && postType_ == kExtrapolateKeepSlope)
    {
        const int32_t count = int32_t(postCount_);
        const __int128 stop = last + period * count;
        const __int128 run = ticks > stop && count != -1 ? period * count
                                                         : __int128(ticks) - last;
        return Value(n - 1) + float(TicksToSecondsExact(run) * LeftSlopeOfKey(n - 1));
    }
    // TimeToIndex has already folded repeated and mirrored times into the keys' range.
    double index = TimeToIndex(time, &found);
    // A whole index names a key. Where several keys share that time, the value is taken from the
    // last of them, as FollowingSegmentValue also does.
    if (ticks >= first && index < n - 1 && index == std::floor(index))
        index = LastKeyOfItsTime(int(index));
    // EvaluateAtIndex may keep the segment it reads through ValueInside; KeepSegmentControls then
    // stores that segment's cubic controls.
    float value = EvaluateAtIndex(index);
    KeepSegmentControls();
    // Sampling forward through the segments has reached the key that ends the kept one.
    if (index == segment_.first + 1 && segmentCounter_ == changeCounter_ && index < n - 1)
        EnterSegment(segment_.first + 1);
    // Relative repetition shifts each repetition by the curve's rise; keys all at one time have
    // no period to repeat, so the end value holds.
    if (n > 1 && period > 0)
    {
        const float rise = Value(n - 1) - Value(0);
        if (ticks < first && preType_ == kExtrapolateRelative)
        {
            // The first period before the first key counts as one repetition. For example, first =
            // 100, last = 200 and ticks = 30 give 70 / 100 + 1 = 1, so one rise is subtracted,
            // never more than preCount_.
            const __int128 repetitions = (__int128(first) - ticks) / period + 1;
            value -= float(std::min<__int128>(repetitions, preCount_)) * rise;
        }
        else if (ticks > last && postType_ == kExtrapolateRelative)
        {
            const __int128 repetitions = (__int128(ticks) - last) / period + 1;
            value += float(std::min<__int128>(repetitions, postCount_)) * rise;
        }
    }
    return value;
}

float AnimKeyCurve::EvaluateAtIndex(double index) const
{
    const int n = count_;
    if (n == 0)
        return defaultValue_;
    if (n == 1)
        return Value(0);
    // Outside the keys (and NaN) the end keys hold.
    if (!(index > 0.0))
        return Value(0);
    // Here index is greater than 0; at or beyond the last key the last value holds.
    if (index >= n - 1)
        return Value(n - 1);
    const int i = int(std::floor(index));
    // A whole index reads the key's value directly, with no interpolation.
    if (i == index)
        return Value(i);
    // For example, index 2.25 reads segment 2 at u = 0.25.
    return ValueInside(i, index - i);
}

float AnimKeyCurve::ValueInside(int i, double u) const
{
    // first >= 0 only for segments that four control values describe: constant, linear and
    // unweighted cubic.
    const SegmentCache segment = SegmentFrom(i);
    if (segment.first >= 0)
    {
        // Kept so that later samples inside the same segment take the CachedSegmentValue path.
        CacheSegment(segment);
        return ValueOnSegment(segment, u);
    }
    // A weighted cubic has no fixed controls over u and is solved for each sample; other kinds
    // give 0.
    return segment.interpolation == KeyFlags::kCubic ? WeightedCubicValue(i, u) : 0.0f;
}

AnimKeyCurve::SegmentCache AnimKeyCurve::SegmentFrom(int i) const
{
    const KeySlot& from = Slot(i);
    // A slot without its own attributes reads the shared default ones.
    const KeyAttr& attr = from.attr ? *from.attr : *KeyStorageGlobals::DefaultAttr();
    SegmentCache s;
    s.interpolation = attr.Interpolation();
    if (s.interpolation == KeyFlags::kCubic)
        return attr.Has(KeyFlags::kWeightedMask) ? s : CubicSegment(i);
    const KeySlot& to = Slot(i + 1);
    s.startTicks = from.time.Ticks();
    s.endTicks = to.time.Ticks();
    switch (s.interpolation)
    {
    case KeyFlags::kConstant:
        // kConstantNext makes the segment hold the next key's value instead of its own.
        s.p0 = attr.Has(KeyFlags::kConstantNext) ? to.value : from.value;
        break;
    case KeyFlags::kLinear:
        s.p0 = from.value;
        s.p3 = to.value;
        break;
    default:
        return s;
    }
    s.first = i;
    return s;
}

AnimKeyCurve::SegmentCache AnimKeyCurve::CubicSegment(int i) const
{
    // A kept entry counts only while its generation is the current one. The end values are always
    // read fresh from the slots.
    if (i < keptControls_.Count() && keptControls_[i].generation == keptGeneration_)
    {
        const KeySlot& from = Slot(i);
        const KeySlot& to = Slot(i + 1);
        return {from.time.Ticks(), to.time.Ticks(), from.value, keptControls_[i].p1,
                keptControls_[i].p2, to.value, i, KeyFlags::kCubic};
    }
    const Neighbourhood keys = KeysAroundSegment(i);
    // Each handle reaches a third of the segment along its slope. For example, a slope of 3 per
    // second over 2 seconds puts p1 at value + 2.
    const float seconds = float(SecondsBetween(keys.Ticks(i + 1), keys.Ticks(i)));
    const Neighbourhood::SidePair slopes = keys.SegmentSlopes(i);
    const float right = float(double(slopes.right) * seconds / 3.0);
    const float left = float(double(slopes.left) * seconds / 3.0);
    return {keys.Ticks(i), keys.Ticks(i + 1), keys.Value(i), keys.Value(i) + right,
            keys.Value(i + 1) - left, keys.Value(i + 1), i, KeyFlags::kCubic};
}

void AnimKeyCurve::KeepSegmentControls()
{
    const SegmentCache& s = segment_;
    // Controls are stored only for a cubic segment that is kept and still current.
    if (s.first < 0 || segmentCounter_ != changeCounter_ || s.interpolation != KeyFlags::kCubic)
        return;
    const int i = s.first;
    // Sized once for every segment; entries not yet worked out never count.
    if (i >= keptControls_.Count() && !keptControls_.SetSize(count_ - 1))
        return;
    // Only the first write in a generation stores, so controls already kept are not recomputed.
    if (keptControls_[i].generation != keptGeneration_)
        keptControls_[i] = {s.p1, s.p2, keptGeneration_};
}

void AnimKeyCurve::RetireKeptControls()
{
    // Bumping the generation retires every entry at once without touching them. On wrap to 0 the
    // array is cleared and counting restarts at 1, so old entries cannot match again.
    if (++keptGeneration_ == 0)
    {
        // Entries of the generation now coming round again would count once more.
        keptControls_.Clear();
        keptGeneration_ = 1;
    }
    const int segments = count_ > 1 ? count_ - 1 : 0;
    // An array more than twice the current segment count, for example after many keys were
    // removed, is dropped; it is sized again on the next store.
    if (keptControls_.Count() > 2 * segments)
        keptControls_.Clear();
}

void AnimKeyCurve::CacheSegment(const SegmentCache& segment) const
{
    // A zero-length segment (two keys at one time) is not kept; no time lies strictly between its
    // ends.
    if (segment.startTicks == segment.endTicks)
        return;
    segment_ = segment;
    // Stamping with changeCounter_ ties the kept segment to the current edit state; any change to
    // the counter makes every check on segmentCounter_ fail.
    segmentCounter_ = changeCounter_;
}

void AnimKeyCurve::EnterSegment(int i)
{
    // Used where sampling moves past the kept segment's end key, so the next segment is kept
    // before the next sample arrives.
    const SegmentCache segment = SegmentFrom(i);
    if (segment.first >= 0)
        CacheSegment(segment);
    KeepSegmentControls();
}

bool AnimKeyCurve::CachedSegmentValue(int64_t ticks, int* hint, float& value) const
{
    // The kept segment is tried only while its stamp matches the current edit state.
    return segmentCounter_ == changeCounter_ && SegmentValueAt(segment_, ticks, hint, value);
}

bool AnimKeyCurve::FollowingSegmentValue(int64_t ticks, int* hint, float& value)
{
    // Only times at or past the kept segment's end qualify; the negated test also rejects NaN
    // ticks.
    if (segment_.first < 0 || segmentCounter_ != changeCounter_ || !(ticks >= segment_.endTicks))
        return false;
    // The key that ends the kept segment.
    const int i = segment_.first + 1;
    if (ticks == segment_.endTicks)
    {
        // Its value (the last one of its time), and the segment it starts kept at once, as
        // the walk does there.
        const int held = LastKeyOfItsTime(i);
        value = Value(held);
        if (hint)
            *hint = held;
        // The held key starts a segment only if a key follows it.
        if (held + 1 < count_)
            EnterSegment(held);
        return true;
    }
    // With no key after the end key there is no following segment, and the full walk handles the
    // time.
    if (i + 1 >= count_)
        return false;
    const int64_t start = segment_.endTicks;
    const int64_t end = Ticks(i + 1);
    // Times at or beyond the next key fall through to the full walk.
    if (!(ticks < end))
        return false;
    // The fractional index as the full walk forms it, so the value is the same to the bit.
    const double index = i + SecondsBetween(ticks, start) / SecondsBetween(end, start);
    // Rounding can land the index on either end; those cases go to the full walk.
    if (!(index > i && index < i + 1))
        return false;
    value = ValueInside(i, index - i);
    KeepSegmentControls();
    if (hint)
        *hint = i + 1;
    return true;
}

bool AnimKeyCurve::CurrentSegment(SegmentCache& segment) const
{
    if (segment_.first < 0 || segmentCounter_ != changeCounter_)
        return false;
    segment = segment_;
    return true;
}

float AnimKeyCurve::EvaluateRefreshing(TimeValue time, int* hint, SegmentCache& segment)
{
    // Moving on comes first: the time lies outside the caller's copy, mostly the curve's own
    // segment (Evaluate's order only matters where its cases overlap, and they do not).
    float value;
    if (!FollowingSegmentValue(time.Ticks(), hint, value))
        value = Evaluate(time, hint);
    // first = -1 tells the caller that no segment is kept.
    if (!CurrentSegment(segment))
        segment.first = -1;
    return value;
}

void AnimKeyCurve::PrefetchFollowingSegment() const
{
    // What FollowingSegmentValue reads: the key that ends the kept segment, the next one, and
    // the kept control values of the segment between them.
    const int i = segment_.first + 1;
    // Nothing is fetched when no segment is kept or no key follows its end key.
    if (segment_.first < 0 || i + 1 >= count_)
        return;
    // Prefetches are hints only and do not change any result.
    __builtin_prefetch(&Slot(i));
    __builtin_prefetch(&Slot(i + 1));
    if (i < keptControls_.Count())
        __builtin_prefetch(&keptControls_[i]);
}

bool AnimKeyCurve::SegmentValueAt(const SegmentCache& s, int64_t ticks, int* hint, float& value)
{
    // Only times strictly between the ends are answered here; the end keys themselves go through
    // FollowingSegmentValue or the full walk.
    if (s.first < 0 || !(ticks > s.startTicks) || !(ticks < s.endTicks))
        return false;
    int64_t length;
    // A segment longer than int64 ticks takes the cold 128-bit path.
    if (__builtin_sub_overflow(s.endTicks, s.startTicks, &length)) [[unlikely]]
        return LongSegmentValueAt(s, ticks, hint, value);
    // SecondsBetween of both differences, which fit 64 bits here: no call on the way, so the
    // samples inside a kept segment save no registers.
    return SegmentValueAtIndex(
        s, s.first + SecondsOfTicks(ticks - s.startTicks) / SecondsOfTicks(length), hint, value);
}

AnimKeyCurve::WeightedSegment AnimKeyCurve::SolveWeighted(int i, double u) const
{
    const int j = i + 1;
    const float rightWeight = RightWeightOfKey(i);
    const float leftWeight = LeftWeightOfKey(j);
    const Neighbourhood keys = KeysAroundSegment(i);
    const float seconds = float(SecondsBetween(keys.Ticks(j), keys.Ticks(i)));
    WeightedSegment segment;
    // The parameter at which the weighted time curve reaches the fraction u.
    segment.parameter = SolveBezierParameter(&WeightedTimeOffset, 0.0f, 1.0f, float(u),
                                             rightWeight, leftWeight);
    // Weighted handles reach slope x segment seconds x weight from each key.
    segment.p1 = keys.Value(i) + float(double(keys.RightSlope(i)) * seconds) * rightWeight;
    segment.p2 = keys.Value(j) - float(double(keys.LeftSlope(j)) * seconds) * leftWeight;
    segment.rightWeight = rightWeight;
    segment.leftWeight = leftWeight;
    segment.seconds = seconds;
    return segment;
}

float AnimKeyCurve::WeightedCubicValue(int i, double u) const
{
    const WeightedSegment s = SolveWeighted(i, u);
    // The value curve read from its end, like the time curve.
    return Casteljau(Value(i + 1), s.p2, s.p1, Value(i), s.parameter).value;
}

float AnimKeyCurve::SolveBezierParameter(BezierFunction g, float lower, float upper, float target,
                                         float p, float q)
{
    const float atLower = g(lower, target, p, q);
    const float atUpper = g(upper, target, p, q);
    // The search starts from the end whose residual is smaller.
    const bool lowerNearer = std::fabs(atLower) < std::fabs(atUpper);
    float current = lowerNearer ? lower : upper;
    float currentValue = lowerNearer ? atLower : atUpper;
    float previous = lowerNearer ? upper : lower;
    float previousValue = lowerNearer ? atUpper : atLower;
    // At most 15 secant steps; equal residuals would make the step divide by zero.
    for (int step = 0; step < 15 && currentValue != previousValue; ++step)
    {
        // The line through the last two points crosses zero at current + move.
        const float move = (previous - current) * currentValue / (currentValue - previousValue);
        previous = current;
        previousValue = currentValue;
        current += move;
        currentValue = g(current, target, p, q);
        // The search stops on a step under 1e-6 or an exact zero.
        if (std::fabs(move) < 1e-6f || currentValue == 0.0f)
            break;
    }
    return current;
}

// --- Cache ---

double AnimKeyCurve::EvaluateCached(TimeValue time, int* hint)
{
    // Evaluate runs only for a time other than the last one cached.
    if (time != cachedTime_)
    {
        cachedValue_ = Evaluate(time, hint);
        cachedTime_ = time;
    }
    return cachedValue_;
}

void AnimKeyCurve::DropCache()
{
    KeysEdited();
    // Infinite marks the cache as empty; InsertKeyKeepingShape also takes an Infinite time to mean
    // the cached one.
    cachedTime_ = TimeValue::Infinite();
    cachedValue_ = 0.0f;
    // The kept segment is forgotten along with the cached value.
    segment_.first = -1;
}

void AnimKeyCurve::SetCache(TimeValue time, float value)
{
    // InsertKeyKeepingShape takes its new key's value from cachedValue_, so this sets what a
    // following insertion writes.
    cachedTime_ = time;
    cachedValue_ = value;
}

// --- Slopes at a time ---

float AnimKeyCurve::SlopeAtTime(TimeValue time, int* hint)
{
    return SlopeAtTimeOnSide(time, hint, false);
}

float AnimKeyCurve::SlopeAtTimeRight(TimeValue time, int* hint)
{
    return SlopeAtTimeOnSide(time, hint, true);
}

float AnimKeyCurve::SlopeAtTimeOnSide(TimeValue time, int* hint, bool right)
{
    const int n = count_;
    // Fewer than two keys give a flat slope.
    if (n < 2)
        return 0.0f;
    // The index is not extrapolated, so times outside the keys give -0.5 or count - 0.5 and fall
    // to 0 below.
    const double index = TimeToFractionalIndex(time, hint);
    const int i = int(std::floor(index));
    const int j = int(std::ceil(index));
    if (i < 0 || j > n - 1)
        return 0.0f;
    // Exactly on a key, the slope is that key's own slope on the chosen side.
    if (i == j)
        return right ? RightSlopeOfKey(i) : LeftSlopeOfKey(i);
    const double u = index - i;
    const KeyAttr& attr = Attr(i);
    switch (attr.Interpolation())
    {
    case KeyFlags::kLinear:
        // Rise over run in seconds; constant and other kinds fall through to 0.
        return float((Value(j) - Value(i)) / SecondsBetween(Ticks(j), Ticks(i)));
    case KeyFlags::kCubic:
        break;
    default:
        return 0.0f;
    }
    if (!attr.Has(KeyFlags::kWeightedMask))
    {
        // The derivative of the value Bezier: de Casteljau over the control differences.
        const SegmentCache c = CubicSegment(i);
        const double d0 = double(c.p1) - c.p0;
        const double d1 = double(c.p2) - c.p1;
        const double d2 = double(c.p3) - c.p2;
        const double e0 = d0 + (d1 - d0) * u;
        const double e1 = d1 + (d2 - d1) * u;
        // For example, controls 0, 1, 2, 3 over one second give differences of 1 each and a slope
        // of 3.
        return float(3.0 * (e0 + (e1 - e0) * u) / float(SecondsBetween(c.endTicks, c.startTicks)));
    }
    // Weighted segments give dvalue/du over dtime/du, each from b1 - b0, so the common factor 3
    // cancels. The time curve spans 0 to 1, so its rate is scaled by the segment's seconds.
    const WeightedSegment s = SolveWeighted(i, u);
    const CasteljauLevels value = Casteljau(Value(j), s.p2, s.p1, Value(i), s.parameter);
    const CasteljauLevels timing =
        Casteljau(1.0f, 1.0f - s.leftWeight, s.rightWeight, 0.0f, s.parameter);
    return float((double(value.b1) - value.b0) / ((double(timing.b1) - timing.b0) * s.seconds));
}

// --- Segment extrema ---

int AnimKeyCurve::SegmentExtremaTimes(int index, TimeValue times[2]) const
{
    // Valid segment indices run from 0 to count_ - 2.
    if (index < 0 || index >= count_ - 1)
        return 0;
    const double seconds = SecondsBetween(Ticks(index + 1), Ticks(index));
    const double p0 = Value(index);
    const double p3 = Value(index + 1);
    // The controls are those of an unweighted cubic: handles a third of the segment along the key
    // slopes.
    const double p1 = p0 + double(RightSlopeOfKey(index)) * seconds / 3.0;
    const double p2 = p3 - double(LeftSlopeOfKey(index + 1)) * seconds / 3.0;
    // The derivative is a u^2 + b u + c, from expanding the Bezier polynomial.
    const double a = 3 * p3 - 9 * p2 + 9 * p1 - 3 * p0;
    const double b = 6 * p0 - 12 * p1 + 6 * p2;
    const double c = 3 * p1 - 3 * p0;
    double roots[2];
    int rootCount = 0;
    if (a == 0.0)
    {
        // A quadratic curve: its derivative is linear.
        if (b != 0.0)
            roots[rootCount++] = -c / b;
    }
    else
    {
        const double discriminant = b * b - 4 * a * c;
        if (discriminant == 0.0)
            roots[rootCount++] = -b / (2 * a);
        else if (discriminant > 0.0)
        {
            const double root = std::sqrt(discriminant);
            roots[0] = (-b - root) / (2 * a);
            roots[1] = (-b + root) / (2 * a);
            // A negative a reverses the roots' order, and the swap restores ascending order.
            if (roots[0] > roots[1])
                std::swap(roots[0], roots[1]);
            rootCount = 2;
        }
    }
    int found = 0;
    for (int r = 0; r < rootCount; ++r)
    {
        // Only roots strictly inside the segment count.
        if (!(roots[r] > 0.0 && roots[r] < 1.0))
            continue;
        const TimeValue time(Ticks(index) + TimeValue::FromSeconds(roots[r] * seconds).Ticks());
        // Rounding to ticks can land on an end key, and that time is dropped; at most two times
        // are written.
        if (time.Ticks() > Ticks(index) && time.Ticks() < Ticks(index + 1))
            times[found++] = time;
    }
    return found;
}

int AnimKeyCurve::SegmentExtrema(int index, TimeValue times[2], float values[2])
{
    const int found = SegmentExtremaTimes(index, times);
    for (int k = 0; k < found; ++k)
        values[k] = Evaluate(times[k], nullptr);
    return found;
}

// --- Virtual keys ---

int64_t AnimKeyCurve::VirtualKeyCount() const
{
    // Under two keys nothing repeats, so the count is the key count.
    if (count_ < 2)
        return count_;
    // Each repetition adds count_ - 1 keys, because its end key coincides with its neighbour's.
    // For example, 4 keys with 2 before and 1 after give 4 + 3 x 3 = 13.
    const __int128 total = count_ + (__int128(preCount_) + postCount_) * (count_ - 1);
    return int64_t(std::min<__int128>(total, INT64_MAX));
}

int AnimKeyCurve::VirtualKeyIndex(int64_t virtualIndex, VirtualKeyRegion* region) const
{
    const int n = count_;
    // The region is written only when asked for; the index is returned either way.
    auto report = [region](VirtualKeyRegion where, int index) {
        if (region)
            *region = where;
        return index;
    };
    if (virtualIndex < 0 || n == 0)
        return report(kBeforeAllKeys, -1);
    // A lone key has only virtual index 0.
    if (n == 1)
        return virtualIndex == 0 ? report(kRealKeys, 0) : report(kAfterAllKeys, -1);
    const int64_t span = n - 1;
    const __int128 preKeys = __int128(preCount_) * span;
    if (virtualIndex < preKeys)
    {
        // Counted back from the first real key: which repetition, and how far into it.
        const __int128 back = preKeys - virtualIndex;
        // With 4 keys (span 3) and preCount_ 2, virtual 5 gives back = 1 and offset 1, so it reads
        // key 2 when repeated and key 1 when mirrored. The repetition nearest the keys is the
        // mirrored one.
        const bool mirrored = preType_ == kExtrapolateMirror && ((back - 1) / span) % 2 == 0;
        const int offset = int((back - 1) % span) + 1;
        return report(kPreRepetition, mirrored ? offset : int(span) - offset);
    }
    const __int128 real = virtualIndex - preKeys;
    if (real < n)
        return report(kRealKeys, int(real));
    // ahead counts keys beyond the last real key. With span 3, ahead = 1 reads key 1 when repeated
    // and key 2 when mirrored.
    const __int128 ahead = real - span;
    if (ahead > __int128(postCount_) * span)
        return report(kAfterAllKeys, -1);
    const bool mirrored = postType_ == kExtrapolateMirror && ((ahead - 1) / span) % 2 == 0;
    const int offset = int((ahead - 1) % span) + 1;
    return report(kPostRepetition, mirrored ? int(span) - offset : offset);
}

} // namespace kit
