// The key storage behind every animation curve: the keys of one animated float, ordered by time,
// each pointing at an attribute record that says how the curve runs to the next key (the left
// side of key k lives in key k-1's record). Consecutive keys with equal attributes share one
// record; a shared record is copied before any change. Keys live in 1024-byte blocks of 42
// behind a table, so a growing curve never copies its keys. Most curves of a file have a few
// keys: a reservation of fewer than 42 (a file read announces its key count) makes a first block
// of just that size, which key-by-key growth replaces once by a whole block, and a curve of one
// block keeps its table entry inline.
//
// Conventions: times are TimeValue ticks, slopes value units per second, weights and velocities
// fractions stored as value x 9999 in 16 bits. Every public entry checks its key index: an index
// outside the keys changes nothing and reads neutral values (0, the default key). A key without
// an attribute record reads as the default attribute. Changes are recorded as event bits
// (KeyEvents) and delivered to listeners at once, or when the outermost BeginChanges /
// EndChanges bracket closes. Allocation failures are reported (false, -1 or null) and leave the
// curve as it was. One thread uses a curve at a time.
#pragma once

#include "animation/AnimKeyData.h"
#include "animation/KeyAttr.h"
#include "animation/KeyChangeRecord.h"
#include "animation/KeyStorageGlobals.h"
#include "animation/KeyTangentInfo.h"
#include "foundation/KitArray.h"
#include "foundation/TimeValue.h"

#include <cstdint>

namespace kit
{

class AnimKeyCurve;
class KitStatus;

// Called with the curve and its pending changes, which the listener may read.
using KeyChangeListener = void (*)(AnimKeyCurve* curve, const KeyChangeRecord& changes,
                                   void* userData);

// Extrapolation kinds of the pre and post sides; a count of 0xFFFFFFFF repeats without limit.
enum KeyExtrapolation : int32_t
{
    kExtrapolateConstant = 1,
    kExtrapolateRepetition = 2,
    kExtrapolateMirror = 3,
    kExtrapolateKeepSlope = 4,
    kExtrapolateRelative = 5,
};

// Where a virtual key index (keys extended by the repetitions) lies.
enum VirtualKeyRegion : int32_t
{
    kBeforeAllKeys = 0,
    kPreRepetition = 1,
    kRealKeys = 2,
    kPostRepetition = 3,
    kAfterAllKeys = 4,
};

class AnimKeyCurve
{
public:
    static constexpr int kKeysPerBlock = 42;
    static constexpr int kBlocksPerTableStep = 32;
    static constexpr int kKeysPerTableStep = kKeysPerBlock * kBlocksPerTableStep;
    // The most keys a curve holds: whole table steps within the 32-bit index range.
    static constexpr int kMaxKeyCount = (INT32_MAX / kKeysPerTableStep) * kKeysPerTableStep;
    // The most keys that one resampling or interpolation conversion makes: their count comes
    // from a caller's span and step, and beyond this the operation fails.
    static constexpr int kMaxSampleCount = 1 << 24;

    // Options of InsertKeyKeepingShape: flat sides (TCB keys: tension 1, or continuity -1), or
    // the subdivision of a weighted segment.
    static constexpr uint32_t kFlatTension = 0x100000;
    static constexpr uint32_t kFlatContinuity = 0x200000;
    static constexpr uint32_t kSplitWeighted = 0x400000;

    // Flat sides of an auto key under the clamp rule.
    struct FlatSides
    {
        bool left = false;
        bool right = false;
    };
    // The slopes of the segments before and after a key (a missing one copies the other).
    struct NeighbourSlopePair
    {
        double previous = 0.0;
        double next = 0.0;
    };
    // g(x, target, p, q) for the Bezier parameter solver.
    using BezierFunction = float (*)(float x, float target, float p, float q);

    // Process-wide state (attribute pool, default attribute, key-block allocator): made by the
    // first object manager or on first use, released by the last manager.
    static void InitGlobals();
    static void ReleaseGlobals();
    // The smallest gap that the time-moving edits keep between keys: 1e-5 s.
    static TimeValue KeySeparation();

    AnimKeyCurve() = default;
    AnimKeyCurve(const AnimKeyCurve&) = delete;
    AnimKeyCurve& operator=(const AnimKeyCurve&) = delete;
    // Clears the keys and announces the destruction (event 0x200) to the listeners.
    ~AnimKeyCurve();

    // A new curve in a KitMalloc block (null when memory runs out); Destroy frees it.
    static AnimKeyCurve* Create();
    static void Destroy(AnimKeyCurve* curve);
    // Unique to this storage in the process: a later one at the same address has another.
    uint64_t Serial() const { return serial_; }

    // --- Keys ---
    int KeyCount() const { return count_; }
    // Keys the block table can address (42 for the inline entry).
    int Capacity() const { return capacity_; }
    // Keys the blocks hold.
    int KeyRoom() const { return KeysInBlocks(); }
    // Time, value and attribute contents; a default key description outside the keys.
    AnimKeyData KeyDataAt(int index) const;
    // The infinite time, 0 and 0 outside the keys.
    TimeValue KeyTime(int index) const;
    float KeyValue(int index) const;
    uint32_t KeyFlagsAt(int index) const;
    // The key's record, null outside the keys or when it has none.
    const KeyAttr* KeyAttrOf(int index) const;

