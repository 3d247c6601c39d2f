// A node of a channel tree: the animation model of the takes of FBX 5.x and 6.x files, and what
// an FbxAnimCurveNode builds behind itself to interpolate rotations through quaternions. Each
// node is one named channel ("T", "R", "X" ...) of an animated value: a leaf owns an
// AnimKeyCurve with its keys, an inner node groups its children in order, and the tree's values
// read depth first are the components of the value. Besides its children a node heads a chain
// of layer nodes (one per animation layer, ids strictly increasing, each with the base node's
// channel structure), may remap time through a shared time-warp node, says by its layer type how
// its layers combine, keeps a block of last evaluated or candidate values, and reports changes.
//
// Ownership: a node owns its children (unless flag 0x08), its key curve and its next layer
// node. Time-warp nodes are shared and counted (Hold, Release); a layer node linked by a reader
// or AddLayerNode has count 0 and dies with its holder. Key curves shared with FbxAnimCurves are
// detached (SetKeyCurve without destroying) before the tree dies.
//
// Value buffers hold one double per value in depth-first order; every operation that writes one
// is given its capacity and returns how many it wrote, one that reads values how many it used.
// Trees read from files are no deeper than the record reader's nesting limit, so walks recurse
// by depth; warp links, which a file can chain, are evaluated to a bounded depth and a warp
// already being evaluated further up is left out. Angles are Euler degrees in the node's
// rotation order unless XYZ is named; quaternions are (x, y, z, w).
#pragma once

#include "animation/AnimKeyCurve.h"
#include "foundation/KitArray.h"
#include "foundation/KitString.h"
#include "foundation/Quaternion4d.h"
#include "foundation/TimeValue.h"
#include "foundation/Vec4d.h"

#include <climits>
#include <cstdint>

namespace kit
{

class AnimValueType;
class AnimCurveChannelNode;
struct ChannelChangeNotifier;
struct ChannelRotation;

// The names that one or more nodes share (a layer node shares its base node's).
struct ChannelNameBlock
{
    KitString name;
    KitString userName;
    const AnimValueType* valueType = nullptr;
    int32_t holderCount = 0;
};

using ChannelChangeCallback = void (*)(AnimCurveChannelNode* node, ChannelChangeNotifier* notifier,
                                       void* data);

// The callbacks of a node, with the change bits gathered since the last delivery.
struct ChannelChangeNotifier
{
    int32_t pendingBits = 0;
    int32_t pendingCount = 0;
    uint64_t pendingWord = 0;
    KitArray<ChannelChangeCallback> callbacks;
    KitArray<void*> data;
    bool enabled = true;
};

// What a channel tree's candidates and values blocks hold, to be put back later: one record per
// node of the tree (the first four children only) and of each layer chain.
struct ChannelStateSnapshot
{
    static constexpr int kChildSlots = 4;
    int32_t candidateState = 1;
    int32_t valuesState = 1;
    double values[4] = {};
    int32_t valuesCount = 0;
    TimeValue valuesTime = TimeValue::Infinite();
    int32_t layerId = 0;
    bool hasCurve = false;
    float cacheValue = 0.0f;
    TimeValue cacheTime = TimeValue::Infinite();
    float defaultValue = 0.0f;
    ChannelStateSnapshot* children[kChildSlots] = {};
    ChannelStateSnapshot* nextLayer = nullptr;
};

// The keys KeyCandidate makes (AnimKeyCurve::InsertKeyKeepingShape's settings).
struct CandidateKeySettings
{
    uint32_t interpolation = 0x8;
    uint32_t tangentMode = 0x100;
    uint32_t tcbOption = 0;
    double tolerance = 0.0;
};

// Ascending layer ids that limit the layers blended.
struct ChannelLayerList
{
    int count = 0;
    const int32_t* ids = nullptr;
};

class AnimCurveChannelNode
{
public:
    enum LayerType : int32_t
    {
        kPlainLayer = 0,         // layers add
        kTranslationLayer = 1,   // layers add
        kEulerRotationLayer = 2, // three channels; layers compose as rotations
        kScalingLayer = 3,       // layers multiply
        kQuaternionLayer = 4,    // four channels X, Y, Z, W; layers compose as quaternions
    };
    enum Flags : int32_t
    {
        kFlag01 = 0x01,
        kTagged = 0x02,
        kUnownedChildren = 0x08,
        kFlag10 = 0x10,
        kFlag20 = 0x20,
        kLayerable = 0x40,
        kValuesAnyTime = 0x80, // the values block answers evaluations at any time
    };
    enum ChangeBits : int32_t
    {
        kTagChanged = 1,
        kNodeDestroyed = 2,
        kKeyCurveReplaced = 4,
        kTimeWarpChanged = 8,
        kLayerChainChanged = 16, // sent to the chain's base node
    };
    enum CandidateState : int32_t
    {
        kNoCandidate = 1,
        kCandidatePending = 2,
        kCandidateCommitted = 3,
    };
    enum ValuesState : int32_t
    {
        kValuesInvalid = 1,
        kValuesValid = 2,
    };
    static constexpr int kValueCount = 4;
    // How many time warps an evaluation follows one inside the other.
    static constexpr int kMaxWarpDepth = 16;

