// Turns a node's transform properties, with the animation the current stack of its scene holds
// for them, into the node's local translation, rotation and scaling and its local and global
// matrices at a time, and evaluates any animatable property at a time. The infinite time means
// the static property values. Results are cached for the one time last asked for (see
// AnimEvalStateCache); a query at another time first marks every record invalid. References
// returned stay valid until the cache moves to another time or is reset: callers copy them.
//
// Pivot set 0 is the node's source set, 1 its destination set; apply targets turns the look-at
// and up-vector targets on; force recomputes a record that is still valid. Parents are
// evaluated before their children, top down and without recursion, so any depth evaluates; a
// parent link loop stops where it closes. FbxAnimEvalClassic is the one implementation.
// An evaluator is used by one thread at a time.
#pragma once

#include "animation/AnimEvalStateCache.h"
#include "foundation/KitArray.h"
#include "objects/ObjectClass.h"

namespace kit
{

class FbxAnimCurveNode;
class FbxAnimLayer;
class FbxAnimStack;
class FbxNode;
class FbxScene;

class FbxAnimEvaluator : public ObjectClass<FbxAnimEvaluator, FbxObject>
{
public:
    // The record of the node for these parameters, evaluated when not valid (or forced);
    // NodeTransforms asks it for the node's evaluator, the usual way in.
    const NodeEvalRecord& NodeStateAt(FbxNode* node, TimeValue time, int pivotSet,
                                      bool applyTargets, bool force)
    {
        // Most queries while sampling find a valid record at the cache's time: answered inline.
        if (node && cache_ && !force && tearDowns_ == NodeTearDownCount() &&
            cache_->TimeOf() == time)
            if (const NodeEvalRecord* record = cache_->NodeRecordFor(node, pivotSet, applyTargets);
                record && record->IsValid())
                return *record;
        return EvaluatedNodeState(node, time, pivotSet, applyTargets, force);
    }

    // The property's evaluated state; its value is not valid for a property whose base type
    // has no 1, 2, 3, 4 or 16 components.
    const PropertyEvalRecord& PropertyStateAt(const PropertyRef& property, TimeValue time,
                                              bool force);
    // Null for a property that does not exist.
    ValueBox* PropertyValueAt(const PropertyRef& property, TimeValue time, bool force)
    {
        return PropertyStateAt(property, time, force).Value();
    }
    // The evaluated value as two, three or four doubles or a matrix (zeros when there is none).
    double2 StateAsDouble2(const PropertyRef& property, TimeValue time, bool force);
    double3 StateAsDouble3(const PropertyRef& property, TimeValue time, bool force);
    double4 StateAsDouble4(const PropertyRef& property, TimeValue time, bool force);
    AffineMatrix StateAsMatrix(const PropertyRef& property, TimeValue time, bool force);

    // The curve node of the property that the layer holds (never made here); null when none.
    FbxAnimCurveNode* CachedPropertyCurveNode(const PropertyRef& property,
                                              const FbxAnimLayer* layer);
    void MarkNodeStale(const FbxNode* node);
    void DropPropertyRecord(const PropertyRef& property);
    // Resets this cache, and the manager's default evaluator's when that is another one.
    void MarkAllStale();
    // The time within "LocalStart" .. "LocalStop" of the current stack; 0 without a scene or
    // a current stack.
    TimeValue ClampToCurrentStackSpan(TimeValue time);
    // The local values that would give the node the wanted global matrix at the time.
    void LocalTRSFromGlobal(Vec4d& translation, Vec4d& rotation, Vec4d& scaling, FbxNode* node,
                            const AffineMatrix& global, TimeValue time, int pivotSet,
                            bool applyTargets, bool force);
    // The cache, moved to the time.
    AnimEvalStateCache& CacheAt(TimeValue time);

    // The stack evaluation blends: the current stack of the evaluator's scene; null without.
    FbxAnimStack* CurrentStack();

    // --- Object slots ---
    void InitProperties(FbxObject* source) override;
    void TearDown(bool recursive) override;
    // A link made or removed may put the evaluator in another scene.
    bool OnConnectionEvent(const ConnectionEvent& event) override;

    // Only for allocators.
    FbxAnimEvaluator(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}

protected:
    // Fill the record (parents are valid by then) and make it valid; stack: CurrentStack().
    virtual void EvaluateNodeState(NodeEvalRecord& record, FbxNode* node, TimeValue time,
                                   FbxAnimStack* stack, int pivotSet, bool applyTargets) = 0;
    virtual void EvaluatePropertyState(PropertyEvalRecord& record, const PropertyRef& property,
                                       TimeValue time) = 0;

    AnimEvalStateCache* Cache() const { return cache_; }

private:
    // NodeStateAt after its inline answer: evaluates the record and the ancestors' when needed.
    const NodeEvalRecord& EvaluatedNodeState(FbxNode* node, TimeValue time, int pivotSet,
                                             bool applyTargets, bool force);
    // The cache, rid first of the records of nodes torn down anywhere since it was last used:
    // records are keyed by node and property addresses and hold pointers into them.
    AnimEvalStateCache* LiveCache();
    // Moves the cache to the time.
    void StepTime(TimeValue time);

    AnimEvalStateCache* cache_ = nullptr;
    // NodeTearDownCount the cache is up to.
    uint64_t tearDowns_ = 0;
    // The scene the evaluator lies in, looked up once per change of its links.
    FbxScene* scene_ = nullptr;
    bool sceneKnown_ = false;
    // The chain of ancestors evaluated before a node, kept to spare allocations.
    struct PendingNode
    {
        FbxNode* node;
        NodeEvalRecord* record;
    };
    KitArray<PendingNode> chain_;
};

// The evaluator's hook only forgets which scene it found.
template <>
struct ConnectionHookQuietInBulkTeardown<bool (FbxAnimEvaluator::*)(const ConnectionEvent&)>
{
    static constexpr bool value = true;
};

} // namespace kit
