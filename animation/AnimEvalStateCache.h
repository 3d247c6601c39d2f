// What an evaluator remembers for the one time it was last asked at: the evaluated state of
// each node (local translation, rotation and scaling, local and global matrices) and the
// evaluated value of each property, and, independent of time, which curve node animates a
// property in a layer. Asking for another time marks every record invalid at once (a record
// is valid when it carries the cache's current stamp); records are made on first request and
// kept until Reset or a node teardown (which frees that node's records for reuse and drops
// every property record), so sampling frame after frame allocates nothing after the first frame.
//
// A node has one record per pivot set and apply-targets flag, so that a query with other
// parameters never gets a state computed for different ones. Curve-node look-ups are kept
// until the animation graph changes (AnimationGraphChanged: curve nodes, layers or stacks
// linked or unlinked, layer settings written). One thread uses a cache at a time.
#pragma once

#include "animation/AnimKeyCurve.h"
#include "animation/FbxAnimCurveNode.h"
#include "foundation/AffineMatrix.h"
#include "foundation/FlatHashTable.h"
#include "foundation/KitArray.h"
#include "foundation/KitMemory.h"
#include "foundation/TimeValue.h"
#include "objects/PropertyRef.h"
#include "scene/FbxNode.h"

#include <cstdint>
#include <functional>
#include <unordered_map>

namespace kit
{

class FbxAnimLayer;
class FbxNode;
class NodeTransformData;
class ValueBox;

// Called by the animation objects whenever links between curve nodes, properties, layers and
// stacks change or a layer's settings are written; every cache's look-ups start over.
void AnimationGraphChanged();
uint64_t AnimationGraphVersion();

// Called whenever a property of a node is written (the node's evaluator is told); every
// record's kept node settings are read again.
void NodePropertyWritten();
uint64_t NodePropertyWriteCount();

// Called whenever a node is torn down, and when another object whose properties a cache keeps
// records for is (FbxObject::ReportTearDown). Records are keyed by node and property addresses
// and hold pointers into the node, so every cache forgets the object's records before its next
// use (FbxAnimEvaluator, through ForgetNodesTornDownSince): the last torn-down objects are
// logged for that, and a cache that missed more of them than the log keeps empties itself.
void NodeTornDown(FbxNode* node);
void PropertyOwnerTornDown(const FbxObject* object);
uint64_t NodeTearDownCount();

// The validity of a record: the stamp of the cache it was evaluated under.
class EvalStamp
{
public:
    explicit EvalStamp(const uint64_t* current) : current_(current) {}
    bool IsValid() const { return stamp_ == *current_; }
    void MarkValid() { stamp_ = *current_; }
    void Invalidate() { stamp_ = 0; }

private:
    const uint64_t* current_;
    uint64_t stamp_ = 0;
};

// The distances, in evaluations, of the records whose memory evaluating a record fetches
// ahead (FbxAnimEvalClassic::FetchAhead): each stage reads only what the stage before it
// fetched, so that fetching never waits.
enum EvaluationHintStage
{
    kHintNext,  // 1 on: the keys of the curves that leave their kept segments
    kHintNear,  // 2 on: those curves, and the record's results
    kHintSoon,  // 4 on: the record's settings and binding, the node's transform data
    kHintLater, // 10 on: the record's first line and the node's queried fields (addresses only)
    kHintStages
};
constexpr int kHintDistances[kHintStages] = {1, 2, 4, 10};

// The fields lie in the parts FetchAhead fetches them by, from the start of a cache line, and
// what a sample does not read lies last, on a line of its own: sampling 10^4 nodes frame by
// frame is bound by the lines of memory it touches.
struct alignas(64) NodeEvalRecord
{
    NodeEvalRecord(FbxNode* evaluated, NodeTransformData* data, const uint64_t* cacheStamp)
        : validity(cacheStamp), node(evaluated), transformData(data)
    {
    }
    bool IsValid() const { return validity.IsValid(); }
    // What a query answers when there is nothing to evaluate (no node, no evaluator, no
    // memory): identity matrices and zero values, never valid.
    static const NodeEvalRecord& None();

