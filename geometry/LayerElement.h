// One kind of per-vertex, per-corner, per-polygon or per-edge data of a geometry (normals, UVs,
// materials, smoothing ...): a direct array of values and an index array of int32 into it, read
// by the mapping mode (what a value belongs to) and the reference mode (how it is found).
//
// Ownership: an element is made for a layer container (Create), which lists it and destroys it
// when its layers are cleared; layers only point at elements. The reference count counts the
// texture channels that hold the element (MeshLayer::AssignTextures); Release lowers it and
// destroys the element when it reaches 0, so an element held once dies at its first release.
//
// Readers fill the arrays in bulk (see LayerDataArray): DirectArray()->AssignDoubleTuples,
// AssignValues or AssignColors, and IndexArray()->AssignValues for the index array.
#pragma once

#include "foundation/KitString.h"
#include "geometry/LayerDataArray.h"
#include "geometry/LayerElementKind.h"
#include "objects/DataTypeRef.h"
#include "objects/DataTypeRegistry.h"

#include <cstdint>

namespace kit
{

class CallerStream;
class FbxLayerContainer;

class LayerElement
{
public:
    LayerElement();
    LayerElement(const LayerElement&) = delete;
    LayerElement& operator=(const LayerElement&) = delete;

    // Empties both arrays; true when either emptied without trouble.
    virtual bool ClearArrays();
    // Deletes the arrays; does not leave the owner's list (the release paths do).
    virtual ~LayerElement();
    // Leaves the present owner's list and enters the container's (none for null).
    virtual void AttachToContainer(FbxLayerContainer* container, int32_t nodeIndex);
    // Bytes held by the values: direct count x value size + index count x 4.
    virtual int64_t MemorySize() const;
    // The stream form: direct array, index array, mapping mode, reference mode, name.
    virtual bool WriteTo(CallerStream& stream);
    virtual bool ReadFrom(CallerStream& stream);

    LayerMappingMode MappingMode() const { return mappingMode_; }
    void SetMappingMode(LayerMappingMode mode) { mappingMode_ = mode; }
    LayerReferenceMode ReferenceMode() const { return referenceMode_; }
    void SetReferenceMode(LayerReferenceMode mode) { referenceMode_ = mode; }
    // Direct and IndexToDirect read values from the direct array.
    bool UsesDirectArray() const { return referenceMode_ != LayerReferenceMode::Index; }
    // Index and IndexToDirect go through the index array.
    bool UsesIndexArray() const { return referenceMode_ != LayerReferenceMode::Direct; }

    const KitString& Name() const { return name_; }
    void SetName(const char* name) { name_ = name; }
    const DataTypeRef& DataType() const { return dataType_; }
    void SetDataType(const DataTypeRef& type) { dataType_ = type; }
    // Null for an element made without arrays (only while it is being created).
    LayerDataArray* DirectArray() const { return direct_; }
    LayerDataArray* IndexArray() const { return index_; }

    FbxLayerContainer* Owner() const { return owner_; }
    int32_t ReferenceCount() const { return references_; }
    void AddReference() { ++references_; }
    // Leaves the owner's list (the owner pointer stays), lowers the count (never below 0) and
    // destroys the element when the count is 0. The element must not be used afterwards unless
    // the caller knows another hold keeps it.
    void Release();
    // Lowers the count and destroys the element at 0, without touching any list.
    void DropReference();

    // Copies from an element of the same kind the arrays it uses, then both modes.
    void CopyValues(const LayerElement& other);
    // Turns per-polygon values into per-corner values of the owner mesh, through the index
    // array given: 1 done or nothing to do, 0 missing input or no mesh, -1 not convertible.
    int32_t RemapIndexMapping(LayerMappingMode newMapping, LayerDataArray* indexArray);

protected:
    // The end of every Create: name, data type, arrays, registration; null (the element
    // destroyed) when an allocation fails.
    static LayerElement* FinishCreate(LayerElement* element, FbxLayerContainer* container,
                                      const char* name, const DataTypeRef& type);
    // The direct array of the data type's base type and the int32 index array, made in the
    // element itself (once).
    virtual bool AllocateArrays();
    // The owner's list membership alone, for the element classes that bind more.
    void JoinContainer(FbxLayerContainer* container);

    LayerDataArray* direct_ = nullptr;
    LayerDataArray* index_ = nullptr;

private:
    // Where direct_ and index_ point once made: part of the element, as every element has both,
    // so an element costs two heap blocks less.
    union
    {
        LayerDataArray ownDirect_;
    };
    union
    {
        LayerDataArray ownIndex_;
    };

    LayerMappingMode mappingMode_ = LayerMappingMode::NoMappingInformation;
    LayerReferenceMode referenceMode_ = LayerReferenceMode::Direct;
    KitString name_;
    DataTypeRef dataType_;
    FbxLayerContainer* owner_ = nullptr;
    int32_t references_ = 0;
};

// The element classes whose only difference is their data type: Create gives a registered
// element with empty arrays, modes 0 and the given name.
template <class Element, StandardDataType Type> class LayerElementOf : public LayerElement
{
public:
    static Element* Create(FbxLayerContainer* container, const char* name)
    {
        return static_cast<Element*>(
            FinishCreate(KitNew<Element>(), container, name, DataTypeOf(Type)));
    }
};

// Vec4d values.
class LayerElementNormal final
    : public LayerElementOf<LayerElementNormal, StandardDataType::LayerElementNormal>
{
};
class LayerElementBinormal final
    : public LayerElementOf<LayerElementBinormal, StandardDataType::LayerElementBinormal>
{
};
class LayerElementTangent final
    : public LayerElementOf<LayerElementTangent, StandardDataType::LayerElementTangent>
{
};
// int32 values.
class LayerElementPolygonGroup final
    : public LayerElementOf<LayerElementPolygonGroup, StandardDataType::LayerElementPolygonGroup>
{
};
// Vec2d values; the UV element of a texture channel.
class LayerElementUV final : public LayerElementOf<LayerElementUV, StandardDataType::LayerElementUV>
{
};
// Color4d values.
class LayerElementVertexColor final
    : public LayerElementOf<LayerElementVertexColor, StandardDataType::LayerElementVertexColor>
{
};
// int32 values.
class LayerElementSmoothing final
    : public LayerElementOf<LayerElementSmoothing, StandardDataType::LayerElementSmoothing>
{
};
// double values; vertex creases and edge creases alike.
class LayerElementCrease final
    : public LayerElementOf<LayerElementCrease, StandardDataType::LayerElementCrease>
{
};
// bool values (one byte, 0 or 1).
class LayerElementHole final
    : public LayerElementOf<LayerElementHole, StandardDataType::LayerElementHole>
{
};
class LayerElementVisibility final
    : public LayerElementOf<LayerElementVisibility, StandardDataType::LayerElementVisibility>
{
};

} // namespace kit
