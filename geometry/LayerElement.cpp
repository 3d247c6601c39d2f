/*
 * Builds, links, converts and streams a layer element. FinishCreate names and types a new element,
 * builds both arrays in storage inside the element and registers it with a container; the
 * destructor and Release undo this. direct_ and index_ stay null until AllocateArrays runs, so
 * each method that uses them checks both first. RemapIndexMapping rewrites the index array from
 * per-polygon to per-corner values using the owner's polygon sizes.
 */
#include "geometry/LayerElement.h"

#include "geometry/FbxLayerContainer.h"
#include "geometry/LayerStreamIO.h"

#include <cstring>
#include <new>

namespace kit
{

LayerElement::LayerElement() {}

LayerElement::~LayerElement()
{
    // The arrays were built with placement new in union storage, which the language never destroys
    // on its own, so each is destroyed by hand.
    if (direct_)
        direct_->~LayerDataArray();
    if (index_)
        index_->~LayerDataArray();
}

LayerElement* LayerElement::FinishCreate(LayerElement* element, FbxLayerContainer* container,
                                         const char* name, const DataTypeRef& type)
{
    if (!element)
        return nullptr;
    element->name_ = name;
    // The type is set before AllocateArrays because the direct array takes its value type from it.
    element->dataType_ = type;
    if (!element->AllocateArrays())
    {
        KitDelete(element);
        return nullptr;
    }
    element->AttachToContainer(container, 0);
    return element;
}

bool LayerElement::AllocateArrays()
{
    if (!direct_)
        direct_ = ::new (&ownDirect_) LayerDataArray(dataType_.BaseType());
    if (!index_)
        index_ = ::new (&ownIndex_) LayerDataArray(TypeCode::Integer);
    // False when either array got no buffer, as for a base type whose values are not plain bytes;
    // FinishCreate then deletes the element before it is registered.
    return direct_->Buffer() && index_->Buffer();
}

bool LayerElement::ClearArrays()
{
    if (!direct_ || !index_)
        return true;
    // Both drops run before their results are combined, so a failing first drop does not skip the
    // second.
    const bool directDropped = direct_->DropAll();
    const bool indexDropped = index_->DropAll();
    return directDropped || indexDropped;
}

void LayerElement::JoinContainer(FbxLayerContainer* container)
{
    if (owner_)
        owner_->UnregisterElement(this);
    owner_ = container;
    if (container)
        container->RegisterElement(this);
}

void LayerElement::AttachToContainer(FbxLayerContainer* container, int32_t)
{
    JoinContainer(container);
}

int64_t LayerElement::MemorySize() const
{
    if (!direct_ || !index_)
        return 0;
    // Counts come from the buffers, not Count(), which gives -1 while an array is write-locked.
    // Example: 10 int32 values and 30 indices give 40 + 120 = 160 bytes.
    return int64_t(direct_->Buffer()->Count()) * direct_->ElementSize() +
           int64_t(index_->Buffer()->Count()) * index_->ElementSize();
}

void LayerElement::Release()
{
    if (references_ > 0)
        --references_;
    // An element still held by another channel stays in its owner's list, so that clearing
    // the owner's layers destroys it in the end.
    if (references_ > 0)
        return;
    if (owner_)
        owner_->UnregisterElement(this);
    KitDelete(this);
}

void LayerElement::CopyValues(const LayerElement& other)
{
    if (!direct_ || !index_ || !other.direct_ || !other.index_)
        return;
    // The own direct type is passed, so a source of another value type leaves this array
    // zero-filled with TypeMismatch.
    if (other.UsesDirectArray())
        direct_->AssignFrom(*other.direct_, direct_->DataType());
    if (other.UsesIndexArray())
        index_->AssignInt(*other.index_);
    mappingMode_ = other.mappingMode_;
    referenceMode_ = other.referenceMode_;
}

int32_t LayerElement::RemapIndexMapping(LayerMappingMode newMapping, LayerDataArray* indexArray)
{
    if (referenceMode_ == LayerReferenceMode::Direct)
        return -1;
    if (newMapping == mappingMode_)
        return 1;
    if (!indexArray)
        return 0;
    // Only a per-polygon source is converted; other pairs count as done or not convertible by
    // their order relative to AllSame.
    if (mappingMode_ != LayerMappingMode::ByPolygon)
        return mappingMode_ > LayerMappingMode::AllSame ? 1 : -1;
    const int32_t polygonCount = owner_ ? owner_->PolygonCount() : -1;
    if (polygonCount < 0)
        return 0;
    if (newMapping != LayerMappingMode::ByPolygonVertex)
        return newMapping > LayerMappingMode::AllSame ? 1 : -1;

    // Each polygon's index, once per corner of the polygon.
    const int32_t indexCount = indexArray->Count();
    const int32_t mapped = indexCount < polygonCount ? indexCount : polygonCount;
    // The indices are copied out first because the per-corner values are written from the start of
    // the same array. Example: polygons of 3 and 4 corners with indices 5 and 7 become 5, 5, 5, 7,
    // 7, 7, 7.
    KitArray<int32_t> perPolygon;
    if (mapped > 0)
    {
        void* indices = indexArray->LockData(kReadAccess, TypeCode::Integer);
        if (!indices || !perPolygon.SetSize(mapped))
        {
            indexArray->ReleaseData(indices, TypeCode::Integer);
            return 0;
        }
        std::memcpy(perPolygon.Items(), indices, size_t(mapped) * sizeof(int32_t));
        indexArray->ReleaseData(indices, TypeCode::Integer);
    }
    // Summed in 64 bits so a total past INT32_MAX is refused instead of wrapping.
    int64_t cornerCount = 0;
    for (int32_t p = 0; p < mapped; ++p)
    {
        const int32_t size = owner_->PolygonSizeAt(p);
        cornerCount += size > 0 ? size : 0;
    }
    if (cornerCount > INT32_MAX || !indexArray->ResizeExact(int32_t(cornerCount)))
        return 0;
    int32_t* corners =
        static_cast<int32_t*>(indexArray->LockData(kReadWriteAccess, TypeCode::Integer));
    if (corners)
    {
        int32_t next = 0;
        for (int32_t p = 0; p < mapped; ++p)
            for (int32_t c = owner_->PolygonSizeAt(p); c > 0; --c)
                corners[next++] = perPolygon[p];
        void* released = corners;
        indexArray->ReleaseData(released, TypeCode::Integer);
    }
    mappingMode_ = LayerMappingMode::ByPolygonVertex;
    return 1;
}

bool LayerElement::WriteTo(CallerStream& stream)
{
    if (!direct_ || !index_)
        return false;
    // The fields go out in the order ReadFrom reads them back.
    return WriteArrayRecord(stream, *direct_) && WriteArrayRecord(stream, *index_) &&
           WriteStreamInt(stream, int32_t(mappingMode_)) &&
           WriteStreamInt(stream, int32_t(referenceMode_)) && WriteStreamText(stream, name_);
}

bool LayerElement::ReadFrom(CallerStream& stream)
{
    if (!direct_ || !index_)
        return false;
    int32_t mapping, reference;
    if (!ReadArrayRecord(stream, *direct_) || !ReadArrayRecord(stream, *index_) ||
        !ReadStreamInt(stream, mapping) || !ReadStreamInt(stream, reference))
        return false;
    mappingMode_ = LayerMappingMode(mapping);
    referenceMode_ = LayerReferenceMode(reference);
    return ReadStreamText(stream, name_);
}

} // namespace kit