    // Grows the storage so that count keys fit, a first block of fewer than 42 keys to just
    // count (false for a count outside 0..kMaxKeyCount or when memory runs out; what was
    // allocated stays); with clear, also removes every key without announcing it. A count read
    // from a file must first be capped by what the file can hold.
    bool ReserveKeys(int count, bool clear);
    // ReserveKeys unless a lock bit is set (then true, nothing done).
    bool ReserveKeysUnlessLocked(int count, bool clear);
    // Removes every key and returns the blocks and the table.
    void ClearKeys();
    // Frees blocks after the last key, shrinks the table to the smallest step that holds the
    // keys (a lone first block to the keys), and re-shares equal neighbouring attributes.
    void TrimStorage();

    // Adds a key at a time (the key already there is replaced); the index, -1 when memory runs
    // out. The hint (may be null) starts the search and receives the index.
    int AddKey(TimeValue time, const AnimKeyData& key, int* hint);
    // The same with value and attribute of another curve's key; the record is shared.
    int AddKeyFromCurve(TimeValue time, const AnimKeyCurve& other, int otherIndex, int* hint);
    // A key with the curve's value at that time and the default attribute contents.
    int AddKeyEvaluated(TimeValue time, int* hint);
    // Appends after the last key (a time equal to it is accepted) sharing the default attribute;
    // -1 for an earlier time. Raises the change counter only.
    int AppendKey(TimeValue time, float value);
    // Appends a copy of another curve's key at a new time, sharing its record (event 0x810).
    int AppendKeyFromCurve(TimeValue time, const AnimKeyCurve& other, int otherIndex);
    // Appends another curve's keys first .. first + count - 1 at their own times, sharing their
    // records, as one change (event 0x810 over the new keys); the index of the first, or -1 for a
    // range outside the other's keys, a first time before the last key, or no memory.
    int AppendKeysFromCurve(const AnimKeyCurve& other, int first, int count);
    // Appends a whole key, sharing the previous key's record or else the default attribute when
    // the contents are equal (event 0x810); -1 for an earlier time.
    int AppendKeyData(const AnimKeyData& key);
    // Replaces a key; false (nothing changed) when the time would not lie strictly between the
    // neighbours' times.
    bool SetKeyAt(int index, const AnimKeyData& key);
    // The same with another curve's key, sharing its record; an index at or past the count
    // extends the curve, the keys in the gap taking time 0, value 0 and the default attribute.
    bool CopyKeyAt(int index, const AnimKeyCurve& other, int otherIndex);
    // Removes one key; the key that follows keeps its left tangent.
    bool DropKey(int index);
    // Removes keys first..last (false when either lies outside the keys); first > last removes
    // nothing. Emptying the curve makes the default value the old first key's value.
    bool DropKeyRange(int first, int last);
    // Removes the keys at these indices (increasing, each a key) in one pass, leaving what
    // dropping them one by one from the last leaves: the key after each run of removed keys
    // keeps its left tangent, and emptying the curve makes the old first key's value the default.
    // False (nothing removed) for indices out of order or outside the keys.
    bool DropKeys(const KitArray<int>& indices);
    // Removes the keys in [t0, t1]; without inclusive, keys exactly at t0 or t1 stay.
    bool DropKeysInTimeRange(TimeValue t0, TimeValue t1, bool inclusive);

    // Gives a key these attribute contents, copying a shared record; an index at or past the
    // count extends the curve as CopyKeyAt does.
    bool SetKeyAttr(int index, uint32_t flags, const KeyAttrData& data);
    // Makes the key's record its own (a copy when shared, the default contents when it has none).
    bool UnshareKeyAttr(int index);
    // Re-shares equal neighbouring records over keys first..last.
    void CoalesceKeyAttrs(int first, int last);

    // Attribute records for runs of keys, as a file lays them out: per record its flags, its
    // four data words (null: all 0) and how many keys share it (null: one key each).
    struct AttrRuns
    {
        const uint32_t* flags = nullptr;
        const uint32_t* words = nullptr;
        const int32_t* keys = nullptr;
        int count = 0;
    };

    // Bulk filling for file readers. SetKeyTimes clears the curve and gives it count keys at
    // these times, value 0 and no record. SetKeyValues writes the values of all keys and wants
    // count equal to the key count. ShareAttrRuns gives keys first.., run after run, one new
    // record each with the run's contents, clipped to the keys that exist: a run of no keys is
    // passed over, and so is one whose record memory cannot hold. It returns how many keys the
    // runs cover (0 for a first outside the keys) and records one attribute change over them
    // that counts once per record given (in the pending changes and the change counter).
    // ShareAttrOverKeys is the same for one run.
    bool SetKeyTimes(const int64_t* ticks, int count);
    bool SetKeyValues(const float* values, int count);
    bool SetKeyValues(const double* values, int count);
    int ShareAttrRuns(int first, const AttrRuns& runs);
    int ShareAttrOverKeys(int first, int count, uint32_t flags, const KeyAttrData& data);

