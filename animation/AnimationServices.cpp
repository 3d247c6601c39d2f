#include "animation/AnimationServices.h"

#include "animation/AnimKeyCurve.h"
#include "animation/FbxAnimEvaluator.h"
#include "animation/FbxAnimStack.h"
#include "animation/SceneCurveConversion.h"
#include "objects/FbxDocument.h"
#include "scene/FbxScene.h"

namespace kit
{

namespace
{
void MarkNodeStale(FbxObject* evaluator, FbxNode* node)
{
    static_cast<FbxAnimEvaluator*>(evaluator)->MarkNodeStale(node);
}

void MarkAllStale(FbxObject* evaluator)
{
    static_cast<FbxAnimEvaluator*>(evaluator)->MarkAllStale();
}

void ApplyTakeRecord(FbxObject* stack, const TakeRecord* record)
{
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
    FbxScene::InstallEvaluatorHooks({&MarkNodeStale, &MarkAllStale});
}

void Stop()
{
    SceneCurveConversion::Remove();
    AnimKeyCurve::ReleaseGlobals();
}

} // namespace AnimationServices

} // namespace kit
