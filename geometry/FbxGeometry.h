// The deformable geometry between FbxGeometryBase (control points and layers) and the concrete
// geometries (mesh, NURBS, NURBS surface, patch). It adds the deformers linked to it (skins and
// blend shapes, its FbxDeformer sources in connection order), the queries over blend-shape
// channels and their target shapes, an optional pivot matrix that can be baked into the control
// points, and copying and cloning together with the deformers.
//
// Addressing of channels: bs counts the blend-shape deformers only (DeformerOfTypeAt with
// kBlendShapeDeformer), ch the channels within one. A global target index counts the targets
// over every channel of every blend shape, in that order. Look-ups given a status reset it on
// success and set code 4 ("Index out of range"), 3 or 1 as each says.
#pragma once

#include "foundation/AffineMatrix.h"
#include "foundation/KitArray.h"
#include "foundation/KitStatus.h"
#include "geometry/FbxGeometryBase.h"

#include <cstdint>

namespace kit
{

class FbxBlendShapeChannel;
class FbxDeformer;
class FbxGeometryWeightedMap;
class FbxShape;

class FbxGeometry : public ObjectClass<FbxGeometry, FbxGeometryBase>
{
public:
    // Only for allocators.
    FbxGeometry(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}

    // --- Deformers (type 0 means any type) ---
    // The new deformer's index, or -1 for null or a refused link.
    int32_t AttachDeformer(FbxDeformer* deformer);
    FbxDeformer* DetachDeformerAt(int32_t index, KitStatus* status = nullptr);
    int32_t DeformerCount() const;
    FbxDeformer* DeformerAt(int32_t index, KitStatus* status = nullptr) const;
    int32_t DeformerCountOfType(int32_t type) const;
    // The index-th deformer of the type; none: code 1 "Cannot retrieve deformer".
    FbxDeformer* DeformerOfTypeAt(int32_t index, int32_t type, KitStatus* status = nullptr) const;
    // Unlinks every blend shape (they live on).
    void DetachAllBlendShapes();

    // --- Weighted maps ---
    // The first map linked as a source of the geometry, or null.
    FbxGeometryWeightedMap* WeightedMapSource() const;
    // The maps the geometry is a source of.
    int32_t WeightedMapDestinationCount() const;
    FbxGeometryWeightedMap* WeightedMapDestinationAt(int32_t index) const;

    // --- Blend-shape channels and their targets ---
    // A null shape: code 3. Else the channel's AttachTarget with the full weight (percent).
    bool AddShapeToChannel(int32_t bs, int32_t ch, FbxShape* shape, double fullWeight,
                           KitStatus* status = nullptr);
    int32_t TargetShapeTotal() const;
    // -1 (code 4) when the channel does not exist.
    int32_t TargetShapeCount(int32_t bs, int32_t ch, KitStatus* status = nullptr) const;
    FbxShape* TargetShapeAt(int32_t bs, int32_t ch, int32_t index,
                            KitStatus* status = nullptr) const;
    // The target at a global index, or null. Walks the targets: callers that visit many
    // take them all at once with AppendTargetShapes.
    FbxShape* TargetShapeAtGlobalIndex(int32_t index) const;
    // Every target, in global order (the position in the array after those already there is
    // the global index); false when memory runs out.
    bool AppendTargetShapes(KitArray<FbxShape*>& shapes) const;
    // The channel, or null when either index is out of range.
    FbxBlendShapeChannel* ChannelOf(int32_t bs, int32_t ch) const;
    // "DeformPercent" of the channel; nothing (0) without the channel.
    void SetChannelDeformPercent(int32_t bs, int32_t ch, double percent);
    double ChannelDeformPercent(int32_t bs, int32_t ch) const;
    static void StoreDeformPercent(FbxBlendShapeChannel* channel, double percent);
    static double ReadDeformPercent(const FbxBlendShapeChannel* channel);

    // --- Pivot (none stored means identity) ---
    void PivotMatrix(AffineMatrix& matrix) const;
    void SetPivotMatrix(const AffineMatrix& matrix);
    bool HasPivot() const { return pivot_ != nullptr; }
    // Transforms the control points, the same-sized target shapes and (by the pivot's
    // rotation only) layer 0's direct normals by the pivot, which stays stored.
    void BakePivot();

    // --- Copying ---
    // Replaces the deformers by independent clones of the other's.
    void CopyDeformersFrom(const FbxGeometry& other);
    void CopyPivotFrom(const FbxGeometry& other);
    // Control points, layers, pivot, then (outside a clone) the deformers.
    FbxObject* CopyFrom(const FbxObject& other) override;
    // Kind 0 clones the deformers once, into the same container and clone set.
    FbxObject* MakeClone(int kind, FbxObject* container, CloneSet* cloneSet) override;
    void InitProperties(FbxObject* source) override;
    void TearDown(bool recursive) override;
    // A geometry that already lies in a document stays there.
    void AttachToDocument(FbxObject* document) override;
    ~FbxGeometry() override;

    // "Shape %02d (Shape)" with index + 1; "" for a negative index.
    static KitString LegacyShapeName(int32_t index);
    // The name without trailing white space, ending in " (Shape)".
    static KitString LegacyShapePropertyName(const char* name);

private:
    // Calls fn (shape) for every target in global order.
    template <class Fn> void ForEachTargetShape(Fn&& fn) const;

    AffineMatrix* pivot_ = nullptr;
};

} // namespace kit