    // --- Construction ---
    struct CopyOf
    {
    };
    // Through Create; a null text gives an empty one.
    AnimCurveChannelNode(const char* name, const char* userName, const AnimValueType* valueType,
                         int32_t layerType, int32_t layerId);
    // Shares the source's names (sourceNode = source), no children, curve, chain or warp, layer
    // id 0, the source's layer type, rotation order, quaternion mode and values block.
    AnimCurveChannelNode(CopyOf, const AnimCurveChannelNode& source);
    AnimCurveChannelNode(const AnimCurveChannelNode&) = delete;
    AnimCurveChannelNode& operator=(const AnimCurveChannelNode&) = delete;
    // Sends kNodeDestroyed, clears the content and leaves the parent's children.
    ~AnimCurveChannelNode();

    // Null when memory runs out.
    static AnimCurveChannelNode* Create(const char* name, const char* userName,
                                        const AnimValueType* valueType, int32_t layerType = 0,
                                        int32_t layerId = 0);
    // The user name is the name, except for "TimeWarp" nodes, which get none.
    static AnimCurveChannelNode* CreateByName(const char* name, const AnimValueType* valueType,
                                              int32_t layerType, int32_t layerId);
    // The value type looked up by name (none when not registered).
    static AnimCurveChannelNode* CreateWithTypeName(const char* name, const char* userName,
                                                    const char* typeName, int32_t layerType,
                                                    int32_t layerId);
    static AnimCurveChannelNode* CloneFresh(const AnimCurveChannelNode& source);
    // Destroys a node and what it owns; null does nothing.
    static void Delete(AnimCurveChannelNode* node);
    // Shared links (time warps, layer nodes): Hold raises the count, Release lowers it and
    // destroys the node when it drops below 1. Destruction along chains of links runs in a
    // loop, never nested.
    void Hold() { ++refCount_; }
    // Lowers the count without destroying: for a holder that keeps the node alive otherwise.
    void Unhold() { --refCount_; }
    static void Release(AnimCurveChannelNode* node);
    int32_t RefCount() const { return refCount_; }

    // Children are detached (flag 0x08) or destroyed, last first; the key curve is destroyed;
    // the next layer node and the time warp are released; the node becomes its own base.
    void ClearContent();

