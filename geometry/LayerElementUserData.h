// Per-vertex (or per-corner ...) user data of a layer: named fields of bool, int32, float or
// double values, one LayerDataArray per field, with an id. The direct array holds one
// reference per field to that field's array (null for a field of any other type); the index
// array indexes the values as in every element. The element owns its field arrays.
#pragma once

#include "foundation/KitArray.h"
#include "geometry/LayerElement.h"

namespace kit
{

class LayerElementUserData final : public LayerElement
{
public:
    // Fields named by the texts (one per type; null texts are empty names); null when an
    // allocation fails. Registered with the container like every element.
    static LayerElementUserData* Create(FbxLayerContainer* container, const char* name, int32_t id,
                                        const KitArray<DataTypeRef>& types,
                                        const char* const* names);
    // An element without fields, for a stream record to read into.
    static LayerElementUserData* CreateEmpty(FbxLayerContainer* container);
    // A copy of the other's id, fields and values (and its index array when it uses one), with
    // modes 0 and an empty name.
    static LayerElementUserData* CreateCopy(FbxLayerContainer* container,
                                            const LayerElementUserData& other);

    ~LayerElementUserData() override;

    int32_t Id() const { return id_; }
    int32_t FieldCount() const { return types_.Count(); }
    // The undefined data type for an index out of range.
    const DataTypeRef& DataTypeAt(int32_t field) const;
    // "" for an index out of range.
    const char* FieldNameAt(int32_t field) const;
    // The field's values; null for a field without array or an index out of range.
    LayerDataArray* FieldArrayAt(int32_t field) const;
    // Every field array gets exactly n values; returns the field count.
    int32_t ResizeAllArrays(int32_t n);

    // Deletes the fields with their arrays and names, and empties both arrays.
    bool ClearArrays() override;
    int64_t MemorySize() const override;
    // The fields travel with the element: id, then per field its type name, its name and its
    // values; then the index array, the modes and the element's name.
    bool WriteTo(CallerStream& stream) override;
    bool ReadFrom(CallerStream& stream) override;

protected:
    // The two arrays, then one array per field.
    bool AllocateArrays() override;

private:
    // Appends a field with its array (when its type has one); false when memory runs out.
    bool AddField(const DataTypeRef& type, const char* name);
    // The direct array takes the field arrays as its values.
    bool PublishFieldArrays();
    void DeleteFields();

    int32_t id_ = 0;
    KitArray<DataTypeRef> types_;
    KitArray<KitString*> names_;
    KitArray<LayerDataArray*> fields_;
};

} // namespace kit
