// One layer of a geometry: a slot per element kind (normal, binormal, tangent, material,
// polygon group, UV, vertex colour, smoothing, vertex and edge crease, hole, user data,
// visibility) and, per texture channel (kinds 14 to 30), a UV slot and a texture slot. A second
// set of normals, UVs or materials goes into a second layer.
//
// A layer points at elements; its container owns them (FbxLayerContainer). Assignments store the
// pointer only, except that a channel's texture assignment gives the element one reference and
// the channel's data type, and that the kind-6 slot and the diffuse channel's UV slot hold the
// same element whenever either is set through AssignUVs, CreateElementOfKind or CopyFrom. An
// element put in a slot must be of that slot's class.
#pragma once

#include "foundation/KitArray.h"
#include "geometry/LayerElement.h"
#include "geometry/LayerElementKind.h"

#include <cstdint>

namespace kit
{

class CallerStream;
class FbxLayerContainer;
class LayerElementMaterial;
class LayerElementTexture;
class LayerElementUserData;

class MeshLayer
{
public:
    explicit MeshLayer(FbxLayerContainer* owner) : owner_(owner) {}
    MeshLayer(const MeshLayer&) = delete;
    MeshLayer& operator=(const MeshLayer&) = delete;
    // Releases no element.
    ~MeshLayer() = default;

    FbxLayerContainer* Owner() const { return owner_; }

    LayerElementNormal* Normals() const { return Slot<LayerElementNormal>(LayerKind::Normal); }
    LayerElementBinormal* Binormals() const
    {
        return Slot<LayerElementBinormal>(LayerKind::Binormal);
    }
    LayerElementTangent* Tangents() const { return Slot<LayerElementTangent>(LayerKind::Tangent); }
    LayerElementMaterial* Materials() const;
    LayerElementPolygonGroup* PolygonGroups() const
    {
        return Slot<LayerElementPolygonGroup>(LayerKind::PolygonGroup);
    }
    LayerElementVertexColor* VertexColors() const
    {
        return Slot<LayerElementVertexColor>(LayerKind::VertexColor);
    }
    LayerElementSmoothing* Smoothing() const
    {
        return Slot<LayerElementSmoothing>(LayerKind::Smoothing);
    }
    LayerElementCrease* VertexCrease() const
    {
        return Slot<LayerElementCrease>(LayerKind::VertexCrease);
    }
    LayerElementCrease* EdgeCrease() const
    {
        return Slot<LayerElementCrease>(LayerKind::EdgeCrease);
    }
    LayerElementHole* Hole() const { return Slot<LayerElementHole>(LayerKind::Hole); }
    LayerElementUserData* UserData() const;
    LayerElementVisibility* Visibility() const
    {
        return Slot<LayerElementVisibility>(LayerKind::Visibility);
    }
    // Channel kinds 14 to 30; null for any other kind.
    LayerElementUV* UVs(int32_t channelKind) const;
    LayerElementTexture* Textures(int32_t channelKind) const;

    void AssignNormals(LayerElementNormal* element) { SetSlot(LayerKind::Normal, element); }
    void AssignBinormals(LayerElementBinormal* element) { SetSlot(LayerKind::Binormal, element); }
    void AssignTangents(LayerElementTangent* element) { SetSlot(LayerKind::Tangent, element); }
    void AssignMaterials(LayerElementMaterial* element);
    void AssignPolygonGroups(LayerElementPolygonGroup* element)
    {
        SetSlot(LayerKind::PolygonGroup, element);
    }
    void AssignVertexColors(LayerElementVertexColor* element)
    {
        SetSlot(LayerKind::VertexColor, element);
    }
    void AssignSmoothing(LayerElementSmoothing* element) { SetSlot(LayerKind::Smoothing, element); }
    void AssignVertexCrease(LayerElementCrease* element)
    {
        SetSlot(LayerKind::VertexCrease, element);
    }
    void AssignEdgeCrease(LayerElementCrease* element) { SetSlot(LayerKind::EdgeCrease, element); }
    void AssignHole(LayerElementHole* element) { SetSlot(LayerKind::Hole, element); }
    void AssignUserData(LayerElementUserData* element);
    void AssignVisibility(LayerElementVisibility* element)
    {
        SetSlot(LayerKind::Visibility, element);
    }
    // Nothing for a kind outside 14 to 30; the diffuse channel (14) also fills the kind-6 slot.
    void AssignUVs(LayerElementUV* element, int32_t channelKind);
    // Nothing for a kind outside 14 to 30. A non-null element gets one reference and the
    // channel's data type.
    void AssignTextures(int32_t channelKind, LayerElementTexture* element);

    // Kinds 1 to 13: that slot; 14 to 30: the UV slot with the flag, else the texture slot;
    // null for any other kind.
    LayerElement* ElementOfKind(int32_t kind, bool uv) const;
    // The same slot choice; stores the pointer only (kind 6 and channel 14 are not tied here).
    void AssignElementOfKind(LayerElement* element, int32_t kind, bool uv);
    // A new element of the kind for the owner, with an empty name, stored in its slot (an
    // element already there is overwritten, not released). Kind 12 makes nothing and returns
    // what the slot holds; channel kinds make a UV element with the flag, else a texture
    // element (without reference or channel data type).
    LayerElement* CreateElementOfKind(int32_t kind, bool uv);

    // Channels 14 to 30 that have a UV element: how many, which (ascending), and the elements.
    int32_t UVChannelCount() const;
    KitArray<int32_t> UVChannelKinds() const;
    KitArray<LayerElementUV*> UVElementList() const;

    // Empties every slot, releasing each element held (its arrays cleared first).
    void ClearElements();
    // Makes this layer's elements copies of the other's, made for this layer's owner.
    void CopyFrom(const MeshLayer& other);

    // The stream form: for kinds 1 to 13, then for each channel its texture and its UV element,
    // a record of kind number, presence byte and the element's own form.
    bool WriteTo(CallerStream& stream);
    bool ReadFrom(CallerStream& stream);

    // The layer record plus every element of kinds 1 to 13 and every texture and UV element
    // (so the diffuse UV element counts twice).
    int64_t MemorySize() const;

private:
    template <class T> T* Slot(int32_t kind) const { return static_cast<T*>(kinds_[kind - 1]); }
    void SetSlot(int32_t kind, LayerElement* element) { kinds_[kind - 1] = element; }
    // The slot that ElementOfKind reads; null for kinds outside both ranges.
    LayerElement** SlotOf(int32_t kind, bool uv);
    // Empties every slot that holds the element.
    void ForgetElement(const LayerElement* element);

    FbxLayerContainer* owner_;
    LayerElement* kinds_[LayerKind::LastPlain] = {};
    LayerElement* uvs_[LayerKind::ChannelCount] = {};
    LayerElement* textures_[LayerKind::ChannelCount] = {};
};

} // namespace kit
