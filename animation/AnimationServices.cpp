/*
 * Wires the animation layer into the layers below through function hooks. Start initialises the
 * key-curve globals, then installs the take-record applier, the curve conversions, the scene's
 * evaluator hooks, the tear-down listener and the pose's global-matrix query. Stop removes the
 * tear-down listener, the matrix query and the conversions, then releases the key-curve globals.
 */
#include "animation/AnimationServices.h"

#include "animation/AnimEvalStateCache.h"
#include "animation/AnimKeyCurve.h"
#include "animation/FbxAnimEvaluator.h"
#include "animation/FbxAnimStack.h"
#include "animation/NodeTransforms.h"
#include "animation/SceneCurveConversion.h"
#include "objects/FbxDocument.h"
#include "scene/FbxPose.h"
#include "scene/FbxScene.h"

namespace kit
{

namespace
{
void MarkNodeStale(FbxObject* evaluator, FbxNode* node)
{
    if (evaluator)
        static_cast<FbxAnimEvaluator*>(evaluator)->MarkNodeStale(node);
    else
        NodePropertyWritten();
}

void MarkAllStale(FbxObject* evaluator)
{
    static_cast<FbxAnimEvaluator*>(evaluator)->MarkAllStale();
}

// Any evaluator may hold the node, not only the one answering for it now.
void ForgetNode(FbxNode* node)
{
    NodeTornDown(node);
}

// A pose's bind check asks for a node's global matrix in its static state.
bool StaticGlobalMatrix(FbxNode* node, Matrix4d& global)
{
    // A node without an evaluator has no static matrix, so the pose's check gets false.
    if (!NodeTransforms::EvaluatorFor(node))
        return false;
    global = Matrix4d(NodeTransforms::GlobalTransformAt(node, TimeValue::Infinite()));
    return true;
}

void ApplyTakeRecord(FbxObject* stack, const TakeRecord* record)
{
    // Objects that are not animation stacks ignore the record.
    if (FbxAnimStack* animStack = CastToAnimStack(stack))
        animStack->ResetFromTakeRecord(record);
}
} // namespace

namespace AnimationServices
{

void Start()
{
    AnimKeyCurve::InitGlobals();
    FbxDocument::InstallTakeRecordApplier(&ApplyTakeRecord);
    SceneCurveConversion::Install();
    FbxScene::InstallEvaluatorHooks({&MarkNodeStale, &MarkAllStale, &ForgetNode});
    FbxObject::InstallTearDownListener(&PropertyOwnerTornDown);
    FbxPose::InstallGlobalMatrixQuery(&StaticGlobalMatrix);
}

// The take-record applier and the scene's evaluator hooks stay installed; the key-curve globals,
// set up first in Start, are released last.
void Stop()
{
    FbxObject::InstallTearDownListener(nullptr);
    FbxPose::InstallGlobalMatrixQuery(nullptr);
    SceneCurveConversion::Remove();
    AnimKeyCurve::ReleaseGlobals();
}

} // namespace AnimationServices

} // namespace kit
