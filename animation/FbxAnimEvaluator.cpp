/*
 * Implements caching and evaluation order around the subclass hooks. Each query first moves the
 * one-time cache to the asked time, after dropping records of nodes torn down since the cache was
 * last used. It then hands invalid records to EvaluateNodeState or EvaluatePropertyState. Node
 * queries gather the ancestors whose records are invalid, mark each pending, and evaluate them
 * from the topmost down, so every node finds its parent's record ready. The scene, and through it
 * the current stack, is looked up lazily and forgotten whenever a link of the evaluator is
 * attempted.
 */
#include "animation/FbxAnimEvaluator.h"

#include "animation/FbxAnimStack.h"
#include "animation/NodeTransforms.h"
#include "objects/ConnectionEnd.h"
#include "objects/ConnectionEvent.h"
#include "objects/FbxObjectManager.h"
#include "scene/FbxNode.h"
#include "scene/FbxScene.h"

namespace kit
{

namespace
{
// What a query answers when there is nothing to evaluate (no memory).
constexpr uint64_t kNeverCurrent = 0;

// One static record, built on first use, answers every property query that has no cache or finds
// no record; it refers to an empty property.
const PropertyEvalRecord& NoPropertyRecord()
{
    static const PropertyEvalRecord none(PropertyRef(), &kNeverCurrent);
    return none;
}
} // namespace

void FbxAnimEvaluator::InitProperties(FbxObject* source)
{
    FbxObject::InitProperties(source);
    // The cache lives from here until TearDown; queries that find cache_ null answer the empty
    // records instead.
    cache_ = KitNew<AnimEvalStateCache>();
    // A node outside any scene may have found no evaluator, or another one.
    FbxScene::EvaluatorsChanged();
}

void FbxAnimEvaluator::TearDown(bool recursive)
{
    // The scene's evaluator member is cleared only when it points at this evaluator, so tearing
    // down another evaluator of the same scene leaves the scene's choice alone.
    if (FbxScene* scene = FbxScene::SceneOf(this); scene && scene->EvaluatorOf() == this)
        scene->WriteEvaluatorMember(nullptr);
    KitDelete(cache_);
    // Nulled so any later query sees no cache and answers the empty records.
    cache_ = nullptr;
    // Nodes that found this one (the manager's default evaluator, say) look again.
    FbxScene::EvaluatorsChanged();
    FbxObject::TearDown(recursive);
}

FbxAnimStack* FbxAnimEvaluator::CurrentStack()
{
    // A null scene is remembered too, so an evaluator outside any scene answers null without
    // searching again until its links change.
    if (!sceneKnown_)
    {
        scene_ = FbxScene::SceneOf(this);
        sceneKnown_ = true;
    }
    // A current stack that is not of the stack class casts to null, which evaluation treats as no
    // stack.
    return scene_ ? CastToAnimStack(scene_->CurrentAnimStack()) : nullptr;
}

bool FbxAnimEvaluator::OnConnectionEvent(const ConnectionEvent& event)
{
    // Attempts are enough to forget the scene: a link that then fails only costs one more lookup.
    if (event.kind == ConnectionEvent::kLinkAttempted ||
        event.kind == ConnectionEvent::kUnlinkAttempted)
        sceneKnown_ = false;
    return FbxObject::OnConnectionEvent(event);
}

AnimEvalStateCache* FbxAnimEvaluator::LiveCache()
{
    // NodeTearDownCount counts teardowns of nodes everywhere; when it moved, the cache forgets
    // those nodes' records and returns the count it is now up to, so a node built at a freed
    // address never matches an old record.
    if (cache_ && tearDowns_ != NodeTearDownCount())
        tearDowns_ = cache_->ForgetNodesTornDownSince(tearDowns_);
    return cache_;
}

void FbxAnimEvaluator::StepTime(TimeValue time)
{
    LiveCache();
    // The time is written only when it differs, so repeated queries at one time keep their valid
    // records; a new time invalidates every record.
    if (cache_->TimeOf() != time)
        cache_->WriteTime(time);
}

AnimEvalStateCache& FbxAnimEvaluator::CacheAt(TimeValue time)
{
    StepTime(time);
    return *cache_;
}

const NodeEvalRecord& FbxAnimEvaluator::EvaluatedNodeState(FbxNode* node, TimeValue time,
                                                           int pivotSet, bool applyTargets,
                                                           bool force)
{
    if (!node || !cache_)
        return NodeEvalRecord::None();
    StepTime(time);
    NodeEvalRecord* record = cache_->NodeRecordFor(node, pivotSet, applyTargets);
    if (!record)
        return NodeEvalRecord::None();
    // A record being evaluated is answered as it stands: the parent loop closes there.
    if ((record->IsValid() && !force) || record->pending)
        return *record;
    // The ancestors whose records are not valid are evaluated first, top down, so that each
    // node finds its parent's record ready whatever the depth of the tree.
    const int base = chain_.Count();
    // The count taken just above marks where this query's entries in chain_ start:
    // EvaluateNodeState may query another node, which appends after them and removes only its own.
    record->pending = true;
    chain_.Append({node, record});
    // Sampled once: a record whose parentLinks equals this count keeps its cached parent and
    // parent record.
    const uint64_t links = ConnectionEnd::LinkChangeCount();
    for (NodeEvalRecord* below = record;;)
    {
        // The parent record found last time serves while the node keeps its parent, which it
        // surely does while no link changed anywhere.
        FbxNode* parent = below->parentNode;
        NodeEvalRecord* above = below->parentRecord;
        // A parent without a found record is looked up again too, so a parent seen before its
        // record existed gets one.
        if (below->parentLinks != links || (parent && !above))
        {
            // Looked up again even for the same parent address: that may be a node made where
            // a torn-down one was, whose record was forgotten.
            parent = chain_.Last().node->ParentNode();
            // chain_.Last() holds the node whose record is below, so this is that node's current
            // parent.
            above = parent ? cache_->NodeRecordFor(parent, pivotSet, applyTargets) : nullptr;
            below->parentRecord = above;
            below->parentNode = parent;
            below->parentLinks = links;
        }
        // The climb stops at a root, at a valid parent, or at a pending one: a parent loop or an
        // outer query's entry; that record is used as it stands.
        if (!above || above->IsValid() || above->pending)
            break;
        // Marked before appending, so a loop that comes back to this node stops here instead of
        // climbing forever.
        above->pending = true;
        chain_.Append({parent, above});
        below = above;
    }
    // Looked up once for the whole chain rather than per node.
    FbxAnimStack* stack = CurrentStack();
    // From the last entry down: for node C under B under A, with chain [C, B, A] all invalid, A is
    // evaluated first, then B, then C.
    for (int i = chain_.Count() - 1; i >= base; --i)
    {
        // Copied out of chain_ before the call, because nested queries inside it append to chain_.
        const PendingNode pending = chain_[i];
        EvaluateNodeState(*pending.record, pending.node, time, stack, pivotSet, applyTargets);
        pending.record->pending = false;
    }
    // Only this query's entries go; an outer query's entries below base stay for its own loop.
    chain_.RemoveRange(base, chain_.Count() - base);
    return *record;
}

const PropertyEvalRecord& FbxAnimEvaluator::PropertyStateAt(const PropertyRef& property,
                                                            TimeValue time, bool force)
{
    if (!cache_)
        return NoPropertyRecord();
    StepTime(time);
    PropertyEvalRecord* record = cache_->PropertyValueRecordFor(property);
    if (!record)
        return NoPropertyRecord();
    // Properties have no ancestors to order, so a single record is evaluated when invalid or
    // forced.
    if (!record->IsValid() || force)
        EvaluatePropertyState(*record, property, time);
    return *record;
}

double2 FbxAnimEvaluator::StateAsDouble2(const PropertyRef& property, TimeValue time, bool force)
{
    return PropertyStateAt(property, time, force).ValueAsDouble2();
}

double3 FbxAnimEvaluator::StateAsDouble3(const PropertyRef& property, TimeValue time, bool force)
{
    return PropertyStateAt(property, time, force).ValueAsDouble3();
}

double4 FbxAnimEvaluator::StateAsDouble4(const PropertyRef& property, TimeValue time, bool force)
{
    return PropertyStateAt(property, time, force).ValueAsDouble4();
}

AffineMatrix FbxAnimEvaluator::StateAsMatrix(const PropertyRef& property, TimeValue time,
                                             bool force)
{
    return PropertyStateAt(property, time, force).ValueAsMatrix();
}

FbxAnimCurveNode* FbxAnimEvaluator::CachedPropertyCurveNode(const PropertyRef& property,
                                                            const FbxAnimLayer* layer)
{
    // LiveCache rather than cache_, so the lookup never meets a record keyed by a torn-down node's
    // property.
    AnimEvalStateCache* cache = LiveCache();
    return cache ? cache->LayerCurveNodeFor(property, layer) : nullptr;
}

void FbxAnimEvaluator::MarkNodeStale(const FbxNode* node)
{
    NodePropertyWritten();
    if (AnimEvalStateCache* cache = LiveCache())
        cache->InvalidateNode(node);
}

void FbxAnimEvaluator::DropPropertyRecord(const PropertyRef& property)
{
    if (AnimEvalStateCache* cache = LiveCache())
        cache->DropPropertyRecord(property);
}

void FbxAnimEvaluator::MarkAllStale()
{
    if (cache_)
        cache_->Reset();
    FbxObjectManager* manager = OwnerManager();
    FbxObject* fallback = manager ? manager->ExistingDefaultEvaluator() : nullptr;
    // Nodes may evaluate through the manager's default evaluator, so its cache is reset too; it is
    // only looked up here, never created.
    if (fallback && fallback != this)
        if (AnimEvalStateCache* cache = static_cast<FbxAnimEvaluator*>(fallback)->cache_)
            cache->Reset();
}

TimeValue FbxAnimEvaluator::ClampToCurrentStackSpan(TimeValue time)
{
    const FbxAnimStack* stack = CurrentStack();
    if (!stack)
        return TimeValue();
    const TimeSpan span = stack->LocalSpan();
    // With a span of 10 to 50, time 5 gives 10, time 70 gives 50 and time 30 stays 30.
    if (time < span.start)
        return span.start;
    if (time > span.stop)
        return span.stop;
    return time;
}

void FbxAnimEvaluator::LocalTRSFromGlobal(Vec4d& translation, Vec4d& rotation, Vec4d& scaling,
                                          FbxNode* node, const AffineMatrix& global, TimeValue time,
                                          int pivotSet, bool applyTargets, bool force)
{
    if (!node)
        return;
    // The node's own record is evaluated first so its transform data are current; the parent is
    // never forced.
    const NodeEvalRecord& own = NodeStateAt(node, time, pivotSet, applyTargets, force);
    FbxNode* parent = node->ParentNode();
    // A root node's global matrix is its local one; otherwise the parent's inverse global removes
    // the parent.
    const AffineMatrix local =
        parent ? NodeStateAt(parent, time, pivotSet, applyTargets, false).globalMatrix.Inverted() *
                     global
               : global;
    const NodeTransformData& data = own.transformData ? *own.transformData : node->TransformData();
    // The destination pivots are loaded only for the decomposition and the source set is loaded
    // back after it, so the node's transform data end on the source set.
    if (pivotSet == kDestinationPivotSet)
        NodeTransforms::LoadPivotSetIntoTransformData(node, kDestinationPivotSet);
    AffineMatrix pureRotation;
    // Rebuilding a pure XYZ rotation matrix from the local Euler angles keeps scale out of what
    // EulerFromRotationMatrix reads.
    pureRotation.SetRotationEulerXYZ(local.EulerRotation());
    rotation = data.EulerFromRotationMatrix(pureRotation, false);
    scaling = local.Scaling();
    AffineMatrix rotationMatrix;
    // Rotation and scaling matrices are rebuilt from the chosen values, so TranslationFromPivoted
    // can take the pivot offsets out of the local translation consistently with them.
    data.RotationMatrixFromEuler(rotationMatrix, rotation, false);
    AffineMatrix scalingMatrix;
    scalingMatrix.ScaleRows(scaling);
    translation = data.TranslationFromPivoted(local.Translation(), rotationMatrix, scalingMatrix);
    if (pivotSet == kDestinationPivotSet)
        NodeTransforms::LoadPivotSetIntoTransformData(node, kSourcePivotSet);
}

} // namespace kit
