/*
 * Implements the geometry base. Deformers are sources of the root property, counted and indexed in
 * source order, and can be filtered by type code. A blend-shape channel is addressed by a
 * blend-shape index among blend-shape deformers plus a channel index; one walk visits every target
 * shape in that order for counting, global indexing and pivot baking. The pivot matrix is
 * heap-owned and created lazily. Cloning copies the geometry under a flag that suppresses
 * CopyFrom's own deformer copying, then clones each deformer into the clone set.
 */
#include "geometry/FbxGeometry.h"

#include "foundation/KitFormat.h"
#include "geometry/FbxBlendShape.h"
#include "geometry/FbxBlendShapeChannel.h"
#include "geometry/FbxDeformer.h"
#include "geometry/FbxGeometryWeightedMap.h"
#include "geometry/FbxShape.h"
#include "geometry/ObjectLinks.h"

#include <cstring>

namespace kit
{

namespace
{

// The status is optional; a null pointer means the caller does not want it.
void ResetStatus(KitStatus* status)
{
    if (status)
        status->Reset();
}

void SetStatus(KitStatus* status, int code)
{
    if (status)
        status->SetFixed(code);
}

// Every point's x, y, z through the matrix; w stays.
void TransformPoints(Vec4d* points, int32_t count, const AffineMatrix& matrix)
{
    for (int32_t i = 0; i < count; ++i)
        points[i] = matrix.TransformPoint(points[i]);
}

} // namespace

FbxGeometry::~FbxGeometry()
{
    // The pivot is owned here; it exists only after SetPivotMatrix or CopyPivotFrom has created
    // it.
    KitDelete(pivot_);
}

// --- Deformers ---

int32_t FbxGeometry::AttachDeformer(FbxDeformer* deformer)
{
    // A null deformer gives -1 without touching any links.
    if (!deformer)
        return -1;
    // The count before linking is returned; for example, with two deformers linked this gives 2,
    // or -1 when the link fails.
    const int32_t index = DeformerCount();
    return RootProperty().LinkSourceObject(deformer, 0) ? index : -1;
}

FbxDeformer* FbxGeometry::DetachDeformerAt(int32_t index, KitStatus* status)
{
    // An out-of-range index leaves the status set by DeformerAt. The deformer is only unlinked,
    // not dropped, so the caller still receives it.
    FbxDeformer* deformer = DeformerAt(index, status);
    if (deformer)
        RootProperty().UnlinkSourceObject(deformer);
    return deformer;
}

int32_t FbxGeometry::DeformerCount() const
{
    return SourceCountOf<FbxDeformer>(*this);
}

FbxDeformer* FbxGeometry::DeformerAt(int32_t index, KitStatus* status) const
{
    ResetStatus(status);
    if (index < 0 || index >= DeformerCount())
    {
        SetStatus(status, KitStatus::IndexOutOfRange);
        return nullptr;
    }
    return SourceOfAt<FbxDeformer>(*this, index);
}

int32_t FbxGeometry::DeformerCountOfType(int32_t type) const
{
    // Type 0 counts every deformer whatever its own code, so skins and blend shapes are included.
    if (type == kPlainDeformer)
        return DeformerCount();
    const int32_t count = DeformerCount();
    int32_t matching = 0;
    for (int32_t i = 0; i < count; ++i)
        matching += SourceOfAt<FbxDeformer>(*this, i)->TypeCode() == type ? 1 : 0;
    return matching;
}

FbxDeformer* FbxGeometry::DeformerOfTypeAt(int32_t index, int32_t type, KitStatus* status) const
{
    if (type == kPlainDeformer)
        return DeformerAt(index, status);
    ResetStatus(status);
    const int32_t count = DeformerCount();
    // The variable seen counts only deformers of the type. For example, with skin, blend shape,
    // blend shape and index 1, type 2 returns the third deformer; a negative index skips the loop.
    for (int32_t i = 0, seen = 0; i < count && index >= 0; ++i)
    {
        FbxDeformer* deformer = SourceOfAt<FbxDeformer>(*this, i);
        if (deformer->TypeCode() == type && seen++ == index)
            return deformer;
    }
    // Not found is reported as an unknown error, not as an index out of range.
    if (status)
        status->SetFormatted(KitStatus::UnknownError, "Cannot retrieve deformer");
    return nullptr;
}

void FbxGeometry::DetachAllBlendShapes()
{
    // The deformers are collected first and unlinked afterwards, so unlinking does not shift the
    // indices the first loop reads.
    KitArray<FbxDeformer*> blendShapes;
    const int32_t count = DeformerCount();
    for (int32_t i = 0; i < count; ++i)
    {
        FbxDeformer* deformer = SourceOfAt<FbxDeformer>(*this, i);
        if (deformer->TypeCode() == kBlendShapeDeformer)
            blendShapes.Append(deformer);
    }
    for (FbxDeformer* blendShape : blendShapes)
        RootProperty().UnlinkSourceObject(blendShape);
}

// --- Weighted maps ---

FbxGeometryWeightedMap* FbxGeometry::WeightedMapSource() const
{
    return SourceOfAt<FbxGeometryWeightedMap>(*this, 0);
}

int32_t FbxGeometry::WeightedMapDestinationCount() const
{
    return DestinationCountOf<FbxGeometryWeightedMap>(*this);
}

FbxGeometryWeightedMap* FbxGeometry::WeightedMapDestinationAt(int32_t index) const
{
    return DestinationOfAt<FbxGeometryWeightedMap>(*this, index);
}

// --- Blend-shape channels ---

FbxBlendShapeChannel* FbxGeometry::ChannelOf(int32_t bs, int32_t ch) const
{
    // Null when bs is no valid blend-shape index; the type filter is what the static cast relies
    // on.
    const auto* blendShape =
        static_cast<const FbxBlendShape*>(DeformerOfTypeAt(bs, kBlendShapeDeformer));
    return blendShape ? blendShape->ChannelAt(ch) : nullptr;
}

template <class Fn> void FbxGeometry::ForEachTargetShape(Fn&& fn) const
{
    // The order here is blend shape, then channel, then target; TargetShapeAtGlobalIndex and
    // BakePivot depend on it.
    const int32_t blendShapeCount = DeformerCountOfType(kBlendShapeDeformer);
    for (int32_t bs = 0; bs < blendShapeCount; ++bs)
    {
        const auto* blendShape =
            static_cast<const FbxBlendShape*>(DeformerOfTypeAt(bs, kBlendShapeDeformer));
        // A missing blend shape adds no channels.
        const int32_t channelCount = blendShape ? blendShape->ChannelCount() : 0;
        for (int32_t ch = 0; ch < channelCount; ++ch)
        {
            const FbxBlendShapeChannel* channel = blendShape->ChannelAt(ch);
            const int32_t targetCount = channel->TargetCount();
            for (int32_t t = 0; t < targetCount; ++t)
                fn(channel->TargetAt(t));
        }
    }
}

bool FbxGeometry::AddShapeToChannel(int32_t bs, int32_t ch, FbxShape* shape, double fullWeight,
                                    KitStatus* status)
{
    // A null shape is refused before any lookup, with a distinct status.
    if (!shape)
    {
        SetStatus(status, KitStatus::InvalidParameter);
        return false;
    }
    FbxBlendShapeChannel* channel = ChannelOf(bs, ch);
    if (!channel)
    {
        SetStatus(status, KitStatus::IndexOutOfRange);
        return false;
    }
    // The status is reset before the attach, so a false result from AttachTarget leaves no error
    // code set.
    ResetStatus(status);
    return channel->AttachTarget(shape, fullWeight);
}

int32_t FbxGeometry::TargetShapeTotal() const
{
    int32_t total = 0;
    ForEachTargetShape([&total](const FbxShape*) { ++total; });
    return total;
}

FbxShape* FbxGeometry::TargetShapeAtGlobalIndex(int32_t index) const
{
    FbxShape* found = nullptr;
    int32_t at = 0;
    // The walk always runs to the end. With channels of 2 and 3 targets, index 3 gives the second
    // channel's second target; a negative or too large index gives null.
    ForEachTargetShape(
        [&](FbxShape* shape)
        {
            if (at++ == index)
                found = shape;
        });
    return found;
}

bool FbxGeometry::AppendTargetShapes(KitArray<FbxShape*>& shapes) const
{
    bool appended = true;
    // Append runs for every shape even after a failure; the result is false if any append failed.
    ForEachTargetShape([&](FbxShape* shape) { appended = shapes.Append(shape) >= 0 && appended; });
    return appended;
}

int32_t FbxGeometry::TargetShapeCount(int32_t bs, int32_t ch, KitStatus* status) const
{
    const FbxBlendShapeChannel* channel = ChannelOf(bs, ch);
    if (!channel)
    {
        SetStatus(status, KitStatus::IndexOutOfRange);
        // Returns -1 for a bad blend-shape or channel index, so the caller can tell it from a
        // channel with no targets.
        return -1;
    }
    ResetStatus(status);
    return channel->TargetCount();
}

FbxShape* FbxGeometry::TargetShapeAt(int32_t bs, int32_t ch, int32_t index,
                                     KitStatus* status) const
{
    const FbxBlendShapeChannel* channel = ChannelOf(bs, ch);
    FbxShape* shape = channel ? channel->TargetAt(index) : nullptr;
    // A bad index at any of the three levels gives the same out-of-range status.
    if (!shape)
    {
        SetStatus(status, KitStatus::IndexOutOfRange);
        return nullptr;
    }
    ResetStatus(status);
    return shape;
}

void FbxGeometry::SetChannelDeformPercent(int32_t bs, int32_t ch, double percent)
{
    // Does nothing when the channel does not exist.
    StoreDeformPercent(ChannelOf(bs, ch), percent);
}

double FbxGeometry::ChannelDeformPercent(int32_t bs, int32_t ch) const
{
    return ReadDeformPercent(ChannelOf(bs, ch));
}

void FbxGeometry::StoreDeformPercent(FbxBlendShapeChannel* channel, double percent)
{
    if (channel)
        channel->deformPercent.AssignAsDouble(percent);
}

double FbxGeometry::ReadDeformPercent(const FbxBlendShapeChannel* channel)
{
    // A missing channel reads 0, the same as a stored percentage of 0.
    return channel ? channel->deformPercent.ValueAsDouble() : 0.0;
}

// --- Pivot ---

void FbxGeometry::PivotMatrix(AffineMatrix& matrix) const
{
    // Identity when no pivot has been set.
    matrix = pivot_ ? *pivot_ : AffineMatrix();
}

void FbxGeometry::SetPivotMatrix(const AffineMatrix& matrix)
{
    // The pivot is created on first use; if that allocation fails, the pivot stays unset.
    if (!pivot_)
        pivot_ = KitNew<AffineMatrix>();
    if (pivot_)
        *pivot_ = matrix;
}

void FbxGeometry::BakePivot()
{
    // Without a pivot there is nothing to bake, and the normals stay untouched too.
    if (!pivot_)
        return;
    const AffineMatrix& pivot = *pivot_;
    const int32_t pointCount = ControlPointCount();
    TransformPoints(ControlPointArray(), pointCount, pivot);
    ForEachTargetShape(
        [&](FbxShape* shape)
        {
            // Only targets with exactly the geometry's control-point count are moved; the others
            // keep their points.
            if (pointCount > 0 && shape->ControlPointCount() == pointCount)
                TransformPoints(shape->ControlPointArray(), pointCount, pivot);
        });

    // Only the normals of layer 0 are changed. They get the pivot's rotation alone, without
    // translation or scaling, since they are directions.
    const MeshLayer* layer = LayerAt(0);
    LayerElementNormal* normals = layer ? layer->Normals() : nullptr;
    if (!normals)
        return;
    AffineMatrix rotation;
    rotation.ReplaceEulerRotation(pivot.EulerRotation());
    LayerDataArray& values = *normals->DirectArray();
    const int32_t count = values.Count();
    // When the block cannot be locked, the normals are left as they are.
    Vec4d* block = values.LockDouble4(kReadWriteAccess);
    if (!block)
        return;
    TransformPoints(block, count, rotation);
    void* released = block;
    values.ReleaseData(released, TypeCode::Double4);
}

// --- Copying and life cycle ---

void FbxGeometry::CopyPivotFrom(const FbxGeometry& other)
{
    if (pivot_)
    {
        // An existing pivot takes the other's matrix, or identity when the other has none.
        other.PivotMatrix(*pivot_);
        return;
    }
    // No pivot is created when the other's is within 1e-6 of identity.
    if (other.pivot_ && other.pivot_->CompareWithin(AffineMatrix(), 1e-6) != 0)
        SetPivotMatrix(*other.pivot_);
}

void FbxGeometry::CopyDeformersFrom(const FbxGeometry& other)
{
    // Every present deformer is unlinked and dropped before the other's deformers are cloned in.
    while (FbxDeformer* deformer = SourceOfAt<FbxDeformer>(*this, 0))
    {
        RootProperty().UnlinkSourceObject(deformer);
        deformer->DropObject(false);
    }
    const int32_t count = other.DeformerCount();
    for (int32_t i = 0; i < count; ++i)
    {
        // Only clones that are deformers are linked; any other result is skipped.
        FbxObject* clone = SourceOfAt<FbxDeformer>(other, i)->MakeClone(0, nullptr, nullptr);
        if (clone && clone->RuntimeClassIsA(FbxDeformer::ClassId))
            RootProperty().LinkSourceObject(clone, 0);
    }
}

FbxObject* FbxGeometry::CopyFrom(const FbxObject& other)
{
    if (&other == this || !IsSameClass(&other))
        return this;
    const auto& geometry = static_cast<const FbxGeometry&>(other);
    ParentClass::CopyFrom(other);
    CopyPivotFrom(geometry);
    // MakeClone sets this flag because it clones the deformers itself and records them in the
    // clone set.
    if (!TestFlags(kCloneInProgress))
        CopyDeformersFrom(geometry);
    return this;
}

FbxObject* FbxGeometry::MakeClone(int kind, FbxObject* container, CloneSet* cloneSet)
{
    if (kind != 0)
        return ParentClass::MakeClone(kind, container, cloneSet);
    auto* clone = static_cast<FbxGeometry*>(MakeSameClassObject(*this, container));
    if (!clone)
        return nullptr;
    clone->SetFlags(kCloneInProgress, true);
    clone->CopyFrom(*this);
    clone->SetFlags(kCloneInProgress, false);
    const int32_t count = DeformerCount();
    for (int32_t i = 0; i < count; ++i)
    {
        FbxDeformer* deformer = SourceOfAt<FbxDeformer>(*this, i);
        FbxObject* deformerClone = deformer->MakeClone(0, container, cloneSet);
        if (!deformerClone || !deformerClone->RuntimeClassIsA(FbxDeformer::ClassId))
            continue;
        clone->AttachDeformer(static_cast<FbxDeformer*>(deformerClone));
        // Records each deformer next to its clone, so the clone set can map the original to the
        // new one.
        RecordClone(cloneSet, deformer, deformerClone);
    }
    return clone;
}

void FbxGeometry::InitProperties(FbxObject* source)
{
    ParentClass::InitProperties(source);
    // A new geometry starts with no pivot, so PivotMatrix reads identity until one is set.
    pivot_ = nullptr;
}

void FbxGeometry::TearDown(bool recursive)
{
    KitDelete(pivot_);
    // The pointer is cleared so that later reads see no pivot.
    pivot_ = nullptr;
    ParentClass::TearDown(recursive);
}

void FbxGeometry::AttachToDocument(FbxObject* document)
{
    // A geometry that already has a direct document keeps it; a null document is always passed on.
    if (!document || !DirectDocument())
        ParentClass::AttachToDocument(document);
}

// --- Names of FBX 5.x shape animation ---

KitString FbxGeometry::LegacyShapeName(int32_t index)
{
    // A negative index gives an empty name.
    if (index < 0)
        return KitString();
    char text[48];
    // The number is index + 1 in at least two digits: 0 gives "Shape 01 (Shape)" and 9 gives
    // "Shape 10 (Shape)". The widening cast keeps the + 1 from overflowing.
    KitFormatText(text, sizeof(text), "Shape %02lld (Shape)", static_cast<long long>(index) + 1);
    return KitString(text);
}

KitString FbxGeometry::LegacyShapePropertyName(const char* name)
{
    static constexpr char kSuffix[] = " (Shape)";
    KitString trimmed = KitString(name).Trim(KitString::kTrimRight, 0);
    const size_t length = trimmed.Length();
    const size_t suffixLength = sizeof(kSuffix) - 1;
    // Trailing spaces are trimmed first: "Smile  " becomes "Smile (Shape)", and "Smile (Shape)"
    // comes back unchanged.
    if (length >= suffixLength && trimmed.Suffix(suffixLength) == kSuffix)
        return trimmed;
    trimmed += kSuffix;
    return trimmed;
}

} // namespace kit