    // --- Curve settings ---
    float DefaultValue() const { return defaultValue_; }
    // Event 0x1.
    void SetDefaultValue(float value);
    const float* Colour() const { return colour_; }
    void SetColour(float red, float green, float blue);
    int32_t UserValue() const { return userValue_; }
    void SetUserValue(int32_t value) { userValue_ = value; }
    // Each setter records event 0x8010 for index -1.
    int32_t PreExtrapolationType() const { return preType_; }
    uint32_t PreExtrapolationCount() const { return preCount_; }
    int32_t PostExtrapolationType() const { return postType_; }
    uint32_t PostExtrapolationCount() const { return postCount_; }
    void SetPreExtrapolationType(int32_t type);
    void SetPreExtrapolationCount(uint32_t count);
    void SetPostExtrapolationType(int32_t type);
    void SetPostExtrapolationCount(uint32_t count);
    // All four: the same changes as the four setters in turn.
    void SetExtrapolation(int32_t preType, uint32_t preCount, int32_t postType, uint32_t postCount);

    // Copies default value, colour, user value, cache and extrapolation, and with keys the keys
    // too (sharing their records); false when memory runs out for the keys.
    bool CopyKeysFrom(const AnimKeyCurve& other, bool withKeys);
    // CopyKeysFrom with keys, announced the same way, that takes over the other curve's key
    // storage instead of copying it; the other curve is left without keys and unannounced, so it
    // should be a scratch curve of the caller's.
    void TakeKeysFrom(AnimKeyCurve& other);
    // A new curve: with the whole span (minus-infinite start, infinite end) a full copy, else the
    // default value, user value, cache and change counter only. Null when memory runs out.
    AnimKeyCurve* CloneSpan(TimeValue start, TimeValue end) const;

    // --- Change recording ---
    void BeginChanges();
    // Closing the outermost bracket re-shares attributes over the changed keys (when enabled,
    // unlocked and the curve has more keys than the threshold), drops the cache and delivers.
    void EndChanges();
    void RecordChange(uint32_t events, int index);
    void AddChangeListener(KeyChangeListener listener, void* userData);
    // Removes the last matching pair.
    void RemoveChangeListener(KeyChangeListener listener, void* userData);
    // Turning delivery on delivers what is pending first.
    void SetDeliverChanges(bool deliver);
    void DiscardPendingChanges();
    uint32_t PendingChangeEvents() const { return pending_.events; }
    const KeyChangeRecord& PendingChanges() const { return pending_; }
    // +1 per recorded change, +0x10000 per change carrying event 0x100 (wraps).
    uint32_t ChangeCounter() const { return changeCounter_; }
    void BumpChangeCounter(uint32_t amount)
    {
        changeCounter_ += amount;
        KeysEdited();
    }

    bool CoalescesOnClose() const { return (state_ & kStateCoalesce) != 0; }
    void SetCoalesceOnClose(bool on);
    // Lock bits 0x4 and 0x8: while either is set the storage is neither grown by
    // ReserveKeysUnlessLocked nor coalesced on close.
    uint32_t LockBits() const { return state_ & kStateLockMask; }
    void SetLockBits(uint32_t bits);
    // Values below 3 become 2.
    void SetCoalesceThreshold(int32_t threshold);

    // --- Selection and display ---
    int SelectedKeyCount() const;
    // Every key selected, its side selections cleared (event 0x100). False when memory runs out
    // for the private copies this needs; the keys done so far stay changed.
    bool SelectAllKeys();
    bool UnselectKeys();
    bool HideAllTangents();

    // --- Evaluation ---
    // The value at a time with extrapolation; the default value for an empty curve.
    float Evaluate(TimeValue time, int* hint);
    // The value at a fractional key index, clamped to the keys.
    float EvaluateAtIndex(double index) const;
    // The fractional index of a time after extrapolation (-1 for an empty curve).
    double TimeToIndex(TimeValue time, int* hint);
    // The fractional index of a time among the keys: -0.5 before the first key, count - 0.5
    // after the last, -1 for an empty curve.
    double TimeToFractionalIndex(TimeValue time, int* hint);

    float LeftSlopeOfKey(int index) const;
    float RightSlopeOfKey(int index) const;
    float LeftAutoBias(int index, bool applyClamp) const;
    float RightAutoBias(int index, bool applyClamp) const;
    KeyTangentInfo LeftTangentOfKey(int index) const;
    KeyTangentInfo RightTangentOfKey(int index) const;
    float LeftWeightOfKey(int index) const;
    float RightWeightOfKey(int index) const;
    float LeftVelocityOfKey(int index) const;
    float RightVelocityOfKey(int index) const;
    bool LeftWeighted(int index) const;
    bool RightWeighted(int index) const;
    bool LeftHasVelocity(int index) const;
    bool RightHasVelocity(int index) const;

    // The curve's slope at a time (0 outside the keys); at a key the left (or right) slope.
    float SlopeAtTime(TimeValue time, int* hint);
    float SlopeAtTimeRight(TimeValue time, int* hint);

