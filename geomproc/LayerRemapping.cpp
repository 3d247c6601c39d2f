// GeometryProcessor's layer remapping: the elements of a triangulated mesh, copied from the
// source with one value per source corner or polygon, take one value per new corner or
// triangle. Each element gets a fresh block filled in one pass over raw values: every new value
// is written, so the block is neither zeroed first nor grown from the copied values.
#include "geomproc/GeometryProcessor.h"

#include "geometry/FbxMesh.h"
#include "geometry/LayerElement.h"
#include "geometry/MeshLayer.h"
#include "geomproc/PreparedTriangleMesh.h"

#include <cstring>
#include <type_traits>
#include <typeinfo>
#include <utility>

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

// The source value of an item, or null for an item outside the source (-1, beyond its count).
inline const char* SourceValue(const char* from, int32_t fromCount, int32_t item, size_t size)
{
    return item >= 0 && item < fromCount ? from + size_t(item) * size : nullptr;
}

// Copies one value of Size bytes, or zeros for none; Size 0 stands for any other size.
template <size_t Size> void PutValue(char* to, const char* value, size_t size)
{
    const size_t bytes = Size != 0 ? Size : size;
    if (value)
        std::memcpy(to, value, bytes);
    else
        std::memset(to, 0, bytes);
}

// By corner: new corner q takes source corner sourceCorners[q].
template <size_t Size>
void GatherByCorner(char* to, size_t size, const char* from, int32_t fromCount,
                    const int32_t* sourceCorners, int32_t count)
{
    for (int32_t q = 0; q < count; ++q, to += size)
        PutValue<Size>(to, SourceValue(from, fromCount, sourceCorners[q], size), size);
}

// By polygon: the triangles of polygon p, firstTriangle[p] up to firstTriangle[p + 1], take
// its value.
template <size_t Size>
void GatherByPolygon(char* to, size_t size, const char* from, int32_t fromCount,
                     const int32_t* firstTriangle, int32_t polygonCount)
{
    for (int32_t p = 0; p < polygonCount; ++p)
    {
        const char* value = SourceValue(from, fromCount, p, size);
        for (int32_t t = firstTriangle[p]; t < firstTriangle[p + 1]; ++t)
            PutValue<Size>(to + size_t(t) * size, value, size);
    }
}

// Calls visit with the value size as a constant when it is one that layers use (4, 8, 16 or
// 32 bytes), so each copy is a fixed-size move; with 0 for any other size.
template <class Visit> void WithFixedSize(size_t size, Visit&& visit)
{
    switch (size)
    {
    case 4:
        return visit(std::integral_constant<size_t, 4>());
    case 8:
        return visit(std::integral_constant<size_t, 8>());
    case 16:
        return visit(std::integral_constant<size_t, 16>());
    case 32:
        return visit(std::integral_constant<size_t, 32>());
    default:
        return visit(std::integral_constant<size_t, 0>());
    }
}

// The values an element takes: one per new corner (by corner) or per triangle.
int32_t RemappedCount(bool byCorner, const TriangleOrigins& origins)
{
    return byCorner ? origins.sourceCorners.Count() : origins.TriangleCount();
}

// Writes every new value into the block of RemappedCount values of that size: by corner every
// new corner takes its source corner's item, by polygon every triangle its polygon's; an item
// outside the source (-1, beyond its count) reads as zero: a null reference, a zero vector ...
void WriteRemapped(void* block, size_t size, const char* from, int32_t fromCount, bool byCorner,
                   const TriangleOrigins& origins)
{
    char* values = static_cast<char*>(block);
    WithFixedSize(
        size,
        [&](auto fixed)
        {
            constexpr size_t kSize = decltype(fixed)::value;
            if (byCorner)
                GatherByCorner<kSize>(values, size, from, fromCount, origins.sourceCorners.Items(),
                                      origins.sourceCorners.Count());
            else
                GatherByPolygon<kSize>(values, size, from, fromCount, origins.firstTriangle.Items(),
                                       origins.firstTriangle.Count() - 1);
        });
}

// Sizes the array to its remapped values and writes them.
void FillFrom(LayerDataArray& to, const char* from, int32_t fromCount, bool byCorner,
              const TriangleOrigins& origins)
{
    const int32_t count = RemappedCount(byCorner, origins);
    if (count == 0)
    {
        to.DropAll();
        return;
    }
    // A fresh block written whole: the copied values are neither kept nor zeroed first.
    to.FillValues(count,
                  [&](void* block)
                  {
                      WriteRemapped(block, size_t(to.ElementSize()), from, fromCount, byCorner,
                                    origins);
                      return true;
                  });
}

// Whether the array's values are its own (not mirroring something else) and free to read.
bool IsPlainAndUnlocked(const LayerDataArray& array)
{
    const LayerElementBuffer* buffer = array.Buffer();
    return buffer && typeid(*buffer) == typeid(LayerElementBuffer) && !array.IsLocked();
}