    // --- Children ---
    // Unless flag 0x08, the child's parent becomes this node. The index, -1 when memory runs out.
    int AppendChild(AnimCurveChannelNode* child);
    void DetachChildAt(int index);
    void DestroyChildAt(int index);
    // Removes the child when it is one, and destroys it in any case.
    void DestroyChild(AnimCurveChannelNode* child);
    int ChildCount() const { return children_.Count(); }
    // Null outside the children.
    AnimCurveChannelNode* ChildAt(int index) const;
    bool HasDescendant(const AnimCurveChannelNode* node, bool recursive) const;
    // The first child (not recursive) of the type.
    AnimCurveChannelNode* ChildOfValueType(const AnimValueType* type) const;
    int IndexOfChild(const AnimCurveChannelNode* node) const;
    // Names compared ignoring case; -1 when none matches.
    int IndexOfChildNamed(const char* name) const;
    void SetParentNode(AnimCurveChannelNode* parent) { parent_ = parent; }
    AnimCurveChannelNode* ParentNode() const { return parent_; }
    // Before the first child whose name is not smaller (ignoring case); no parent link is set.
    int InsertChildSorted(AnimCurveChannelNode* child);
    // The child of that name, else a new one appended (null when memory runs out); withCurve
    // gives it an empty key curve when it has none.
    AnimCurveChannelNode* ChildNamedOrNew(const char* name, bool withCurve);
    // Depth first: a child whose name equals the name ignoring case, or, for exactly "T", "R"
    // or "S", whose value type is "Lcl Translation", "Lcl Rotation" or "Lcl Scaling".
    AnimCurveChannelNode* FindChild(const char* name) const;
    AnimCurveChannelNode* FindByValueType(const AnimValueType* type) const;
    // The X, Y and Z key curves of T (or a descendant of type "Lcl Translation"), R and S; true
    // only when all nine exist.
    bool TransformCurves(AnimKeyCurve* outT[3], AnimKeyCurve* outR[3], AnimKeyCurve* outS[3]) const;

    // --- Names ---
    const char* Name() const;
    // The node takes a name block of its own with this name as name and user name (the value
    // type kept); false when memory runs out.
    bool Rename(const char* name);
    const char* UserNameText() const;
    void SetUserNameText(const char* text);
    const AnimValueType* ValueType() const;
    // "" without a value type.
    const char* ValueTypeName() const;
    // Holds the block (null releases the one held).
    void ShareNameBlock(ChannelNameBlock* block);
    ChannelNameBlock* NameBlock() const { return names_; }
    // Holds the other's names, and the same pairwise for the children both have.
    void ShareNamesFrom(AnimCurveChannelNode* other);

    // --- Links ---
    AnimCurveChannelNode* BaseNode() const { return baseNode_; }
    void SetBaseNode(AnimCurveChannelNode* node) { baseNode_ = node; }
    AnimCurveChannelNode* SourceNode() const { return sourceNode_; }
    AnimCurveChannelNode* NextLayerNode() const { return nextLayer_; }
    AnimCurveChannelNode* LinkedNode() const { return timeWarp_; }
    // Holds the new time warp and releases the old (kTimeWarpChanged); the node itself is
    // refused (false).
    bool SetLinkedNode(AnimCurveChannelNode* warp);
    void SetReferenceNode(AnimCurveChannelNode* other, bool recursive);
    AnimCurveChannelNode* ReferenceNode() const { return referenceNode_; }
    AnimCurveChannelNode* LastReferenceNode() const;

    // --- Key curve ---
    AnimKeyCurve* KeyCurve() const { return keyCurve_; }
    // Nothing when already held (null). Otherwise the old curve is destroyed when asked, the new
    // one stored (kKeyCurveReplaced) and the old one returned (null when destroyed or absent).
    AnimKeyCurve* SetKeyCurve(AnimKeyCurve* curve, bool destroyOld);
    void ReplaceKeyCurve(AnimKeyCurve* curve) { SetKeyCurve(curve, true); }
    // Every leaf without a key curve gets an empty one; false when memory runs out.
    bool EnsureKeyCurves();
    bool AllLeavesHaveCurves() const;
    // White without a curve.
    Vec4d CurveColor() const;
    void SetCurveColor(const Vec4d& color);
    // False without a curve, or with honourLock while locked; else stored (0x8010 to the curve).
    bool SetPreExtrapolationType(int32_t type, bool honourLock);
    bool SetPreExtrapolationCount(uint32_t count, bool honourLock);
    bool SetPostExtrapolationType(int32_t type, bool honourLock);
    bool SetPostExtrapolationCount(uint32_t count, bool honourLock);

