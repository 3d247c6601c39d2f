// A patch surface: a grid of U count x V count control points with a basis type, a step and a
// closed flag per direction and cap flags at both ends of each. The geometry processor
// tessellates it into a mesh. Dimensions from a file are checked before anything is allocated.
#pragma once

#include "geometry/FbxGeometry.h"
#include "geometry/NurbsDirection.h"

namespace kit
{

class FbxPatch : public ObjectClass<FbxPatch, FbxGeometry>
{
public:
    enum BasisType : int32_t
    {
        kBezier = 0,
        kBezierQuadric = 1,
        kCardinal = 2,
        kBSpline = 3,
        kLinear = 4, // any other basis; the type after construction
    };

    // Only for allocators.
    FbxPatch(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}

    // The object itself when it is a patch, else null.
    static FbxPatch* AsPatch(FbxObject* object);

    NodeAttributeKind AttributeKind() const override { return kPatchAttribute; }

    // Stores the four values and resets the control points to uCount x vCount. False, with
    // nothing changed, for a count below 1 or a grid above the limit (a
    // reader passes the number of values the file holds for them).
    bool StoreDimensions(int32_t uCount, int32_t uType, int32_t vCount, int32_t vType,
                         size_t limit = kMaxSurfaceValues);
    void StoreSteps(int32_t uStep, int32_t vStep);
    void StoreClosedFlags(bool uClosed, bool vClosed);
    void StoreUCapFlags(bool bottom, bool top);
    void StoreVCapFlags(bool bottom, bool top);
    void StoreSurfaceDisplay(int32_t mode) { surfaceDisplay_ = mode; }

    int32_t UType() const { return uType_; }
    int32_t VType() const { return vType_; }
    int32_t UCount() const { return uCount_; }
    int32_t VCount() const { return vCount_; }
    int32_t UStep() const { return uStep_; }
    int32_t VStep() const { return vStep_; }
    bool UClosed() const { return uClosed_; }
    bool VClosed() const { return vClosed_; }
    bool UCappedBottom() const { return uCappedBottom_; }
    bool UCappedTop() const { return uCappedTop_; }
    bool VCappedBottom() const { return vCappedBottom_; }
    bool VCappedTop() const { return vCappedTop_; }
    int32_t SurfaceDisplay() const { return surfaceDisplay_; }

    FbxObject* CopyFrom(const FbxObject& other) override;
    // The patch fields (six int32, six flag bytes, the display mode), then the base content.
    bool WriteContent(CallerStream& stream) override;
    bool ReadContent(CallerStream& stream) override;
    void InitProperties(FbxObject* source) override;
    void TearDown(bool recursive) override;

private:
    void Reset();

    int32_t uType_ = kLinear;
    int32_t vType_ = kLinear;
    int32_t uCount_ = 0;
    int32_t vCount_ = 0;
    int32_t uStep_ = 0;
    int32_t vStep_ = 0;
    bool uClosed_ = false;
    bool vClosed_ = false;
    bool uCappedBottom_ = false;
    bool uCappedTop_ = false;
    bool vCappedBottom_ = false;
    bool vCappedTop_ = false;
    int32_t surfaceDisplay_ = kDefaultSurfaceDisplay;
};

} // namespace kit
