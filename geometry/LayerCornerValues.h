// Reading a layer element's values in one pass over a mesh, without a checked call per value:
// LockedLayerValues holds one array's block under a read lock, and LayerCornerValues answers
// the value of each corner by the mesh's corner rule (FbxMesh::CornerValueIndex), for the
// bulk readers (the converter's mesh extraction, the normal passes).
#pragma once

#include "foundation/PrefetchBytes.h"
#include "geometry/LayerDataArray.h"
#include "geometry/LayerElement.h"

#include <cstdint>

namespace kit
{

// A read lock on one layer array's values for one pass; no values when the array is missing,
// empty or locked. The values are read in the type asked for (a converted copy when the array
// holds another).
template <class T> class LockedLayerValues
{
public:
    LockedLayerValues(LayerDataArray* array, PropertyTypeCode type)
        : array_(array), type_(type), count_(array ? array->Count() : 0)
    {
        if (count_ > 0)
            block_ = array->LockData(kReadAccess, type);
        if (!block_)
            count_ = 0;
    }
    ~LockedLayerValues()
    {
        if (block_)
            array_->ReleaseData(block_, type_);
    }
    LockedLayerValues(const LockedLayerValues&) = delete;
    LockedLayerValues& operator=(const LockedLayerValues&) = delete;

    int32_t Count() const { return count_; }
    const T* Data() const { return static_cast<const T*>(block_); }
    // Whether the index lies in the values; the value through out.
    bool At(int32_t index, T& value) const
    {
        if (index < 0 || index >= count_)
            return false;
        value = Data()[index];
        return true;
    }
    // Starts loading every value (see PrefetchBytes).
    [[gnu::always_inline]] void Prefetch() const
    {
        PrefetchBytes(block_, size_t(count_) * sizeof(T));
    }

private:
    LayerDataArray* array_;
    PropertyTypeCode type_;
    int32_t count_;
    void* block_ = nullptr;
};

// The item a corner's value is kept under by the mapping: by control point the corner's control
// point, by polygon vertex the corner's global index, by polygon the polygon; false for the
// mappings that have no per-corner item.
inline bool CornerItemOf(LayerMappingMode mapping, int32_t polygon, int32_t corner,
                         int32_t controlPoint, int32_t& item)
{
    switch (mapping)
    {
    case LayerMappingMode::ByVertice:
        item = controlPoint;
        return true;
    case LayerMappingMode::ByPolygonVertex:
        item = corner;
        return true;
    case LayerMappingMode::ByPolygon:
        item = polygon;
        return true;
    default:
        return false;
    }
}

// One element's values by corner: the mapping's item, mapped through the index array unless
// the reference is direct, read when the result lies in the direct array. Value is Vec2d or
// Vec4d, with the matching type code.
template <class Value> class LayerCornerValues
{
public:
    // A null element has no values.
    LayerCornerValues(const LayerElement* element, PropertyTypeCode type)
        : mapping_(element ? element->MappingMode() : LayerMappingMode::NoMappingInformation),
          usesIndices_(element && element->UsesIndexArray()),
          values_(element ? element->DirectArray() : nullptr, type),
          indices_(usesIndices_ ? element->IndexArray() : nullptr, TypeCode::Integer)
    {
    }

    // The value of a corner (polygon, global corner index, the corner's control point as
    // stored); false, the value left alone, when it has none.
    bool At(int32_t polygon, int32_t corner, int32_t controlPoint, Value& value) const
    {
        int32_t item;
        if (!CornerItemOf(mapping_, polygon, corner, controlPoint, item))
            return false;
        if (usesIndices_ && !indices_.At(item, item))
            return false;
        return values_.At(item, value);
    }
    // Starts loading the values and indices that At reads (see PrefetchBytes).
    [[gnu::always_inline]] void Prefetch() const
    {
        values_.Prefetch();
        indices_.Prefetch();
    }

private:
    LayerMappingMode mapping_;
    bool usesIndices_;
    LockedLayerValues<Value> values_;
    LockedLayerValues<int32_t> indices_;
};

} // namespace kit