    // A segment between two neighbouring keys as evaluation uses it. A caller sampling many
    // curves frame after frame keeps copies (CurrentSegment) and answers times strictly inside
    // one (SegmentValueAt) without touching the curve, while KeyStorageGlobals::KeyEditCount
    // stays.
    struct SegmentCache
    {
        int64_t startTicks = 0;
        int64_t endTicks = 0;
        // Constant: p0; linear: p0 and p3; unweighted cubic: the four control values.
        float p0 = 0.0f, p1 = 0.0f, p2 = 0.0f, p3 = 0.0f;
        int32_t first = -1; // -1: none
        uint32_t interpolation = 0;
    };
    static_assert(sizeof(SegmentCache) == 40, "kept nine to a node record");
    // The segment the last evaluation went through; false when none is current.
    bool CurrentSegment(SegmentCache& segment) const;
    // Evaluate for a caller that keeps a copy of the current segment and found the time outside
    // it: the value, with the copy brought up to date (first -1 when none is current).
    float EvaluateRefreshing(TimeValue time, int* hint, SegmentCache& segment);
    // The value Evaluate gives at the tick, the hint set as it sets it; false unless the tick
    // lies strictly inside the segment.
    static bool SegmentValueAt(const SegmentCache& segment, int64_t ticks, int* hint,
                               float& value);
    // Whether SegmentValueAt answers the tick from the segment (else Evaluate reads the curve).
    static bool SegmentHolds(const SegmentCache& segment, int64_t ticks)
    {
        return segment.first >= 0 && ticks > segment.startTicks && ticks < segment.endTicks;
    }
    // Asks for the memory that moving on from the current segment reads to be fetched ahead:
    // the curve's own fields, which the caller fetched, are read here.
    void PrefetchFollowingSegment() const;
    // The lines of the curve that Evaluate reads before the keys (segment_ to keptControls_);
    // the curve is not read, so it may be one that is gone.
    static void PrefetchCurve(const AnimKeyCurve* curve)
    {
        const char* start = reinterpret_cast<const char*>(&curve->segment_);
        const char* end = reinterpret_cast<const char*>(&curve->keptControls_ + 1);
        for (const char* line = start; line < end; line += 64)
            __builtin_prefetch(line);
        __builtin_prefetch(end - 1);
    }

    // Evaluates only when the time differs from the cached one.
    double EvaluateCached(TimeValue time, int* hint);
    void DropCache();
    void SetCache(TimeValue time, float value);
    bool HasCache() const { return cachedTime_ != TimeValue::Infinite(); }
    float CachedValue() const { return cachedValue_; }
    TimeValue CachedTime() const { return cachedTime_; }

    // For a key of a curve with at least two keys.
    NeighbourSlopePair NeighbourSlopes(int index) const;
    // A slope from an auto bias (0: the average of the neighbouring slopes, +-100: one of them,
    // beyond +-500 an overshoot), for the left and the right side, and their inverses.
    static double BlendSlopes(double bias, double previous, double next);
    static double BlendSlopesRight(double bias, double previous, double next);
    // The slope is snapped to 0 (and written back) when below 1e-5 in magnitude.
    static double BiasForSlope(float& slope, double previous, double next);
    static double BiasForSlopeRight(float& slope, double previous, double next);
    float ProgressiveClampSlope(int index) const;
    FlatSides ClampTest(int index) const;
    // The root of g in [lower, upper] by at most 15 secant steps.
    static float SolveBezierParameter(BezierFunction g, float lower, float upper, float target,
                                      float p, float q);
    // Times strictly inside segment index..index+1 where the (unweighted) curve has a zero
    // slope; their number (0 to 2). SegmentExtrema also gives the values there.
    int SegmentExtremaTimes(int index, TimeValue times[2]) const;
    int SegmentExtrema(int index, TimeValue times[2], float values[2]);
    // The keys extended by the repetitions of both sides, and the real key a virtual index
    // stands for (-1 outside them).
    int64_t VirtualKeyCount() const;
    int VirtualKeyIndex(int64_t virtualIndex, VirtualKeyRegion* region) const;

    // --- Key editing ---
    // Columns 0 and 1: the right and next-left slope; 2 and 3: the right and next-left weight
    // (clamped to [0.00010001, 0.99]); 4 and 5: the right and next-left velocity (saturated to
    // 16 bits). Copy-on-write, event 0x8010; an equal stored value changes nothing.
    bool SetKeyAttrWord(int index, int column, float value);
    // Words 0 to 3 as floats (TCB tension, continuity, bias).
    bool SetKeyAttrFloat(int index, int column, float value);
    // The weighted (0x3000000) or velocity (0x30000000) switches within mask take bits.
    bool SetWeightedMode(int index, uint32_t bits, uint32_t mask);
    bool SetVelocityMode(int index, uint32_t bits, uint32_t mask);
    // The tangent display bits 0x300000 (event 0x100).
    bool SetTangentVisibility(int index, uint32_t bits);
    bool SetBreak(int index, bool on);
    // Bit 0x100 of word: constant-next on a constant key.
    bool SetConstantNext(int index, uint32_t word);
    // The tangent field 0x7F00 takes mode's; auto on a cubic key adds the time-independent bit
    // unless keepMode.
    bool ChangeTangentMode(int index, uint32_t mode, bool keepMode);
    // Becoming cubic resets weights and velocities.
    bool SetInterpolation(int index, uint32_t interpolation);
    // Time and value of a key; the keys are not reordered.
    bool SetKeyTime(int index, TimeValue time);
    bool SetKeyValue(int index, float value);
    // A cubic TCB key (flags 0x208) with these parameters.
    bool SetKeyTCB(int index, TimeValue time, float value, float tension, float continuity,
                   float bias);
    bool SetWholeKey(int index, TimeValue time, float value, const KeyAttrSettings& settings);
    // Multiplies the key's user slopes (and the next-left slope read by a following user key);
    // auto keys keep their biases. False only when memory runs out.
    bool ScaleKeyTangents(int index, float factor);

