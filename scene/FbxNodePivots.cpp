// The pivot-set accessors of a node: pivot set 0 is mirrored into the transform record, so
// that evaluation reads ready-made values; set 1 stands alone.
#include "scene/FbxNode.h"

namespace kit
{

namespace
{

// Compares only x, y and z, so two vectors that differ only in w count as the same.
bool SameXYZ(const Vec4d& a, const Vec4d& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// The result always has w set to 0, whatever the properties hold.
Vec4d ReadTriple(const PropertyRef& x, const PropertyRef& y, const PropertyRef& z)
{
    return {x.ValueAsDouble(), y.ValueAsDouble(), z.ValueAsDouble(), 0.0};
}

// Writes the three properties in x, y, z order and ignores what each assignment returns.
void WriteTriple(const PropertyRef& x, const PropertyRef& y, const PropertyRef& z, double vx,
                 double vy, double vz)
{
    x.AssignAsDouble(vx);
    y.AssignAsDouble(vy);
    z.AssignAsDouble(vz);
}

} // namespace

// Allocates the set's record on its first store and keeps it in pivotSets_ through the reference.
// A new record takes the pivot state already kept in pivotStates_, so a state written before the
// record existed is not lost. On a failed allocation it returns null, and callers then skip the
// store.
NodePivotSet* FbxNode::OwnPivotSet(PivotSetId set)
{
    NodePivotSet*& record = pivotSets_[set];
    if (!record)
    {
        record = KitNew<NodePivotSet>();
        if (record)
            record->pivotState = pivotStates_[set];
    }
    return record;
}

// While the set still holds only defaults, a value equal to the default in x, y and z is dropped,
// and no record is allocated for it. Any other value clears the flag and is stored, so every later
// write is kept even when it matches the default. The w component plays no part in the test.
void FbxNode::StoreVector(PivotSetId set, Vec4d NodePivotSet::*slot, const Vec4d& v,
                          const Vec4d& defaultValue)
{
    if (pivotSetsDefault_[set] && SameXYZ(v, defaultValue))
        return;
    pivotSetsDefault_[set] = false;
    if (NodePivotSet* record = OwnPivotSet(set))
        record->*slot = v;
}

// For the source set, the transform record is updated even when StoreVector dropped the value as a
// default. That keeps the mirror equal to the last written vector.
void FbxNode::StoreMirrored(PivotSetId set, Vec4d NodePivotSet::*slot, const Vec4d& v,
                            void (NodeTransformData::*mirror)(const Vec4d&))
{
    StoreVector(set, slot, v, Vec4d::UnitW);
    if (set == kSourcePivotSet)
        (transformData_.*mirror)(v);
}

// Same rule as StoreVector, with 0 as the default. For example, writing 0 to a fresh set allocates
// nothing, while writing 2 allocates the record and stores 2.
void FbxNode::StoreInteger(PivotSetId set, int32_t NodePivotSet::*slot, int32_t value)
{
    if (pivotSetsDefault_[set] && value == 0)
        return;
    pivotSetsDefault_[set] = false;
    if (NodePivotSet* record = OwnPivotSet(set))
        record->*slot = value;
}

// Existing records are reset, not freed, so OwnPivotSet reuses them on the next store. The state 1
// given here matches the value WritePivotStateOf ignores.
void FbxNode::ResetPivotSets()
{
    for (PivotSetId set : {kSourcePivotSet, kDestinationPivotSet})
    {
        pivotSetsDefault_[set] = true;
        pivotStates_[set] = 1;
        if (pivotSets_[set])
            pivotSets_[set]->Reset();
    }
}

// --- Inherit type, pivot state, order, limits ---

bool FbxNode::WriteInheritType(int32_t type)
{
    // The transform record takes the type even when the property assignment fails. The return
    // value reports only the assignment.
    const bool written = inheritType.AssignAsInteger(type);
    transformData_.WriteInheritType(type);
    return written;
}

int32_t FbxNode::InheritTypeOf() const
{
    return inheritType.ValueAsInteger();
}

// Writing 1 is ignored, so it never replaces a state set earlier. Other states neither allocate a
// record nor clear the default flag. A record made later picks the state up in OwnPivotSet.
void FbxNode::WritePivotStateOf(PivotSetId set, int32_t state)
{
    if (state == 1)
        return;
    pivotStates_[set] = state;
    if (pivotSets_[set])
        pivotSets_[set]->pivotState = state;
}

// An order of 0 on a fresh set counts as the default and stores nothing. The source set still
// forwards the order to the transform record.
void FbxNode::WriteRotationOrderOf(PivotSetId set, int32_t order)
{
    StoreInteger(set, &NodePivotSet::rotationOrder, order);
    if (set == kSourcePivotSet)
        transformData_.WriteRotationOrder(order);
}

void FbxNode::WriteRotationSpaceForLimitOnlyOf(PivotSetId set, bool on)
{
    // Unlike the other writers, this one has no default test: even false clears the flag and
    // allocates the record.
    pivotSetsDefault_[set] = false;
    if (NodePivotSet* record = OwnPivotSet(set))
        record->rotationSpaceForLimitOnly = on;
    if (set == kSourcePivotSet)
        transformData_.WriteRotationSpaceForLimitOnly(on);
}

bool FbxNode::WriteRotationActive(bool active)
{
    // The limits in the transform record are updated before the property, and whatever the
    // assignment returns.
    transformData_.RotationLimits().WriteActive(active);
    return WriteRotationActiveProperty(active);
}

bool FbxNode::WriteRotationActiveProperty(bool active)
{
    return rotationActive.AssignAsBool(active);
}

bool FbxNode::RotationActiveOf() const
{
    return rotationActive.ValueAsBool();
}

void FbxNode::WriteQuaternionInterpolationOf(PivotSetId set, int32_t mode)
{
    // The property is written for the source set even when StoreInteger then drops 0 as a default.
    if (set == kSourcePivotSet)
        quaternionInterpolate.AssignAsInteger(mode);
    StoreInteger(set, &NodePivotSet::quaternionInterpolation, mode);
}

// --- Vectors ---

void FbxNode::WriteRotationOffset(PivotSetId set, const Vec4d& v)
{
    StoreMirrored(set, &NodePivotSet::rotationOffset, v, &NodeTransformData::WriteRotationOffset);
}

void FbxNode::WriteRotationPivot(PivotSetId set, const Vec4d& v)
{
    StoreMirrored(set, &NodePivotSet::rotationPivot, v, &NodeTransformData::WriteRotationPivot);
}

void FbxNode::WritePreRotation(PivotSetId set, const Vec4d& euler)
{
    StoreMirrored(set, &NodePivotSet::preRotation, euler, &NodeTransformData::WritePreRotation);
}

void FbxNode::WritePostRotation(PivotSetId set, const Vec4d& euler)
{
    StoreMirrored(set, &NodePivotSet::postRotation, euler, &NodeTransformData::WritePostRotation);
}

void FbxNode::WriteScalingOffset(PivotSetId set, const Vec4d& v)
{
    StoreMirrored(set, &NodePivotSet::scalingOffset, v, &NodeTransformData::WriteScalingOffset);
}

void FbxNode::WriteScalingPivot(PivotSetId set, const Vec4d& v)
{
    StoreMirrored(set, &NodePivotSet::scalingPivot, v, &NodeTransformData::WriteScalingPivot);
}

void FbxNode::WriteGeometricTranslation(PivotSetId set, const Vec4d& v)
{
    // The geometric vectors are kept only in the pivot sets, for either set, and are never
    // mirrored into the transform record.
    StoreVector(set, &NodePivotSet::geometricTranslation, v, Vec4d::UnitW);
}

void FbxNode::WriteGeometricRotation(PivotSetId set, const Vec4d& euler)
{
    StoreVector(set, &NodePivotSet::geometricRotation, euler, Vec4d::UnitW);
}

void FbxNode::WriteGeometricScaling(PivotSetId set, const Vec4d& v)
{
    // Scaling uses Vec4d::Ones as its default, unlike the other vectors.
    StoreVector(set, &NodePivotSet::geometricScaling, v, Vec4d::Ones);
}

// --- Joint settings ---

void FbxNode::WriteRotationStiffness(double x, double y, double z)
{
    // Joint settings do not depend on a pivot set; they go straight to their three properties.
    WriteTriple(rotationStiffnessX, rotationStiffnessY, rotationStiffnessZ, x, y, z);
}

void FbxNode::WriteMinDampRange(double x, double y, double z)
{
    WriteTriple(minDampRangeX, minDampRangeY, minDampRangeZ, x, y, z);
}

void FbxNode::WriteMaxDampRange(double x, double y, double z)
{
    WriteTriple(maxDampRangeX, maxDampRangeY, maxDampRangeZ, x, y, z);
}

void FbxNode::WriteMinDampStrength(double x, double y, double z)
{
    WriteTriple(minDampStrengthX, minDampStrengthY, minDampStrengthZ, x, y, z);
}

void FbxNode::WriteMaxDampStrength(double x, double y, double z)
{
    WriteTriple(maxDampStrengthX, maxDampStrengthY, maxDampStrengthZ, x, y, z);
}

void FbxNode::WritePreferedAngle(double x, double y, double z)
{
    WriteTriple(preferedAngleX, preferedAngleY, preferedAngleZ, x, y, z);
}

Vec4d FbxNode::RotationStiffnessOf() const
{
    // The readers return w as 0.
    return ReadTriple(rotationStiffnessX, rotationStiffnessY, rotationStiffnessZ);
}

Vec4d FbxNode::MinDampRangeOf() const
{
    return ReadTriple(minDampRangeX, minDampRangeY, minDampRangeZ);
}

Vec4d FbxNode::MaxDampRangeOf() const
{
    return ReadTriple(maxDampRangeX, maxDampRangeY, maxDampRangeZ);
}

Vec4d FbxNode::MinDampStrengthOf() const
{
    return ReadTriple(minDampStrengthX, minDampStrengthY, minDampStrengthZ);
}

Vec4d FbxNode::MaxDampStrengthOf() const
{
    return ReadTriple(maxDampStrengthX, maxDampStrengthY, maxDampStrengthZ);
}

Vec4d FbxNode::PreferedAngleOf() const
{
    return ReadTriple(preferedAngleX, preferedAngleY, preferedAngleZ);
}

} // namespace kit
