/*
 * Defines the stack's time-span properties and its layer access. Layers are counted and fetched as
 * the root property's sources filtered to the layer class, so other sources are skipped and
 * indices follow link order. Teardown first makes the scene drop this stack as current, and
 * attempted link changes mark the animation graph changed.
 */
#include "animation/FbxAnimStack.h"

#include "animation/AnimEvalStateCache.h"
#include "animation/FbxAnimLayer.h"
#include "objects/ConnectionEvent.h"
#include "objects/ObjectFilter.h"
#include "scene/ClassProperty.h"
#include "scene/FbxScene.h"

namespace kit
{

namespace
{

using D = StandardDataType;
using V = ClassDefault;

const ClassPropertyRow<FbxAnimStack> kStackProperties[] = {
    {&FbxAnimStack::description, {"Description", D::KString, V::Text("")}},
    {&FbxAnimStack::localStart, {"LocalStart", D::Time, V::Time(0)}},
    {&FbxAnimStack::localStop, {"LocalStop", D::Time, V::Time(0)}},
    {&FbxAnimStack::referenceStart, {"ReferenceStart", D::Time, V::Time(0)}},
    {&FbxAnimStack::referenceStop, {"ReferenceStop", D::Time, V::Time(0)}},
};

// A fresh filter each call, matching the layer class and its subclasses.
ObjectFilter Layers()
{
    return ObjectFilter::ForClass(FbxAnimLayer::ClassId);
}

} // namespace

FbxAnimStack* CastToAnimStack(FbxObject* object)
{
    return object && object->ClassOf().IsA(FbxAnimStack::ClassId)
               ? static_cast<FbxAnimStack*>(object)
               : nullptr;
}

void FbxAnimStack::TearDown(bool recursive)
{
    if (FbxScene* scene = FbxScene::SceneOf(this))
        scene->ForgetCurrentAnimStack(this);
    FbxCollection::TearDown(recursive);
}

bool FbxAnimStack::OnConnectionEvent(const ConnectionEvent& event)
{
    if (event.kind == ConnectionEvent::kLinkAttempted ||
        event.kind == ConnectionEvent::kUnlinkAttempted)
        AnimationGraphChanged();
    return FbxCollection::OnConnectionEvent(event);
}

void FbxAnimStack::BuildClassProperties(bool firstObject)
{
    FbxCollection::BuildClassProperties(firstObject);
    BuildClassPropertyTable(*this, kStackProperties, firstObject);
}

TimeSpan FbxAnimStack::LocalSpan() const
{
    return TimeSpan(localStart.ValueAsTime(), localStop.ValueAsTime());
}

void FbxAnimStack::SetLocalSpan(const TimeSpan& span)
{
    localStart.AssignAsTime(span.start);
    localStop.AssignAsTime(span.stop);
}

TimeSpan FbxAnimStack::ReferenceSpan() const
{
    return TimeSpan(referenceStart.ValueAsTime(), referenceStop.ValueAsTime());
}

void FbxAnimStack::SetReferenceSpan(const TimeSpan& span)
{
    referenceStart.AssignAsTime(span.start);
    referenceStop.AssignAsTime(span.stop);
}

void FbxAnimStack::ResetFromTakeRecord(const TakeRecord* record)
{
    // Description and spans are cleared first, so without a record they stay empty and 0; with one
    // they are overwritten, for example a local span of 0 to 100 taken from the record.
    description.AssignAsString(record ? record->comments : KitString());
    SetLocalSpan(TimeSpan());
    SetReferenceSpan(TimeSpan());
    if (!record)
        return;
    SetLocalSpan(record->localSpan);
    SetReferenceSpan(record->referenceSpan);
}

int FbxAnimStack::LayerCount() const
{
    // Sources of other classes are not counted, so LayerAt's indices run over layers only.
    return RootProperty().SourceObjectCountOf(Layers());
}

FbxAnimLayer* FbxAnimStack::LayerAt(int index) const
{
    return static_cast<FbxAnimLayer*>(RootProperty().SourceObjectOfAt(Layers(), index));
}

} // namespace kit