    // Side edits; the left side of key a lives in key a-1's record, so they need 1 <= a < count.
    // Auto sides store the bias of the slope, user sides the slope itself.
    void SetLeftSlope(int index, float slope);
    void SetRightSlope(int index, float slope);
    void SetLeftAutoBias(int index, float bias);
    void SetRightAutoBias(int index, float bias);
    // Weights, velocities and the slope (or, with useSlope false on an auto side, the bias).
    void SetLeftTangent(int index, const KeyTangentInfo& info, bool useSlope);
    // With keepShape a tiny weight rescales the slope so that the curve keeps its shape.
    void SetLeftWeight(int index, float weight, bool keepShape);
    void SetLeftWeighted(int index, bool on);
    void SetLeftVelocity(int index, float velocity);
    void SetLeftHasVelocity(int index, bool on);
    void SetRightTangent(int index, const KeyTangentInfo& info, bool useSlope);
    void SetRightWeight(int index, float weight, bool keepShape);
    void SetRightWeighted(int index, bool on);
    void SetRightVelocity(int index, float velocity);
    void SetRightHasVelocity(int index, bool on);
    // Only on user and break sides.
    void AddToLeftSlope(int index, float delta);
    void AddToRightSlope(int index, float delta);
    // The inner Bezier control values beside a key, and setting a side's slope through them.
    float LeftControlValue(int index) const;
    float RightControlValue(int index) const;
    void SetLeftControlValue(int index, float control);
    void SetRightControlValue(int index, float control);
    // Both slopes of a user or break key times the factor.
    void ScaleUserTangents(int index, float factor);
    // A cubic auto key whose two auto biases (clamp applied) are 0.
    bool IsFlatAutoKey(int index) const;

    // --- Whole-curve edits (all keys, or only the selected ones) ---
    // Interpolation or tangent mode of every key that differs, its slopes kept.
    bool SetInterpolationAll(bool selectedOnly, uint32_t interpolation);
    bool SetTangentModeAll(bool selectedOnly, uint32_t mode);
    // On an empty curve (all keys) the default value.
    void SetAllValues(bool selectedOnly, float value);
    // The default value too when all keys are scaled.
    void ScaleValues(bool selectedOnly, float factor);
    bool ScaleValuesAndSlopes(bool selectedOnly, float factor);
    bool ScaleSlopes(bool selectedOnly, float factor);
    // Moves keys in time and value; a key that would pass or come within the key separation of
    // a key that stays is removed and added again with its tangents. An empty curve moves its
    // default value.
    bool OffsetKeys(bool selectedOnly, TimeValue timeOffset, float valueOffset);
    // The same for one key; its new index, -1 when it could not be moved.
    int SetKeyTimeKeepingShape(int index, TimeValue time);

    // --- Curve-level operations ---
    // A key at the time with the curve's value there and the interpolation of the key before,
    // the curve keeping its shape; the key's index (that of a key already at the time, which is
    // left alone); -1 when memory runs out.
    int InsertKeyAt(TimeValue time, int* hint);
    // Inserts a key with the cached value at the time (the infinite time: the cached time), its
    // tangents taking the curve's slope and the neighbours keeping theirs. A key within the
    // tolerance (a fraction of a key index) is rewritten instead (only its time and value
    // without overwrite). tcbOption is 0 or one of the options above. False without a time.
    bool InsertKeyKeepingShape(int* hint, uint32_t interpolation, uint32_t mode,
                               uint32_t tcbOption, bool overwrite, TimeValue time,
                               double tolerance);
    // TCB parameters that give the key these slopes with its current segments; tension is taken
    // as given (within 0.01 of 1 it becomes 0).
    void TcbFromSlopes(int index, float leftSlope, float rightSlope, float& tension,
                       float& continuity, float& bias) const;

    // Pastes the source's keys in [start, end] (minus-infinite start and infinite end: from its
    // first to its last key; without exact bounds the span shrinks to those keys) at their time
    // plus offset, replacing this curve's keys there and sharing the source's records; user and
    // auto keys at the junctions take this curve's slopes there. A source without keys and fill
    // flattens the span to the source's default value. False when memory runs out.
    bool PasteSpan(const AnimKeyCurve& source, TimeValue start, TimeValue end, bool exactBounds,
                   bool fill, TimeValue offset);
    // Each pasted value times a factor running from startScale to endScale over the span.
    bool PasteSpanScaled(const AnimKeyCurve& source, TimeValue start, TimeValue end,
                         bool exactBounds, bool fill, TimeValue offset, float startScale,
                         float endScale);
    // Pasted values become pastedOffset + value (mirrored: pastedOffset - value, user slopes
    // negated), then the keys after the span likewise with followingOffset; offsets within
    // 1e-6 of 0 change nothing.
    bool PasteSpanOffset(const AnimKeyCurve& source, TimeValue start, TimeValue end,
                         float pastedOffset, float followingOffset, bool mirrorPasted,
                         bool mirrorFollowing, bool exactBounds, bool fill, TimeValue offset);
    // The target gets keys every step from start (and at end with includeEnd) with this curve's
    // values and the given interpolation and tangent mode. False for an empty span, a step below
    // one tick, more than kMaxSampleCount keys, or the target being this curve.
    bool ResampleInto(AnimKeyCurve& target, TimeValue start, TimeValue end, TimeValue step,
                      uint32_t interpolation, uint32_t mode, bool includeEnd);
    // The same with each key's interpolation and mode from the key at or before it (TCB becomes
    // auto) and, for user and break keys, the curve's slopes there.
    bool ResampleWithSlopesInto(AnimKeyCurve& target, TimeValue start, TimeValue end,
                                TimeValue step, bool includeEnd);
    // Resamples [start, end] of this curve in place (start aligned up to a multiple of the step).
    bool ResampleSpanInPlace(TimeValue step, TimeValue start, TimeValue end, bool align);
    // Copies this curve into the target; segments of another interpolation or mode become keys
    // every step with the given ones.
    bool ConvertInterpolationInto(AnimKeyCurve& target, uint32_t interpolation, uint32_t mode,
                                  TimeValue step);
    // Result: this curve with the source's keys over the span they cover; user and break keys
    // at the junctions keep their slopes (the key after the span becomes a break key).
    bool MergeInto(const AnimKeyCurve& source, AnimKeyCurve& result) const;
    // Appends the source's keys at their time plus offset when its first key does not come
    // before this curve's last; a first key at the last key's time replaces it.
    bool AppendCurve(const AnimKeyCurve& source, TimeValue offset);
    // How far a time lies before the first key or after the last (0 otherwise).
    TimeValue GapBeforeFirstKey(TimeValue time) const;
    TimeValue GapAfterLastKey(TimeValue time) const;

