// GeometryProcessor's layer remapping: the elements of a triangulated mesh, copied from the
// source with one value per source corner or polygon, take one value per new corner or
// triangle. Each element is sized and filled in one pass over raw values: every new value is
// written, so the array is neither zeroed first nor copied when it grows.
#include "geomproc/GeometryProcessor.h"

#include "geometry/FbxMesh.h"
#include "geometry/LayerElement.h"
#include "geometry/MeshLayer.h"

#include <cstring>

namespace kit
{

namespace
{

// The kinds remapped in every layer, before the texture channels' texture and UV elements.
constexpr int32_t kRemappedKinds[] = {
    LayerKind::Normal,       LayerKind::Binormal,    LayerKind::Tangent,  LayerKind::Material,
    LayerKind::PolygonGroup, LayerKind::VertexColor, LayerKind::Smoothing};

// Calls visit (kind, uv) for every slot of a layer whose element remapping fills.
template <class Visit> void ForEachRemappedSlot(Visit&& visit)
{
    for (const int32_t kind : kRemappedKinds)
        visit(kind, false);
    for (int32_t channel = LayerKind::FirstChannel; channel <= LayerKind::LastChannel; ++channel)
    {
        visit(channel, false);
        visit(channel, true);
    }
}

// The array remapping works on for the modes: the one holding a value per mapped item; null
// for a mapping with no such item (by control point, by edge, all same) or an unknown
// reference mode.
LayerDataArray* RemappedArray(const LayerElement& element, LayerMappingMode mapping,
                              LayerReferenceMode reference)
{
    if (mapping != LayerMappingMode::ByPolygonVertex && mapping != LayerMappingMode::ByPolygon)
        return nullptr;
    switch (reference)
    {
    case LayerReferenceMode::Direct:
        return element.DirectArray();
    case LayerReferenceMode::Index:
    case LayerReferenceMode::IndexToDirect:
        return element.IndexArray();
    default:
        return nullptr;
    }
}

// A read lock on all values of an array, in its own type, for one pass.
class ReadValues
{
public:
    explicit ReadValues(LayerDataArray* array) : array_(array), count_(array->Count())
    {
        if (count_ > 0)
            block_ = array->LockData(kReadAccess, array->DataType());
        if (!block_)
            count_ = 0;
    }
    ~ReadValues()
    {
        if (block_)
            array_->ReleaseData(block_, array_->DataType());
    }
    ReadValues(const ReadValues&) = delete;
    ReadValues& operator=(const ReadValues&) = delete;

    int32_t Count() const { return count_; }
    const char* Data() const { return static_cast<const char*>(block_); }

private:
    LayerDataArray* array_;
    int32_t count_;
    void* block_ = nullptr;
};

// Sizes the array to one value per new corner (by corner) or per triangle and writes each:
// by corner every new corner takes its source corner's item, by polygon every triangle its
// polygon's; an item outside the source (-1, beyond its count) reads as zero: a null reference,
// a zero vector ...
void FillFrom(LayerDataArray& to, const char* from, int32_t fromCount, bool byCorner,
              const TriangleOrigins& origins)
{
    const int32_t count = byCorner ? origins.sourceCorners.Count() : origins.TriangleCount();
    if (count == 0)
    {
        to.DropAll();
        return;
    }
    // Resized in place: the copied values go on being the start of the block, so only the
    // part beyond them is fresh memory.
    void* block = to.ResizeExact(count) ? to.LockData(kReadWriteAccess, to.DataType()) : nullptr;
    if (!block)
        return;
    char* values = static_cast<char*>(block);
    const size_t size = size_t(to.ElementSize());
    const auto copy = [&](int32_t target, int32_t item)
    {
        char* value = values + size_t(target) * size;
        if (item >= 0 && item < fromCount)
            std::memcpy(value, from + size_t(item) * size, size);
        else
            std::memset(value, 0, size);
    };
    if (byCorner)
    {
        const int32_t* sourceCorners = origins.sourceCorners.Items();
        for (int32_t q = 0; q < count; ++q)
            copy(q, sourceCorners[q]);
    }
    else
    {
        const int32_t* first = origins.firstTriangle.Items();
        for (int32_t polygon = 0; polygon + 1 < origins.firstTriangle.Count(); ++polygon)
            for (int32_t t = first[polygon]; t < first[polygon + 1]; ++t)
                copy(t, polygon);
    }
    to.ReleaseData(block, to.DataType());
}

} // namespace

void GeometryProcessor::RemapLayerElements(FbxMesh* mesh, const FbxMesh* source,
                                           const TriangleOrigins& origins)
{
    for (int32_t l = 0; l < mesh->LayerCount(); ++l)
    {
        const MeshLayer* destination = mesh->LayerAt(l);
        const MeshLayer* from = source->LayerAt(l);
        if (!from)
            return;
        ForEachRemappedSlot(
            [&](int32_t kind, bool uv)
            {
                LayerElement* element = destination->ElementOfKind(kind, uv);
                const LayerElement* sourceElement = from->ElementOfKind(kind, uv);
                if (element && sourceElement)
                    RemapElement(element, sourceElement, origins);
            });
    }
}

void GeometryProcessor::RemapElement(LayerElement* destination, const LayerElement* source,
                                     const TriangleOrigins& origins)
{
    // The destination's modes (the source's, copied) choose the arrays on both sides.
    const LayerMappingMode mapping = destination->MappingMode();
    const LayerReferenceMode reference = destination->ReferenceMode();
    LayerDataArray* to = RemappedArray(*destination, mapping, reference);
    LayerDataArray* from = to ? RemappedArray(*source, mapping, reference) : nullptr;
    if (!from || from->DataType() != to->DataType())
        return;
    const ReadValues values(from);
    FillFrom(*to, values.Data(), values.Count(), mapping == LayerMappingMode::ByPolygonVertex,
             origins);
}

void GeometryProcessor::RemapPolygonValues(LayerElement* destination, const int32_t* values,
                                           int32_t count, const TriangleOrigins& origins)
{
    LayerDataArray* to =
        RemappedArray(*destination, LayerMappingMode::ByPolygon, destination->ReferenceMode());
    if (to && to->DataType() == TypeCode::Integer)
        FillFrom(*to, reinterpret_cast<const char*>(values), count, false, origins);
}

} // namespace kit
