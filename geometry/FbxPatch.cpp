/*
 * Keeps a patch surface's per-direction grid settings beside the control points that the base
 * geometry holds. StoreDimensions checks the grid before it resizes the points. Reset brings every
 * field back to its construction value for InitProperties, TearDown and CopyFrom. WriteContent and
 * ReadContent move the fields in one fixed order ahead of the base content, so the two must change
 * together.
 */
#include "geometry/FbxPatch.h"

#include "geometry/LayerStreamIO.h"

namespace kit
{

FbxPatch* FbxPatch::AsPatch(FbxObject* object)
{
    return object && object->RuntimeClassIsA(ClassId) ? static_cast<FbxPatch*>(object) : nullptr;
}

void FbxPatch::InitProperties(FbxObject* source)
{
    ParentClass::InitProperties(source);
    Reset();
}

void FbxPatch::TearDown(bool recursive)
{
    Reset();
    ParentClass::TearDown(recursive);
}

void FbxPatch::Reset()
{
    uType_ = vType_ = kLinear;
    uCount_ = vCount_ = uStep_ = vStep_ = 0;
    uClosed_ = vClosed_ = false;
    uCappedBottom_ = uCappedTop_ = vCappedBottom_ = vCappedTop_ = false;
    surfaceDisplay_ = kDefaultSurfaceDisplay;
}

bool FbxPatch::StoreDimensions(int32_t uCount, int32_t uType, int32_t vCount, int32_t vType,
                               size_t limit)
{
    // A patch has no knots: order 1 keeps the check to the grid.
    if (!SurfaceDimensionsFit(uCount, 1, uType, vCount, 1, vType, limit) ||
        !ResetControlPoints(uCount * vCount))
        return false;
    // The fields change only after both the check and the resize succeed; for uCount 4 and vCount
    // 3 the control points were just reset to 12.
    uCount_ = uCount;
    uType_ = uType;
    vCount_ = vCount;
    vType_ = vType;
    return true;
}

void FbxPatch::StoreSteps(int32_t uStep, int32_t vStep)
{
    uStep_ = uStep;
    vStep_ = vStep;
}

void FbxPatch::StoreClosedFlags(bool uClosed, bool vClosed)
{
    uClosed_ = uClosed;
    vClosed_ = vClosed;
}

void FbxPatch::StoreUCapFlags(bool bottom, bool top)
{
    uCappedBottom_ = bottom;
    uCappedTop_ = top;
}

void FbxPatch::StoreVCapFlags(bool bottom, bool top)
{
    vCappedBottom_ = bottom;
    vCappedTop_ = top;
}

FbxObject* FbxPatch::CopyFrom(const FbxObject& other)
{
    // Copying itself or an object of another class leaves this patch exactly as it is.
    if (&other == this || !IsSameClass(&other))
        return this;
    const auto& patch = static_cast<const FbxPatch&>(other);
    // Reset first, so no field of this patch outlives the copy; the base content comes from the
    // parent's CopyFrom, whose result is returned.
    Reset();
    uType_ = patch.uType_;
    vType_ = patch.vType_;
    uCount_ = patch.uCount_;
    vCount_ = patch.vCount_;
    uStep_ = patch.uStep_;
    vStep_ = patch.vStep_;
    uClosed_ = patch.uClosed_;
    vClosed_ = patch.vClosed_;
    uCappedBottom_ = patch.uCappedBottom_;
    uCappedTop_ = patch.uCappedTop_;
    vCappedBottom_ = patch.vCappedBottom_;
    vCappedTop_ = patch.vCappedTop_;
    surfaceDisplay_ = patch.surfaceDisplay_;
    return ParentClass::CopyFrom(other);
}

bool FbxPatch::WriteContent(CallerStream& stream)
{
    const bool flags[] = {uClosed_,    vClosed_,       uCappedBottom_,
                          uCappedTop_, vCappedBottom_, vCappedTop_};
    // Stream order: uType, vType, uCount, vCount, uStep, vStep, then the closed and cap flags as
    // one byte each (1 or 0), then the display mode and the base content; ReadContent reads them
    // back in the same order.
    for (int32_t value : {uType_, vType_, uCount_, vCount_, uStep_, vStep_})
        if (!WriteStreamInt(stream, value))
            return false;
    for (bool flag : flags)
    {
        const uint8_t byte = flag ? 1 : 0;
        if (!WriteStreamBytes(stream, &byte, 1))
            return false;
    }
    return WriteStreamInt(stream, surfaceDisplay_) && ParentClass::WriteContent(stream);
}

bool FbxPatch::ReadContent(CallerStream& stream)
{
    int32_t* const values[] = {&uType_, &vType_, &uCount_, &vCount_, &uStep_, &vStep_};
    bool* const flags[] = {&uClosed_,    &vClosed_,       &uCappedBottom_,
                           &uCappedTop_, &vCappedBottom_, &vCappedTop_};
    for (int32_t* value : values)
        if (!ReadStreamInt(stream, *value))
            return false;
    // Each flag is one byte, and any nonzero byte reads as true.
    for (bool* flag : flags)
    {
        uint8_t byte;
        if (!ReadStreamBytes(stream, &byte, 1))
            return false;
        *flag = byte != 0;
    }
    // The points come with the base content, which grows them only as their bytes arrive; the
    // counts from the stream claim no memory here.
    return ReadStreamInt(stream, surfaceDisplay_) && ParentClass::ReadContent(stream);
}

} // namespace kit