    // --- Quaternion mode, rotation order, layer type and id ---
    int32_t QuaternionMode() const { return quaternionMode_; }
    // Along the chain; clears the values of the base node's chain (kLayerChainChanged).
    void SetQuaternionMode(int32_t mode);
    int32_t RotationOrder() const { return rotationOrder_; }
    // On the node and every node of its chain.
    void SetRotationOrder(int32_t order);
    int32_t LayerType() const { return layerType_; }
    // Type 2 asks for three channels and 4 for four: a node with three children going to 4
    // gets a "W" child with an empty curve (fourthBase as its base node when given), one with
    // four going from 4 to 2 loses its fourth.
    void SetLayerType(int32_t type, AnimCurveChannelNode* fourthBase = nullptr);
    int32_t LayerId() const { return layerId_; }
    void SetLayerId(int32_t id) { layerId_ = id; }

    // --- Layer chains ---
    // Installs the node (nothing when already held), releasing the old one when asked.
    void SetNextLayerNode(AnimCurveChannelNode* node, bool destroyOld);
    // The id, or 0 for a node that is not layerable.
    int32_t EffectiveLayerId(int32_t id) const;
    // The chain node of the id from start on; null once the ids pass it.
    static AnimCurveChannelNode* LayerNodeOf(AnimCurveChannelNode* start, int32_t id);
    static AnimCurveChannelNode* FindLayerNode(AnimCurveChannelNode* start, int32_t id);
    // Null for id 0; else the last node whose successor is missing or not below the id.
    static AnimCurveChannelNode* InsertionPointForLayer(AnimCurveChannelNode* start, int32_t id);
    // Takes the non-zero id's node out of the chain; destroyed (null) or returned.
    static AnimCurveChannelNode* UnlinkLayer(AnimCurveChannelNode* start, int32_t id, bool destroy);
    // A layerable node's next layer: an empty-curved clone for the id whose curves start at the
    // layer type's identity. Null when not layerable or memory runs out.
    AnimCurveChannelNode* AddLayerNode(int32_t id, bool destroyOld);
    // Links a node for the id at its ordered place unless there is one.
    void EnsureLayer(int32_t id);
    AnimCurveChannelNode* LayerNodeFor(int32_t id, bool create);

    // --- Copies ---
    // copyMode: the copy construction, else a fresh node with copied names, the layer type and
    // layerId (-1: this node's). Keys copied (copyKeys) or empty curves (emptyCurves) where this
    // node has curves; children cloned alike; the chain is not cloned. Null when memory runs out.
    AnimCurveChannelNode* Clone(bool copyMode, bool copyKeys, bool emptyCurves,
                                int32_t layerId) const;
    AnimCurveChannelNode* CloneWithKeys(bool copyMode) const
    {
        return Clone(copyMode, true, false, -1);
    }
    // Values block, keys (moved or copied), layer type, and the same for each child pair with
    // their chains.
    static void CopyContent(AnimCurveChannelNode* dst, AnimCurveChannelNode* src, bool move);
    // Makes dst's chain hold src's layer ids with src's content.
    static void SyncLayerChain(AnimCurveChannelNode* dst, AnimCurveChannelNode* src, bool move);
    static void CopyContentAndLayers(AnimCurveChannelNode* dst, AnimCurveChannelNode* src,
                                     bool move);
    static AnimCurveChannelNode* CopyLayerInto(AnimCurveChannelNode* node, int32_t id,
                                               AnimCurveChannelNode* src);
    // A deep copy with copied names whose curves keep the keys of the range (all keys for the
    // infinite range, none otherwise).
    AnimCurveChannelNode* CopyRange(TimeValue start, TimeValue stop) const;
    AnimCurveChannelNode* CopyRangeWithLayers(TimeValue start, TimeValue stop) const;