    // --- Statistics and comparisons ---
    struct KeyKindTally
    {
        int constant = 0, linear = 0;
        int cubicAuto = 0, cubicAutoBreak = 0, cubicUser = 0, cubicBreak = 0, cubicTcb = 0;
    };
    struct KeyIntervals
    {
        TimeValue average = TimeValue::Infinite();
        TimeValue minimum = TimeValue::Infinite();
        TimeValue maximum = TimeValue(0);
    };
    // Same default value, key times, values, interpolations and (cubic) modes with their TCB or
    // user slope words.
    bool CurvesEqual(const AnimKeyCurve& other) const;
    KeyKindTally KeyKindCounts() const;
    // The union of all keys' interpolation (or tangent-mode) bits; mixed tells whether the keys
    // differ. False with "No keys" for an empty curve.
    bool InterpolationUnion(uint32_t& bits, bool* mixed, KitStatus* status) const;
    bool TangentModeUnion(uint32_t& bits, bool* mixed, KitStatus* status) const;
    // Average, shortest and longest time between successive keys.
    KeyIntervals KeyIntervalStats() const;
    // A key after the first that is cubic auto (0x100 exactly) with both words 0.
    bool HasFlatAutoKey() const;
    // 2 when every interval equals the first within one tick, 1 otherwise, 0 for mixed
    // interpolations or a cubic key other than auto; gives the first time and interval.
    int StepRegularity(TimeValue* firstTime, TimeValue* firstInterval) const;
    // Appends the indices of keys first..last whose value lies in [low, high].
    bool CollectKeysInValueRange(KitArray<int>& indices, int first, int last, float low,
                                 float high) const;
    bool StorageConsistent() const;
    // Replaces all keys by these, as they come, sharing equal neighbouring records.
    bool SetKeysRaw(const AnimKeyData* keys, int count);

private:
    struct KeySlot
    {
        TimeValue time;
        KeyAttr* attr;
        float value;
    };
    static_assert(sizeof(KeySlot) * kKeysPerBlock <= 1024, "a block holds 42 keys");

    static constexpr uint32_t kStateDeliver = 0x1;
    static constexpr uint32_t kStateCoalesce = 0x2;
    static constexpr uint32_t kStateLockMask = 0xc;

    // Where a time falls among the keys: lower == upper at a key; lower -1 before the first
    // key, upper count after the last; else the two keys around it.
    struct KeyPosition
    {
        int lower;
        int upper;
        bool IsKey() const { return lower == upper; }
    };
    // A weighted segment solved at a time fraction: the Bezier parameter and control values.
    struct WeightedSegment
    {
        float parameter = 0.0f;
        float p1 = 0.0f, p2 = 0.0f;
        float rightWeight = kDefaultWeight, leftWeight = kDefaultWeight;
        float seconds = 0.0f;
    };

    // Unsigned division: indices are never negative, and it is the cheaper one.
    KeySlot& Slot(int index) const
    {
        return table_[unsigned(index) / kKeysPerBlock][unsigned(index) % kKeysPerBlock];
    }
    // The key's record, the default attribute when it has none; the index must be valid.
    const KeyAttr& Attr(int index) const
    {
        const KeyAttr* attr = Slot(index).attr;
        return attr ? *attr : *KeyStorageGlobals::DefaultAttr();
    }
    int64_t Ticks(int index) const { return Slot(index).time.Ticks(); }
    float Value(int index) const { return Slot(index).value; }
    bool ValidIndex(int index) const { return index >= 0 && index < count_; }
    bool HasLeftSide(int index) const;
    // Only a lone first block may hold fewer than kKeysPerBlock keys.
    int KeysInBlocks() const
    {
        return lastBlock_ == 0 ? firstBlockKeys_ : (lastBlock_ + 1) * kKeysPerBlock;
    }
    // A block's bytes: a short block is taken for just its keys.
    static size_t BytesForKeys(int keys);
    size_t BlockBytes(int block) const;
    KeyPosition Locate(int64_t ticks, int* hint);

