/*
 * Keeps the process-wide counters that caches compare against: the graph version, the
 * node-property write count and the tear-down count with its ring log. It also implements the
 * per-cache record store. Node records are constructed in place in line-aligned blocks, found
 * through a hash table keyed by node address with a one-entry shortcut, and recycled through a
 * free list when their node is torn down. Property records live in an unordered map keyed by
 * property page and id. Writing a time or resetting raises the cache stamp, which every record's
 * validity compares against.
 */
#include "animation/AnimEvalStateCache.h"

#include "animation/FbxAnimCurveNode.h"
#include "animation/FbxAnimLayer.h"
#include "objects/ObjectFilter.h"
#include "objects/ValueBox.h"
#include "scene/FbxNode.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>

namespace kit
{

namespace
{
// Both start at 1, so a kept version or write count of 0 never matches the current one.
uint64_t gGraphVersion = 1;
uint64_t gNodeWrites = 1;
// NewEpoch pre-increments this, so the first epoch handed out is 1.
uint64_t gCacheEpochs = 0;

// The objects torn down last, at their tear-down count modulo the size: enough for the few
// nodes an edit removes between two queries. A scene torn down node by node overflows it, and
// each cache then empties itself once.
constexpr int kTearDownLogSize = 64;
std::mutex gTearDownMutex;
const void* gTearDownLog[kTearDownLogSize];
// Written only under the mutex, but atomic so that NodeTearDownCount can read it without the lock.
std::atomic<uint64_t> gNodeTearDowns{1};

// Every record a node holds, over its pivot sets and target flags.
template <class Records, class Visit> void ForEachRecordOf(Records& node, Visit visit)
{
    // Visits the four slots of records[2][2], skipping those never made.
    for (auto& row : node.records)
        for (NodeEvalRecord* record : row)
            if (record)
                visit(record);
}
} // namespace

void AnimationGraphChanged()
{
    ++gGraphVersion;
}

uint64_t AnimationGraphVersion()
{
    return gGraphVersion;
}

void NodePropertyWritten()
{
    ++gNodeWrites;
}

uint64_t NodePropertyWriteCount()
{
    return gNodeWrites;
}

namespace
{
void LogTearDown(const void* object)
{
    const std::lock_guard<std::mutex> lock(gTearDownMutex);
    const uint64_t count = gNodeTearDowns.load(std::memory_order_relaxed) + 1;
    // The slot is written before the count is published. Count 65 with a log of 64 lands in slot
    // 1, overwriting the object logged at count 1.
    gTearDownLog[count % kTearDownLogSize] = object;
    gNodeTearDowns.store(count, std::memory_order_release);
}
} // namespace

void NodeTornDown(FbxNode* node)
{
    LogTearDown(node);
}

void PropertyOwnerTornDown(const FbxObject* object)
{
    LogTearDown(object);
}

uint64_t NodeTearDownCount()
{
    return gNodeTearDowns.load(std::memory_order_acquire);
}

// --- NodeEvalRecord ---

const NodeEvalRecord& NodeEvalRecord::None()
{
    static constexpr uint64_t kNeverCurrent = 0;
    static const NodeEvalRecord none(nullptr, nullptr, &kNeverCurrent);
    return none;
}

// --- PropertyEvalRecord ---

PropertyEvalRecord::PropertyEvalRecord(const PropertyRef& property, const uint64_t* cacheStamp)
    : validity(cacheStamp)
{
    // A missing property leaves value_ null, which the ValueAs readers answer with zeros.
    if (property.Exists())
        value_ = ValueBox::Create(nullptr, property.BaseTypeCode());
}

PropertyEvalRecord::~PropertyEvalRecord()
{
    ValueBox::Destroy(value_);
}

double2 PropertyEvalRecord::ValueAsDouble2() const
{
    double2 value{};
    if (value_)
        value_->ReadAs(&value, TypeCode::Double2);
    return value;
}

double3 PropertyEvalRecord::ValueAsDouble3() const
{
    double3 value{};
    if (value_)
        value_->ReadAs(&value, TypeCode::Double3);
    return value;
}

double4 PropertyEvalRecord::ValueAsDouble4() const
{
    double4 value{};
    if (value_)
        value_->ReadAs(&value, TypeCode::Double4);
    return value;
}

AffineMatrix PropertyEvalRecord::ValueAsMatrix() const
{
    double elements[16] = {};
    // Built from sixteen zero elements, which is what an empty box yields.
    AffineMatrix value(elements);
    if (value_)
        value_->ReadAs(&value, TypeCode::Matrix);
    return value;
}

// --- AnimEvalStateCache ---

void AnimEvalStateCache::WriteTime(TimeValue time)
{
    // A step into or out of the infinite time predicts nothing, so the step is then 0. Going from
    // 100 to 160 ticks stores a step of 60.
    const bool finite = time != TimeValue::Infinite() && time_ != TimeValue::Infinite();
    // Wrapping: a step that large predicts nothing anyway.
    stepTicks_ = finite ? int64_t(uint64_t(time.Ticks()) - uint64_t(time_.Ticks())) : 0;
    time_ = time;
    // Raising the stamp invalidates every record marked valid under the old one without touching
    // it.
    ++stamp_;
}

AnimEvalStateCache::~AnimEvalStateCache()
{
    // Reset runs the record destructors; only then are the raw blocks freed.
    Reset();
    for (void* block : recordBlocks_)
        KitFree(block);
}

uint64_t AnimEvalStateCache::NewEpoch()
{
    return ++gCacheEpochs;
}

void AnimEvalStateCache::Reset()
{
    // A fresh epoch makes record pointers kept on nodes under the old epoch fail NodeRecordFor's
    // check, since those records are destroyed below.
    epoch_ = NewEpoch();
    time_ = TimeValue::Infinite();
    stepTicks_ = 0;
    ++stamp_;
    // Record i lives in block i / 64 at offset i % 64, so record 130 is the third of block 2.
    // Free-listed records are destroyed here too, as they stay constructed.
    for (int i = 0; i < recordCount_; ++i)
        RecordsOfBlock(i / kRecordsPerBlock)[i % kRecordsPerBlock].~NodeEvalRecord();
    // The blocks stay allocated, and a count of 0 makes MakeNodeRecord fill them again from the
    // first slot.
    recordCount_ = 0;
    freeRecords_.Clear();
    nodes_.Clear();
    lastRecords_ = nullptr;
    ForgetHints();
    DropPropertyRecords();
}

void AnimEvalStateCache::ForgetHints()
{
    // Raising the epoch voids the hints in every record without visiting them; emptying the ring
    // keeps NoteEvaluation from writing into forgotten records.
    ++hintEpoch_;
    for (NodeEvalRecord*& recent : recentlyEvaluated_)
        recent = nullptr;
}

AnimEvalStateCache::EvaluationHints AnimEvalStateCache::NoteEvaluation(NodeEvalRecord* record)
{
    for (int stage = 0; stage < kHintStages; ++stage)
    {
        // The record evaluated that many evaluations before this one.
        NodeEvalRecord* before =
            recentlyEvaluated_[(evaluations_ - kHintDistances[stage]) % kRecentCount];
        if (!before)
            continue;
        // Hints written under an older epoch are cleared before the first new one goes in, so
        // stale stages never mix with fresh ones.
        if (before->hintEpoch != hintEpoch_)
        {
            for (NodeEvalRecord*& hint : before->hints)
                hint = nullptr;
            before->hintEpoch = hintEpoch_;
        }
        before->hints[stage] = record;
        // Only the farthest stage also records where the node's queried fields lie, so fetching
        // them needs no read of the later record.
        if (stage == kHintLater)
            before->laterQueriedFields = record->node->QueriedFields();
    }
    recentlyEvaluated_[evaluations_ % kRecentCount] = record;
    ++evaluations_;
    // A record whose hints predate the last forgetting returns none, because those pointers may
    // name freed or reused records.
    if (record->hintEpoch != hintEpoch_)
        return {};
    return {record->hints[kHintNext], record->hints[kHintNear], record->hints[kHintSoon],
            record->hints[kHintLater], record->laterQueriedFields};
}

AnimEvalStateCache::PropertyEntry& AnimEvalStateCache::EntryFor(const PropertyRef& property)
{
    const auto [found, made] = properties_.try_emplace(KeyOf(property));
    // The owner is asked to report its teardown only when the entry is new.
    if (made)
        if (FbxObject* owner = property.OwnerObject())
            owner->ReportTearDown();
    return found->second;
}

void AnimEvalStateCache::DropPropertyRecords()
{
    // Clearing the map also drops every curve-node list along with its version.
    for (auto& [key, entry] : properties_)
        KitDelete(entry.record);
    properties_.clear();
}

void AnimEvalStateCache::InvalidateNode(const FbxNode* node)
{
    NodeRecords* found = FindNode(node);
    if (!found)
        return;
    ForEachRecordOf(*found, [](NodeEvalRecord* record) { record->validity.Invalidate(); });
}

uint64_t AnimEvalStateCache::ForgetNodesTornDownSince(uint64_t seen)
{
    const void* torn[kTearDownLogSize];
    int count = 0;
    uint64_t now;
    {
        // The count and the log slots are read under one lock, so no tear-down can overwrite a
        // slot between the two reads.
        const std::lock_guard<std::mutex> lock(gTearDownMutex);
        now = gNodeTearDowns.load(std::memory_order_relaxed);
        // An empty cache has nothing to forget, yet it still advances to the current count.
        if (IsEmpty())
            return now;
        // More than 64 tear-downs since seen means some slots were overwritten. Seen 10 and now 80
        // gives 70, so everything is dropped instead.
        if (now - seen > uint64_t(kTearDownLogSize))
            count = -1;
        else
            for (uint64_t i = seen + 1; i <= now; ++i)
                torn[count++] = gTearDownLog[i % kTearDownLogSize];
    }
    // Forgetting runs after the lock is released, on the copied addresses.
    if (count < 0)
    {
        Reset();
        return now;
    }
    for (int i = 0; i < count; ++i)
        ForgetNode(torn[i]);
    // Objects torn down with a node (its attributes, say) need not be logged: a new object at
    // one of their addresses must not read their values, and every property record goes.
    if (count > 0)
        DropPropertyRecords();
    return now;
}

void AnimEvalStateCache::ForgetNode(const void* node)
{
    NodeRecords* found = FindNode(node);
    if (!found)
        return;
    // A child's record may still point at a forgotten one as its parent record: the child's
    // link to the node went with the node, so the child looks its parent up again first.
    ForEachRecordOf(*found,
                    [this](NodeEvalRecord* record)
                    {
                        // Invalidated before it joins the free list, so anything still pointing at
                        // it reads it as invalid.
                        record->validity.Invalidate();
                        freeRecords_.Append(record);
                    });
    nodes_.Erase(found);
    // Erasing may move other slots.
    lastRecords_ = nullptr;
    // A freed record may be reused for another node, so hints that name it must not be followed.
    ForgetHints();
}

bool AnimEvalStateCache::HoldsNodeRecord(const FbxNode* node) const
{
    return FindNode(node) != nullptr;
}

void AnimEvalStateCache::DropPropertyRecord(const PropertyRef& property)
{
    auto found = properties_.find(KeyOf(property));
    if (found == properties_.end())
        return;
    if (found->second.record)
        found->second.record->validity.Invalidate();
    found->second.curveNodes.Clear();
}

NodeEvalRecord* AnimEvalStateCache::MakeNodeRecord(FbxNode* node)
{
    if (freeRecords_.Count() > 0)
    {
        // Free records are taken last in, first out, and assigned a fresh record whole, which also
        // clears their hints, settings and binding.
        NodeEvalRecord* reused = freeRecords_.Last();
        freeRecords_.RemoveRange(freeRecords_.Count() - 1, 1);
        *reused = NodeEvalRecord(node, &node->TransformData(), &stamp_);
        return reused;
    }
    const int block = recordCount_ / kRecordsPerBlock;
    if (block == recordBlocks_.Count())
    {
        // The extra alignment-minus-one bytes let RecordsOfBlock round the start up to a 64-byte
        // line and still fit 64 records.
        void* fresh =
            KitMalloc(sizeof(NodeEvalRecord) * kRecordsPerBlock + alignof(NodeEvalRecord) - 1);
        // A block that cannot be added to the list is freed again, and the request fails with
        // null.
        if (!fresh || recordBlocks_.Append(fresh) < 0)
        {
            KitFree(fresh);
            return nullptr;
        }
    }
    NodeEvalRecord* slot = &RecordsOfBlock(block)[recordCount_ % kRecordsPerBlock];
    ++recordCount_;
    // Constructed in place; Reset and the destructor run the destructors explicitly.
    return new (slot) NodeEvalRecord(node, &node->TransformData(), &stamp_);
}

NodeEvalRecord* AnimEvalStateCache::SlowNodeRecordFor(FbxNode* node, int pivotSet,
                                                      bool applyTargets)
{
    // Callers mostly ask several things of one node in a row (local, then global transform).
    if (!lastRecords_ || lastRecords_->node != node)
    {
        const uint64_t hash = HashOfNode(node);
        lastRecords_ = FindNode(node);
        if (!lastRecords_)
            lastRecords_ = nodes_.Insert(hash, NodeRecords{node, {}});
        if (!lastRecords_)
            return nullptr;
    }
    // Any nonzero pivot set uses the second row, so pivot sets 1 and 2 share one record.
    NodeEvalRecord*& record = lastRecords_->records[pivotSet != 0][applyTargets];
    if (!record)
        record = MakeNodeRecord(node);
    // Only the sampling record is kept on the node, stamped with the epoch, so NodeRecordFor's
    // fast path finds it until the next reset.
    if (record && pivotSet == 0 && !applyTargets)
        node->EvaluationRecordSlotOf() = {record, epoch_};
    return record;
}

int AnimEvalStateCache::NodeRecordCount() const
{
    // Free-listed records are still counted in recordCount_, so they are subtracted.
    return recordCount_ - freeRecords_.Count();
}

PropertyEvalRecord* AnimEvalStateCache::PropertyValueRecordFor(const PropertyRef& property)
{
    PropertyEntry& entry = EntryFor(property);
    // A failed allocation leaves the entry without a record, so a later request tries again.
    if (!entry.record)
        entry.record = KitNew<PropertyEvalRecord>(property, &stamp_);
    return entry.record;
}

FbxAnimCurveNode* AnimEvalStateCache::LayerCurveNodeFor(const PropertyRef& property,
                                                         const FbxAnimLayer* layer)
{
    if (!property.Exists() || !layer)
        return nullptr;
    PropertyEntry& entry = EntryFor(property);
    const uint64_t version = AnimationGraphVersion();
    // A changed graph version drops every layer remembered for the property, including ones the
    // change did not touch.
    if (entry.curveNodesVersion != version)
    {
        entry.curveNodes.Clear();
        entry.curveNodesVersion = version;
    }
    for (const LayerCurveNode& known : entry.curveNodes)
        if (known.layer == layer)
            return known.curveNode;
    FbxAnimCurveNode* found = FindLayerCurveNode(property, layer);
    // A layer without a curve node is remembered too, as null, so it is not searched again until
    // the graph changes.
    entry.curveNodes.Append({layer, found});
    return found;
}

FbxAnimCurveNode* AnimEvalStateCache::FindLayerCurveNode(const PropertyRef& property,
                                                         const FbxAnimLayer* layer)
{
    // The property's first curve node that the layer holds.
    if (!property.Exists() || !layer)
        return nullptr;
    // The candidates are the property's source objects of the curve-node class, tried in their
    // source order.
    const ObjectFilter curveNodes = ObjectFilter::ForClass(FbxAnimCurveNode::ClassId);
    const int count = property.SourceObjectCountOf(curveNodes);
    for (int i = 0; i < count; ++i)
    {
        FbxObject* candidate = property.SourceObjectOfAt(curveNodes, i);
        if (layer->HoldsMember(candidate))
            return static_cast<FbxAnimCurveNode*>(candidate);
    }
    return nullptr;
}

} // namespace kit