    // --- Notifications, tags and locks ---
    void Notify(int32_t bits);
    // Turning delivery on delivers what is pending. Always true.
    bool SetNotificationsEnabled(bool on);
    bool NotificationsEnabled() const;
    void ResetPendingChanges();
    bool AddChangeCallback(ChannelChangeCallback callback, void* data);
    void RemoveChangeCallback(ChannelChangeCallback callback, void* data);
    int32_t ChangeCount() const { return changeCount_; }
    void SetTagged(bool on, bool recursive, bool alsoLayers, int childIndex);
    void Lock();
    void Unlock();
    bool IsLocked() const { return lockCount_ != 0; }
    int32_t LockCount() const { return lockCount_; }
    void SetLayerable(bool on);
    int32_t FlagWord() const { return flags_; }
    bool HasFlag(int32_t flag) const { return (flags_ & flag) != 0; }
    // Bits 0x01, 0x08, 0x10, 0x20, 0x40 and 0x80 on this node alone.
    void SetFlag(int32_t flag, bool on);

    // --- Queries over the tree ---
    int KeyCount(bool includeLayers) const;
    // Keys of child i and its descendants, along the chain too.
    int KeyCountOnChild(int index) const;
    void CurveStatistics(int& curves, int& totalKeys, int& minKeys, int& maxKeys) const;
    // Over the tree and its chains; start infinite and stop minus infinite without keys.
    void KeySpan(TimeValue& start, TimeValue& stop) const;
    // Widens the span to the tree's keys when it has any.
    void ExtendKeySpan(TimeValue& start, TimeValue& stop) const;
    bool HasEvenlySpacedKeys(TimeValue period) const;
    int64_t ChangeTotal() const;
    int64_t ChangeTotalLow() const;
    // Interpolation and tangent mode of every key of every curve of the tree.
    void SetTangentModeTree(uint32_t mode, uint32_t interpolation);
    // For two trees of the same shape: op(curve, otherCurve, keyIndex) for every key of each
    // pair of key curves, depth first.
    template <class Op>
    static void ForEachKeyPair(AnimCurveChannelNode* tree, AnimCurveChannelNode* other, Op&& op);

    // --- Evaluation ---
    // The blended value of the node and its layers at the time, the time first remapped by the
    // warp; with useCache, values blocks and curve caches answer and are filled.
    int Evaluate(double* out, int capacity, TimeValue time, int* hint, bool useCache);
    int EvaluateCached(double* out, int capacity, TimeValue time, int* hint)
    {
        return Evaluate(out, capacity, time, hint, true);
    }
    // The three Euler values of a rotation node (type 2), through quaternions between keys when
    // the mode asks for it.
    int RotationEvaluate(double* out, int capacity, TimeValue time, int* hint, bool useCache);
    // The control orientations of the segment around the time (absolute); false when the node
    // has no quaternion mode or the time lies outside X's keys.
    bool ClassicControlOrientations(TimeValue time, Quaternion4d controls[4]);
    // One layer alone: no warp, no blending, no cache; quaternion nodes give their four
    // components.
    int EvaluateLayer(double* out, int capacity, TimeValue time, int32_t layerId, int* hint);
    int EvaluateLayerCached(double* out, int capacity, TimeValue time, int32_t layerId, int* hint);
    // out holds the layer type's identity on entry; every layer (or those of the list from
    // index on) is combined into it.
    int EvaluateBlended(double* out, int capacity, TimeValue time, const ChannelLayerList* list,
                        int index, int* hint);
    // The values Combine and InverseValue work on: 1 with a key curve, else 3 for type 2, 4 for
    // type 4, one per child otherwise.
    int ChannelValueCount() const;
    // out = a combined with b by the layer type (sums, products, XYZ rotations, quaternions);
    // out may be a. Returns ChannelValueCount.
    int Combine(double* out, const double* a, const double* b) const;
    int InverseValue(double* out, const double* in) const;
    // Every key curve of the tree, depth first, evaluated plainly.
    int EvaluateCurves(double* out, int capacity, TimeValue time, int* hint) const;
    int DefaultValues(double* out, int capacity) const;
    int SetDefaultValues(const double* in, int count);
    // The identity of the layer type: one value per channel (a leaf with a curve is one).
    int LayerIdentity(double* out, int capacity) const;
    // Values blocks and curve caches of the layer's node and its children (and the following
    // layers when asked) are forgotten. Always true.
    bool ClearCandidate(int32_t layerId, bool alsoFollowing);
    void ClearFollowingLayers(int32_t layerId);