    // Storage.
    bool GrowTable(int entries);
    void FreeTable();
    // Room for count keys; exact sizes a lone first block to count, else blocks are whole.
    bool GrowBlocks(int count, bool exact);
    // Block 0 (taken, or replaced keeping its keys) for this many keys.
    bool ResizeFirstBlock(int keys);
    bool ReserveRoom(int count, bool exact);
    bool GrowForOneMore() { return GrowForMore(1); }
    bool GrowForMore(int added);
    void FreeBlocksFrom(int block);
    // Colour, user value, cache and extrapolation, as CopyKeysFrom takes them over.
    void CopySettingsFrom(const AnimKeyCurve& other);
    void ReleaseAllAttrs();
    void MoveKeysUp(int from, int to, int n);
    void MoveKeysDown(int to, int from, int n);
    void ZeroSlots(int from, int n);
    // Takes over one reference of attr (released on failure).
    bool InsertSlot(int index, TimeValue time, float value, KeyAttr* attr);
    int AppendWithAttr(TimeValue time, float value, KeyAttr* attr);
    bool AcceptsAppendAt(TimeValue time) const;
    bool FitsBetweenNeighbours(int index, TimeValue time) const;
    // Keys count..index-1 with time 0, value 0 and the default attribute, room for one more.
    bool ExtendWithDefaultKeys(int index);
    template <class Number> bool WriteValues(const Number* values, int count);
    void SettingsChanged();

    // Attributes. AssignAttr writes the contents to the key's record: kept when equal, changed in
    // place when private, else a new record; false (nothing changed) when memory runs out.
    static KeyAttr* SharedAttrOf(const AnimKeyCurve& other, int otherIndex);
    bool AssignAttr(KeySlot& slot, uint32_t flags, const KeyAttrData& data);
    void ShareAttr(KeySlot& slot, KeyAttr* attr);
    // The key's record made private; null when memory runs out.
    KeyAttr* PrivateAttr(int index);
    // Applies edit(flags, data) to the records of keys first..last, copying a shared record once
    // per run of keys that share it; records events for each changed run. False when memory runs
    // out.
    template <class Edit> bool EditAttrRuns(int first, int last, uint32_t events, Edit edit);
    bool SetKeyFlags(int index, uint32_t mask, uint32_t bits, uint32_t events);
    // Gives the key these contents (copying a shared record) and records events, unless they
    // are the contents it has.
    bool CommitKeyAttr(int index, uint32_t flags, const KeyAttrData& data, uint32_t events);
    // edit(flags, data) on a copy of the key's contents, then CommitKeyAttr.
    template <class Edit> bool EditKeyAttr(int index, uint32_t events, Edit edit)
    {
        if (!ValidIndex(index))
            return false;
        uint32_t flags = Attr(index).flags;
        KeyAttrData data = Attr(index).data;
        edit(flags, data);
        return CommitKeyAttr(index, flags, data, events);
    }
    bool SetWholeKeyAttr(int index, TimeValue time, float value, uint32_t flags,
                         const KeyAttrData& data);
    // changes: how many changes the range stands for.
    void RecordChangeRange(uint32_t events, int first, int last, int changes = 1);
    void Deliver();

    // Evaluation.
    // The value from the segment cache when it holds the time (strictly between its keys).
    bool CachedSegmentValue(int64_t ticks, int* hint, float& value) const;
    // The value at the key that ends the cached segment, or strictly inside the segment after
    // it: sampling forward moves on without the walk from the ends of the curve.
    bool FollowingSegmentValue(int64_t ticks, int* hint, float& value);
    // The segment from key i to key i + 1 as a SegmentCache describes it; first is -1 for one
    // that none describes (weighted cubic, unknown interpolation). Both are inlined where the
    // key storage evaluates (out of line, each cost a call and a copy of the segment a refill).
    [[gnu::always_inline]] inline SegmentCache SegmentFrom(int i) const;
    // Keeps the segment as segment_, unless its keys share a time: kept, it would hand the next
    // Evaluate at that time on to the following key.
    void CacheSegment(const SegmentCache& segment) const;
    // Sampling forward has reached key i: the segment it starts is kept at once, so the samples
    // inside it need no walk.
    void EnterSegment(int i);
    // The value at fraction u of the segment from key i to key i + 1.
    float ValueInside(int i, double u) const;
    // The last of the keys from key i on that share its time: of keys that share a time, the
    // later one holds from that time on.
    int LastKeyOfItsTime(int i) const
    {
        while (i + 1 < count_ && Ticks(i + 1) == Ticks(i))
            ++i;
        return i;
    }
    // SegmentFrom for an unweighted cubic segment: the kept control values when they are
    // current, else worked out from the keys around it (none are kept here).
    [[gnu::always_inline]] inline SegmentCache CubicSegment(int i) const;
    // Keeps the control values of the segment the last evaluation went through (segment_).
    void KeepSegmentControls();
    // Every change to the keys or their attributes: counted process-wide, and the kept
    // segment controls retired (while none are kept, entries made later start out retired).
    void KeysEdited()
    {
        KeyStorageGlobals::NoteKeyEdit();
        if (!keptControls_.IsEmpty())
            RetireKeptControls();
    }
    void RetireKeptControls();
    WeightedSegment SolveWeighted(int i, double u) const;
    float WeightedCubicValue(int i, double u) const;
    float SlopeAtTimeOnSide(TimeValue time, int* hint, bool right);
    // Keys from..to (clipped to the keys), read once for the slope rules.
    struct Neighbourhood;
    Neighbourhood KeysAround(int from, int to) const;
    // Keys i - 1 to i + 2, what the segment from key i needs.
    Neighbourhood KeysAroundSegment(int i) const;
    bool RightSideHas(int index, uint32_t bit) const;
    bool LeftSideEditable(int index) const;
    bool RightSideEditable(int index) const;
    void SetLeftSide(int index, float value, bool isSlope);
    void SetSideWeight(int owner, int column, uint32_t bit, float weight, bool keepShape);
    void SetSideVelocity(int owner, int column, uint32_t bit, float velocity);