    // What a query and the walk up the parents read.
    EvalStamp validity;
    // Set by the evaluator before the record is evaluated: the parent's record (null for a
    // node without parent).
    NodeEvalRecord* parentRecord = nullptr;
    FbxNode* node;
    NodeTransformData* transformData;
    // The parent node the parent record was looked up for, and ConnectionEnd::LinkChangeCount
    // then: while no link changes, the node keeps its parent.
    FbxNode* parentNode = nullptr;
    uint64_t parentLinks = 0;
    // Being evaluated: a query that meets it answers it as it stands.
    bool pending = false;

    // Sampling evaluates the same records in the same order frame after frame, so the records
    // evaluated after this one the last time likely follow it again: hints[s] is the one
    // evaluated kHintDistances[s] after it (AnimEvalStateCache::NoteEvaluation). They are read
    // through only while hintEpoch is the cache's (no record was forgotten since); the later
    // one, and where its node's queried fields lie, are only addresses to fetch from.
    NodeEvalRecord* hints[kHintStages] = {};
    const void* laterQueriedFields = nullptr;
    uint64_t hintEpoch = 0;
    // The node's "TranslationActive", "RotationActive", "ScalingActive" and "InheritType", kept
    // while no node property is written (NodePropertyWriteCount).
    struct Settings
    {
        uint64_t writeCount = 0; // 0: not read
        int32_t inheritType = 0;
        bool translationActive = false;
        bool rotationActive = false;
        bool scalingActive = false;
    };
    Settings settings;

    // The results.
    Vec4d translation;
    Vec4d rotation; // Euler degrees
    Vec4d scaling;
    AffineMatrix localMatrix;
    AffineMatrix globalMatrix;

    // What the evaluator found animating the local translation, rotation and scaling in the
    // first considered layer of the stack, kept across times until the animation graph changes
    // (or a curve node's channels do): the curve nodes, the key curves of their first three
    // channels and a search hint each, so that a sample reads the curves without going
    // through the curve nodes. Each channel's curve segment last evaluated is copied too, so
    // that while the time stays inside it and no key of any curve is edited (keyEdits) the
    // sample touches no curve at all.
    struct Binding
    {
        uint64_t version = 0;
        const void* stack = nullptr;
        // PropertyStore::ShapeChangeCount when the curve nodes' channel stamps were last seen
        // unchanged.
        uint64_t shapeCount = 0;
        // Bit 3 k + c: the channel's kept segment does not hold the time expected next (the
        // last time plus the last step), so evaluating there will read the curve. Fetching
        // ahead reads it with the fields above, on one line.
        uint16_t leaving = 0;
        uint64_t keyEdits = 0;
        int32_t channelCounts[3] = {};
        bool animated[3] = {};
        // Whether a considered layer follows the first one, so that blending needs the layers.
        bool laterLayers = false;
        // Whether the first layer animates the translation, rotation and scaling and no later
        // layer blends: no static value is read.
        bool firstLayerOnly = false;
        // The curve node interpolates rotations through quaternions: its channel tree gives the
        // three values (the padding before hints holds them).
        bool throughTree[3] = {};
        int32_t hints[3][3] = {};
        AnimKeyCurve::SegmentCache segments[3][3] = {};
        // Read on a refill.
        AnimKeyCurve* keys[3][3] = {};
        // Last, read only after a channel list changed somewhere, and to evaluate a channel
        // without key curve through its curve node's channel list (which stays as it was while
        // the channels stamp does): sampling does not touch the record's last line.
        FbxAnimCurveNode* firstLayerNodes[3] = {};
        uint64_t channelsStamps[3] = {};
    };
    Binding binding;

};

class PropertyEvalRecord
{
public:
    // A value box of the property's base type; none for a property that does not exist.
    PropertyEvalRecord(const PropertyRef& property, const uint64_t* cacheStamp);
    ~PropertyEvalRecord();
    PropertyEvalRecord(const PropertyEvalRecord&) = delete;
    PropertyEvalRecord& operator=(const PropertyEvalRecord&) = delete;

    // Null when the property did not exist.
    ValueBox* Value() const { return value_; }
    // The value read as two, three or four doubles or a matrix; zeros when the box holds no
    // value or does not convert.
    double2 ValueAsDouble2() const;
    double3 ValueAsDouble3() const;
    double4 ValueAsDouble4() const;
    AffineMatrix ValueAsMatrix() const;
    bool IsValid() const { return validity.IsValid(); }

