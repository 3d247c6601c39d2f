// One take: a named animation with its time spans. Its layers are its FbxAnimLayer sources, in
// link order; the first is the base layer. The scene's current stack is the one evaluation uses.
#pragma once

#include "foundation/KitStatus.h"
#include "foundation/TakeRecord.h"
#include "foundation/TimeSpan.h"
#include "objects/FbxCollection.h"

namespace kit
{

class FbxAnimEvaluator;
class FbxAnimLayer;

class FbxAnimStack : public ObjectClass<FbxAnimStack, FbxCollection>
{
public:
    // ("LocalStart", "LocalStop") and ("ReferenceStart", "ReferenceStop").
    TimeSpan LocalSpan() const;
    void SetLocalSpan(const TimeSpan& span);
    TimeSpan ReferenceSpan() const;
    void SetReferenceSpan(const TimeSpan& span);
    // "Description" takes the record's comments and the spans its spans; without a record the
    // description is empty and the spans 0.
    void ResetFromTakeRecord(const TakeRecord* record);

    int LayerCount() const;
    // Null outside 0 .. count - 1.
    FbxAnimLayer* LayerAt(int index) const;

    // Merges every layer into the base layer: each property animated on a layer other than the
    // base alone is sampled by the evaluator at start, start + period, ... below stop + period,
    // the samples become the keys of a new base curve node, and the old curve nodes and the
    // other layers go. False (nothing changed) for a stack with one layer, no evaluator or no
    // scene, a period below one tick, or more samples than resampling allows; also when the
    // samples of all sampled components together would pass 2^26 values (status says so).
    bool BakeLayers(FbxAnimEvaluator* evaluator, TimeValue start, TimeValue stop,
                    TimeValue period, KitStatus* status = nullptr);

    // Links change what evaluation finds.
    bool OnConnectionEvent(const ConnectionEvent& event) override;

    // --- Class properties, in creation order ---
    PropertyRef description;
    PropertyRef localStart;
    PropertyRef localStop;
    PropertyRef referenceStart;
    PropertyRef referenceStop;

    // Only for allocators.
    FbxAnimStack(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}

protected:
    void BuildClassProperties(bool firstObject) override;
    // A stack that is its scene's current stack is not current any more.
    void TearDown(bool recursive) override;
};

// The object as a stack when its class is-a FbxAnimStack, else null (also for null).
FbxAnimStack* CastToAnimStack(FbxObject* object);

// The stack's hook only marks the animation graph changed.
template <> struct ConnectionHookQuietInBulkTeardown<bool (FbxAnimStack::*)(const ConnectionEvent&)>
{
    static constexpr bool value = true;
};

} // namespace kit
