#include "animation/AnimationServices.h"

#include "animation/AnimKeyCurve.h"
#include "animation/FbxAnimStack.h"
#include "animation/SceneCurveConversion.h"
#include "objects/FbxDocument.h"

namespace kit
{

namespace
{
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
}

void Stop()
{
    SceneCurveConversion::Remove();
    AnimKeyCurve::ReleaseGlobals();
}

} // namespace AnimationServices

} // namespace kit