    EvalStamp validity;

private:
    ValueBox* value_ = nullptr;
};

class AnimEvalStateCache
{
public:
    AnimEvalStateCache() = default;
    ~AnimEvalStateCache();
    AnimEvalStateCache(const AnimEvalStateCache&) = delete;
    AnimEvalStateCache& operator=(const AnimEvalStateCache&) = delete;

    // The infinite time until a time is written (and after Reset).
    TimeValue TimeOf() const { return time_; }
    // Stores the time; every node and property record becomes invalid.
    void WriteTime(TimeValue time);
    // The ticks the time expected next lies after this one: the last step between two finite
    // times, 0 without one.
    int64_t StepTicks() const { return stepTicks_; }
    // Destroys every record and forgets every curve node; the time becomes the infinite time.
    void Reset();

    // The node's records become invalid.
    void InvalidateNode(const FbxNode* node);
    // The property's record becomes invalid and its curve nodes are forgotten.
    void DropPropertyRecord(const PropertyRef& property);
    // Forgets the records of the nodes torn down after the tear-down count `seen` and, when
    // any object was, every property record; or every record when the log no longer holds
    // them all. Returns the tear-down count it is now up to.
    uint64_t ForgetNodesTornDownSince(uint64_t seen);

    // The node's record for the pivot set and apply-targets flag, made on first request; null
    // only when memory runs out. The record of pivot set 0 without targets, the one sampling
    // asks for, is also kept on the node, stamped with this cache's epoch.
    NodeEvalRecord* NodeRecordFor(FbxNode* node, int pivotSet, bool applyTargets)
    {
        if (pivotSet == 0 && !applyTargets)
            if (const FbxNode::EvaluationRecordSlot& slot = node->EvaluationRecordSlotOf();
                slot.stamp == epoch_)
                return static_cast<NodeEvalRecord*>(slot.record);
        return SlowNodeRecordFor(node, pivotSet, applyTargets);
    }
    // The property's record, made on first request; null only when memory runs out.
    PropertyEvalRecord* PropertyValueRecordFor(const PropertyRef& property);
    // The curve node of the property that the layer holds; null when none.
    FbxAnimCurveNode* LayerCurveNodeFor(const PropertyRef& property, const FbxAnimLayer* layer);
    // The same, looked up without keeping it (binding keeps what it finds itself).
    static FbxAnimCurveNode* FindLayerCurveNode(const PropertyRef& property,
                                                const FbxAnimLayer* layer);

    // What the evaluator may fetch ahead while it evaluates a record: the records evaluated
    // kHintDistances after it the last time, null unless they are records held now, and for
    // the later one only addresses.
    struct EvaluationHints
    {
        const NodeEvalRecord* next;
        const NodeEvalRecord* near;
        const NodeEvalRecord* soon;
        const void* later;
        const void* laterQueriedFields;
    };
    // Whether evaluations fetch ahead at all: not while the cache holds fewer records than
    // kFetchAheadFrom, whose memory stays in the nearer caches from one frame to the next.
    bool FetchesAhead() const { return recordCount_ >= kFetchAheadFrom; }
    static constexpr int kFetchAheadFrom = 256;
    // Notes that the record is evaluated now (it becomes a hint of the records evaluated
    // before it) and returns its own hints.
    EvaluationHints NoteEvaluation(NodeEvalRecord* record);