    // --- Candidates ---
    // Values set at a time without keys (warped by the node's warp), answered by the values
    // block until cleared or committed. Only a layer-0 node takes one; channels without keys in
    // any layer take it as the layer's default. Quaternion nodes take three Euler angles. The
    // values used.
    int SetCandidate(TimeValue time, const double* values, int count, int32_t layerId);
    // The values as the cache pairs of one layer's curves (the layer made when missing); the
    // values used.
    int SetCurveCandidates(TimeValue time, const double* values, int count, int32_t layerId);
    // A pending candidate of a layer-0 node into curve candidates of the layer.
    bool CommitCandidate(int32_t layerId);
    // The values block when valid; the values written.
    int CandidateValues(double* out, int capacity) const;
    int ValuesBlock(double* out, int capacity, TimeValue& time) const;
    // The candidate values of one layer's curves (the layer's identity when it has none).
    int LayerValues(double* out, int capacity, TimeValue& time, int32_t layerId);
    // Each curve's cache value depth first, and the cache time.
    int CurveCacheValues(double* out, int capacity, TimeValue& time) const;
    // The values the layer must take for the blend of all layers to equal total (a quaternion
    // for type 4). The values written (ChannelValueCount), 0 when the room or total is short.
    int LayerValueForTotal(double* out, int capacity, const double* total, int totalCount,
                           TimeValue time, int32_t layerId, int* hint);
    // Keys the candidate (or the values at the time) into the layer's curves selected by the
    // mask, then clears every candidate. With the infinite time and no candidate it only
    // clears (false).
    bool KeyCandidate(int* hint, int32_t layerId, const uint8_t* mask,
                      const CandidateKeySettings& settings, TimeValue time);
    // A record of the tree's candidates and values blocks (null when memory runs out), put back
    // by RestoreState (with dropMissingLayers, chain nodes without a record go) and freed by
    // DestroySnapshot.
    ChannelStateSnapshot* SaveState() const;
    void RestoreState(const ChannelStateSnapshot& snapshot, bool dropMissingLayers);
    static void DestroySnapshot(ChannelStateSnapshot* snapshot);
    // Over every key of the tree (and its chains with withLayers): any becomes true when there
    // is a key, all false when a key's interpolation shares no bit with the mask.
    void KeyInterpolationCheck(uint32_t mask, bool withLayers, bool& all, bool& any) const;
    bool AllKeysMatch(uint32_t mask, bool withLayers) const;

    // --- Values block ---
    int32_t CandidateState() const { return candidateState_; }
    int32_t ValuesStateOf() const { return valuesState_; }
    bool IsValuesValid() const { return valuesState_ == kValuesValid; }
    TimeValue ValuesTime() const { return valuesTime_; }
    const double* Values() const { return values_; }