    // Whole-curve edits.
    struct MovedKey
    {
        AnimKeyData key;
        KeyTangentInfo left;
        KeyTangentInfo right;
    };
    bool Chosen(int index, bool selectedOnly) const;
    // change(flags, data) returns whether it changed the key; such keys get words 0 and 1
    // cleared, then their old slopes back.
    template <class Change> bool ChangeKeepingSlopes(bool selectedOnly, Change change);
    bool ScaleChosenTangents(bool selectedOnly, float factor);
    bool KeepsSeparation(int index, TimeValue time) const;
    MovedKey TakeForMove(int index, TimeValue time, float value) const;
    int ReAddKey(const MovedKey& moved);

    // Curve-level operations.
    struct WeightedSplit
    {
        bool valid = false;
        KeyTangentInfo beforeRight, newLeft, newRight, afterLeft;
    };
    struct PastedRun
    {
        int first = 0;
        int last = -1;
        TimeValue from;
        TimeValue to;
    };
    WeightedSplit SplitWeightedSegment(int before, int after, TimeValue time) const;
    bool IsTcbKeyAt(int index) const;
    void SetTcbForSlopes(int index, float left, float right);
    // Keys whose time is before the time (keys in order).
    int KeysBefore(TimeValue time) const;
    // Source keys first..last at index at, time plus offset, records shared.
    bool InsertSharedRun(int at, const AnimKeyCurve& source, int first, int last, int64_t offset);
    bool PasteRun(const AnimKeyCurve& source, TimeValue start, TimeValue end, bool exactBounds,
                  bool fill, TimeValue offset, PastedRun& pasted);
    void FillSpan(TimeValue from, TimeValue to, float value);
    void MirrorUserSlopes(int index);
    void OffsetValues(int first, int last, float offset, bool mirror);
    // Clears and reserves the target inside an open bracket of its own; the sample count, or 0
    // (nothing opened) when the span, step or count is refused.
    int OpenSampleTarget(AnimKeyCurve& target, TimeValue start, TimeValue end, TimeValue step,
                         bool includeEnd) const;
    AnimKeyData InheritedSample(TimeValue time, int* hint, float* leftSlope);
    bool FlagUnion(uint32_t mask, uint32_t& bits, bool* mixed, KitStatus* status) const;

    // The inner control values of the unweighted cubic from key i to key i + 1, kept by
    // Evaluate once worked out and kept while the keys stay, so that sampling meets the auto
    // slopes of each key once instead of on every pass. An entry counts while its generation
    // is the curve's (never 0): an edit retires them all without a pass over them, and lets
    // them go once the keys have fallen to half of them, so they never outgrow the keys.
    struct KeptControls
    {
        float p1;
        float p2;
        uint32_t generation;
    };

    // What a sample reads comes first, in two cache lines: the segment last evaluated between
    // two keys, kept while the change counter stays (sampling frame by frame mostly stays in
    // one segment, so a sample there needs neither the key blocks nor the slopes of auto keys,
    // costly to find), then what moving to another segment reads.
    mutable SegmentCache segment_;
    // The change counter segment_ was kept under.
    mutable uint32_t segmentCounter_ = 0;
    uint32_t changeCounter_ = 0;
    int32_t count_ = 0;
    uint32_t keptGeneration_ = 1;
    KeySlot** table_ = nullptr; // &firstEntry_ while one entry is enough
    KeySlot* firstEntry_ = nullptr;
    KitArray<KeptControls> keptControls_;
    int32_t preType_ = kExtrapolateConstant;
    uint32_t preCount_ = 0;
    int32_t postType_ = kExtrapolateConstant;
    uint32_t postCount_ = 0;
    float defaultValue_ = 0.0f;
    int32_t searchHint_ = 0;

    float colour_[3] = {1.0f, 1.0f, 1.0f};
    uint32_t state_ = kStateDeliver | kStateCoalesce;
    int32_t coalesceThreshold_ = 16;
    int32_t depth_ = 0;
    int32_t capacity_ = 0;
    int32_t lastBlock_ = -1;
    int32_t firstBlockKeys_ = 0; // keys block 0 holds, while it exists
    int32_t userValue_ = 0;
    TimeValue cachedTime_ = TimeValue::Infinite();
    float cachedValue_ = 0.0f;
    KeyChangeRecord pending_;
    struct ListenerEntry
    {
        KeyChangeListener listener;
        void* userData;
    };
    KitArray<ListenerEntry> listeners_;
    const uint64_t serial_ = KeyStorageGlobals::NextStorageSerial();
};

} // namespace kit