    // The node records held (made and not forgotten since the last reset).
    int NodeRecordCount() const;
    bool HoldsNodeRecord(const FbxNode* node) const;
    int PropertyRecordCount() const { return int(properties_.size()); }
    bool IsEmpty() const { return nodes_.Count() == 0 && properties_.empty(); }

private:
    struct PropertyKey
    {
        PropertyStore* page;
        int32_t id;
        bool operator==(const PropertyKey&) const = default;
    };
    struct PropertyKeyHash
    {
        size_t operator()(const PropertyKey& key) const
        {
            return std::hash<const void*>()(key.page) ^ (size_t(key.id) * 0x9e3779b97f4a7c15ull);
        }
    };
    struct LayerCurveNode
    {
        const FbxAnimLayer* layer;
        FbxAnimCurveNode* curveNode; // null: the layer holds none
    };
    struct PropertyEntry
    {
        PropertyEvalRecord* record = nullptr;
        KitArray<LayerCurveNode> curveNodes;
        uint64_t curveNodesVersion = 0;
    };
    // A node's records, indexed by pivot set and apply-targets flag.
    struct NodeRecords
    {
        const FbxNode* node;
        NodeEvalRecord* records[2][2];
    };
    struct NodeRecordsTraits
    {
        static bool IsEmpty(const NodeRecords& slot) { return slot.node == nullptr; }
        static NodeRecords Empty() { return {}; }
        static uint64_t HashOf(const NodeRecords& slot) { return HashOfNode(slot.node); }
    };
    static uint64_t HashOfNode(const void* node)
    {
        return (uint64_t(reinterpret_cast<uintptr_t>(node)) * 0x9e3779b97f4a7c15ull) >> 32;
    }
    // Records live in blocks of this many, made in the order they are first asked for, so that
    // the records of nodes sampled together lie together. Reset keeps the blocks for the next
    // records: a static pass after each reset would otherwise fetch fresh pages every time.
    static constexpr int kRecordsPerBlock = 64;
    NodeEvalRecord* MakeNodeRecord(FbxNode* node);
    // Any object's address may be asked for: a torn-down one that is no node has no records.
    NodeRecords* FindNode(const void* node) const
    {
        return nodes_.Find(HashOfNode(node),
                           [node](const NodeRecords& slot) { return slot.node == node; });
    }
    void ForgetNode(const void* node);
    template <class K, class V, class H = std::hash<K>>
    using HashMap =
        std::unordered_map<K, V, H, std::equal_to<K>, KitAllocator<std::pair<const K, V>>>;

    static PropertyKey KeyOf(const PropertyRef& property)
    {
        return {property.Page(), property.Id()};
    }

    // Unique across caches and renewed by every reset, so that a record kept on a node is
    // taken only from the cache, and the reset, it was made in.
    static uint64_t NewEpoch();
    // Finds or makes the record in the table; a record of pivot set 0 without targets is also
    // kept on the node.
    NodeEvalRecord* SlowNodeRecordFor(FbxNode* node, int pivotSet, bool applyTargets);
    // The property's entry, made on first request; its owner then reports its teardown.
    PropertyEntry& EntryFor(const PropertyRef& property);
    // Destroys every property record and forgets every curve node.
    void DropPropertyRecords();

    uint64_t epoch_ = NewEpoch();
    TimeValue time_ = TimeValue::Infinite();
    // Raised with every new time and reset; 0 is never current.
    uint64_t stamp_ = 1;
    int64_t stepTicks_ = 0;
    FlatHashTable<NodeRecords, NodeRecordsTraits> nodes_;
    // The records of the node asked for last (until the table grows).
    NodeRecords* lastRecords_ = nullptr;
    // The blocks as allocated; their records start at the first line boundary in them.
    KitArray<void*> recordBlocks_;
    NodeEvalRecord* RecordsOfBlock(int block) const
    {
        constexpr uintptr_t kMask = alignof(NodeEvalRecord) - 1;
        const uintptr_t raw = reinterpret_cast<uintptr_t>(recordBlocks_[block]);
        return reinterpret_cast<NodeEvalRecord*>((raw + kMask) & ~kMask);
    }
    // Records made since the last reset, filling the blocks in order.
    int recordCount_ = 0;
    // Records of forgotten nodes, taken again before the blocks grow.
    KitArray<NodeEvalRecord*> freeRecords_;
    HashMap<PropertyKey, PropertyEntry, PropertyKeyHash> properties_;
    // The records evaluated last, the latest at evaluations_ - 1 (modulo the size), and the
    // epoch of the hints: raised, and the ring emptied, whenever a record is forgotten, so that
    // no hint written before is read through.
    // A power of two, so that the index wraps with the count.
    static constexpr int kRecentCount = 16;
    static_assert(kRecentCount >= kHintDistances[kHintLater]);
    NodeEvalRecord* recentlyEvaluated_[kRecentCount] = {};
    uint64_t evaluations_ = 0;
    uint64_t hintEpoch_ = 1;
    void ForgetHints();
};

} // namespace kit