    // --- Key operations over the tree (depth first; a mask holds one byte per channel, byte 0
    // for the node's own curve, child i visited when byte i is set with the mask from byte i
    // on; null means every channel) ---
    // A key at the time on every curve, one value each (replacing one there); values used.
    int SetKeysAt(TimeValue time, const double* values, int count);
    // Appended after each curve's last key (a curve whose last key is later refuses it); with
    // continuous the children's values are first made continuous (ContinuousEuler).
    int AppendKeys(TimeValue time, double* values, int count, bool continuous);
    void DropKeysInRange(TimeValue start, TimeValue stop);
    // tolerance in key-index units (0: only a key exactly at the time); true when one went.
    bool DropKeysAt(TimeValue time, const uint8_t* mask, double tolerance);
    // 2 when every visited curve has a key there within [minValue, maxValue], 1 when some, 0
    // when none.
    int KeyPresence(TimeValue time, int* hint, const uint8_t* mask, double tolerance,
                    double minValue, double maxValue) const;
    // The nearest key time after (before) the time; the time itself when there is none.
    TimeValue NextKeyTime(TimeValue time, const uint8_t* mask, bool includeLayers) const;
    TimeValue PreviousKeyTime(TimeValue time, const uint8_t* mask) const;
    AnimKeyCurve* FirstKeyCurve(AnimKeyCurve* start, const uint8_t* mask, bool includeLayers) const;
    AnimKeyCurve* LastKeyCurve(AnimKeyCurve* start, const uint8_t* mask, bool includeLayers) const;
    // Minus (plus) infinity without keys.
    TimeValue StartTime(const uint8_t* mask, bool includeLayers) const;
    TimeValue StopTime(const uint8_t* mask, bool includeLayers) const;
    // On a node of three children without a curve: the triple made continuous with the values
    // at the previous key (zeros without one).
    void ContinuousEuler(double* values, TimeValue time) const;
    // Whole-turn offsets (plus 180 for the alternative solution) that bring the triple next to
    // the reference; true when the alternative solution was used.
    bool EulerNearest(Vec4d& offsets, const Vec4d& values, const Vec4d& reference) const;
    // This tree takes the other's keys over the span (a tree of the same shape); rotations keep
    // the keys outside the span continuous, quaternions are scaled to this tree's norms.
    void ReplaceKeysInRange(AnimCurveChannelNode& other, TimeValue start, TimeValue stop,
                            bool exactBounds, bool fill, TimeValue offset);
    void ReplaceQuaternionKeys(AnimCurveChannelNode& other, TimeValue start, TimeValue stop,
                               float startScale, float stopScale, bool exactBounds, bool fill,
                               TimeValue offset);
    static bool RotationBetweenDirections(const Vec4d& origin, const Vec4d& a, const Vec4d& b,
                                          Vec4d& outEuler);
    int32_t SelectionSummary() const;

private:
    friend struct ChannelRotation;
    struct EvalMode
    {
        bool warp;        // remap time through the warps
        bool layers;      // combine the layer chain
        bool layerView;   // a quaternion node gives its four components, not Euler angles
        bool curveCache;  // curves answer from and fill their cache pairs
        bool valuesCache; // values blocks answer and are filled
    };
    static constexpr EvalMode Blended(bool useCache)
    {
        return {true, true, false, useCache, useCache};
    }
    static constexpr EvalMode OneLayer(bool curveCache)
    {
        return {false, false, true, curveCache, false};
    }

    // The evaluation of every form: warp, cache and layers as the mode says; writes at most
    // capacity values and sets truncated when it wrote fewer than it had.
    int EvaluateNode(double* out, int capacity, TimeValue time, int* hint, const EvalMode& mode,
                     int warpDepth, bool& truncated);
    int EvaluateChildren(double* out, int capacity, TimeValue time, int* hint, const EvalMode& mode,
                         int warpDepth, bool& truncated);
    int RotationValues(double* out, TimeValue time, int* hint, const EvalMode& mode, int warpDepth,
                       bool& truncated);
    // The warped time: the warp's first value in seconds.
    TimeValue WarpedTime(TimeValue time, bool useCache, int warpDepth);
    void CombineLayers(double* values, int count, const double* layer, int layerCount) const;
    // The layer type Combine and InverseValue follow; -1 for none (the values pass).
    int32_t CombineKind() const;
    void StoreValues(const double* values, int count, TimeValue time);
    // The time warped as candidates take it.
    TimeValue CandidateTime(TimeValue time);
    int CurveCandidatesAt(TimeValue time, const double* values, int count, int32_t layerId);
    void KeysFromCache(int* hint, const uint8_t* mask, const CandidateKeySettings& settings);
    void SaveInto(ChannelStateSnapshot& snapshot) const;
    // The total a quaternion node's layers blend to, from the Euler angles its values hold;
    // other nodes' values as they are. The values in out (room for four or count).
    int LayerTotal(const double* values, int count, double* out) const;
    // The key curve's value as evaluation reads it: through the cache pair when asked, else
    // from the kept segment while it holds the time and no key was edited anywhere.
    double SampleCurve(TimeValue time, int* hint, bool cached);