// Moves values made ahead from the source element into the destination's array where
// RemapElement would write those values; false, nothing changed, where it would not.
bool AdoptPrepared(LayerElement& destination, const LayerElement& source,
                   LayerElementBuffer& values)
{
    const LayerMappingMode mapping = destination.MappingMode();
    const LayerReferenceMode reference = destination.ReferenceMode();
    LayerDataArray* to = RemappedArray(destination, mapping, reference);
    const LayerDataArray* from = to ? RemappedArray(source, mapping, reference) : nullptr;
    return from && from->DataType() == to->DataType() && to->AdoptValues(values);
}

} // namespace

void GeometryProcessor::RemapLayerElements(FbxMesh* mesh, const FbxMesh* source,
                                           const TriangleOrigins& origins,
                                           const PreparedTriangleMesh* prepared)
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
                if (!element || !sourceElement)
                    return;
                LayerElementBuffer* values =
                    prepared ? prepared->ValuesFor(l, kind, uv, element->MappingMode(),
                                                   element->ReferenceMode())
                             : nullptr;
                if (!values || !AdoptPrepared(*element, *sourceElement, *values))
                    RemapElement(element, sourceElement, origins);
            });
    }
}

void GeometryProcessor::SeedRemappedValues(const FbxMesh& source, int32_t corners,
                                           PreparedTriangleMesh& prepared)
{
    for (int32_t l = 0; l < source.LayerCount(); ++l)
    {
        const MeshLayer* layer = source.LayerAt(l);
        if (!layer)
            continue;
        ForEachRemappedSlot(
            [&](int32_t kind, bool uv)
            {
                const LayerElement* element = layer->ElementOfKind(kind, uv);
                const LayerDataArray* array =
                    element
                        ? RemappedArray(*element, element->MappingMode(), element->ReferenceMode())
                        : nullptr;
                if (!array || !IsPlainAndUnlocked(*array))
                    return;
                const bool byCorner = element->MappingMode() == LayerMappingMode::ByPolygonVertex;
                PreparedTriangleMesh::BufferPointer buffer(
                    KitNew<LayerElementBuffer>(array->ElementSize()));
                // Not zeroed: PrepareRemappedValues writes every value.
                if (buffer && buffer->ResizeForOverwrite(byCorner ? corners : corners / 3))
                    prepared.values.push_back({l, kind, uv, element->MappingMode(),
                                               element->ReferenceMode(), std::move(buffer)});
            });
    }
}

void GeometryProcessor::PrepareRemappedValues(const FbxMesh& source, const TriangleOrigins& origins,
                                              PreparedTriangleMesh& prepared)
{
    for (PreparedTriangleMesh::Values& entry : prepared.values)
    {
        const MeshLayer* layer = source.LayerAt(entry.layer);
        const LayerElement* element = layer ? layer->ElementOfKind(entry.kind, entry.uv) : nullptr;
        LayerDataArray* array = element && element->MappingMode() == entry.mapping &&
                                        element->ReferenceMode() == entry.reference
                                    ? RemappedArray(*element, entry.mapping, entry.reference)
                                    : nullptr;
        const bool byCorner = entry.mapping == LayerMappingMode::ByPolygonVertex;
        const int32_t count = RemappedCount(byCorner, origins);
        // Its seed has the size in the usual case, else it is resized (see SeedTriangleMesh).
        if (!array || !IsPlainAndUnlocked(*array) || count == 0 ||
            array->ElementSize() != entry.buffer->ElementSize() ||
            !entry.buffer->ResizeExact(count))
        {
            entry.buffer.reset();
            continue;
        }
        const ReadValues values(array);
        WriteRemapped(entry.buffer->Data(), size_t(array->ElementSize()), values.Data(),
                      values.Count(), byCorner, origins);
    }
}

void GeometryProcessor::SetAsideRemappedValues(const FbxMesh& source,
                                               KitArray<SetAsideArray>& arrays)
{
    for (int32_t l = 0; l < source.LayerCount(); ++l)
    {
        const MeshLayer* layer = source.LayerAt(l);
        ForEachRemappedSlot(
            [&](int32_t kind, bool uv)
            {
                const LayerElement* element = layer ? layer->ElementOfKind(kind, uv) : nullptr;
                LayerDataArray* array = element ? RemappedArray(*element, element->MappingMode(),
                                                                element->ReferenceMode())
                                                : nullptr;
                LayerElementBuffer* buffer = array ? array->Buffer() : nullptr;
                // A buffer that mirrors something else (a material element's references) is
                // copied as usual; so is one in use, and each array is moved once.
                if (!buffer || typeid(*buffer) != typeid(LayerElementBuffer) ||
                    buffer->Count() == 0 || array->IsLocked())
                    return;
                for (const SetAsideArray& entry : arrays)
                    if (entry.array == array)
                        return;
                LayerElementBuffer* values = KitNew<LayerElementBuffer>(buffer->ElementSize());
                if (!values)
                    return;
                if (arrays.Append({array, values}) < 0)
                {
                    KitDelete(values);
                    return;
                }
                buffer->SwapValues(*values);
            });
    }
}

void GeometryProcessor::RestoreSetAside(KitArray<SetAsideArray>& arrays)
{
    for (const SetAsideArray& entry : arrays)
    {
        entry.array->Buffer()->SwapValues(*entry.values);
        KitDelete(entry.values);
    }
    arrays.Clear();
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