    void NotifyBase(int32_t bits);
    void ReleaseNames();
    // An empty-curved clone for the layer id, its curves at the layer type's identity.
    AnimCurveChannelNode* MakeLayerNode(int32_t id) const;
    // The values block and candidate state forgotten, on this node alone.
    void ClearValues();
    // The same with the curve caches, on the node of the layer and its children.
    void ClearLayerValues(int32_t layerId);
    bool MaskBit(const uint8_t* mask, int index) const { return !mask || mask[index] != 0; }
    void CollectNextKeyTime(TimeValue time, const uint8_t* mask, bool includeLayers,
                            int64_t& best) const;
    int DropKeysAtTree(TimeValue time, const uint8_t* mask, double tolerance);
    void CountKeyPresence(TimeValue time, const uint8_t* mask, double tolerance, double minValue,
                          double maxValue, int& visited, int& matching) const;
    // Empties a curve's cache pair (no key edit).
    static void ForgetCachePair(AnimKeyCurve& curve);
    void GatherCurveStatistics(int& curves, int& totalKeys, int& minKeys, int& maxKeys) const;
    // The nodes whose destruction a Release started, waiting their turn.
    static void DrainReleases();
    void ForgetRotationSegment();

    int16_t quaternionMode_ = 0;
    ChannelNameBlock* names_ = nullptr;
    int32_t flags_ = kFlag20 | kLayerable;
    int32_t refCount_ = 0;
    KitArray<AnimCurveChannelNode*> children_;
    AnimKeyCurve* keyCurve_ = nullptr;
    AnimCurveChannelNode* timeWarp_ = nullptr;
    AnimCurveChannelNode* nextLayer_ = nullptr;
    AnimCurveChannelNode* baseNode_ = nullptr;
    AnimCurveChannelNode* sourceNode_ = nullptr;
    AnimCurveChannelNode* referenceNode_ = nullptr;
    AnimCurveChannelNode* parent_ = nullptr;
    int32_t layerType_ = kPlainLayer;
    int32_t layerId_ = 0;
    int32_t changeCount_ = 0;
    int32_t rotationOrder_ = 0;
    int32_t candidateState_ = kNoCandidate;
    int32_t valuesState_ = kValuesInvalid;
    double values_[kValueCount] = {};
    // How many of values_ the block holds.
    int32_t valuesCount_ = 0;
    TimeValue valuesTime_ = TimeValue::Infinite();
    ChannelChangeNotifier* notifier_ = nullptr;
    int32_t lockCount_ = 0;
    // A node being destroyed holds itself so that releases its destruction causes, along a
    // loop of links, never destroy it a second time.
    static constexpr int32_t kDyingHold = INT32_MAX / 2;
    // Set while this node's value is being taken as another's time warp.
    bool warping_ = false;
    // The next node waiting in the release queue.
    AnimCurveChannelNode* nextReleased_ = nullptr;
    // A copy of the key curve's segment last sampled, good while
    // KeyStorageGlobals::KeyEditCount stays segmentEdits_.
    AnimKeyCurve::SegmentCache segment_;
    uint64_t segmentEdits_ = 0;
    // The segment a quaternion mode last interpolated, made on first use.
    ChannelRotation* rotation_ = nullptr;
};

template <class Op>
void AnimCurveChannelNode::ForEachKeyPair(AnimCurveChannelNode* tree, AnimCurveChannelNode* other,
                                          Op&& op)
{
    if (!tree || !other || tree->ChildCount() != other->ChildCount())
        return;
    if (tree->keyCurve_ && other->keyCurve_)
    {
        const int count = tree->keyCurve_->KeyCount();
        for (int i = 0; i < count; ++i)
            op(tree->keyCurve_, other->keyCurve_, i);
        return;
    }
    for (int i = 0; i < tree->ChildCount(); ++i)
        ForEachKeyPair(tree->ChildAt(i), other->ChildAt(i), op);
}

} // namespace kit
