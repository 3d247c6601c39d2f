// The node attribute that holds layers: the part of every geometry that keeps its MeshLayers and
// the layer elements made for it. The container owns both: clearing its layers (and its
// destruction) destroys every element it lists, whatever layer held it. Elements belong to the
// container they were made for; only that container's layers hold them.
//
// Also here: the layer queries readers and the converter use (the n-th layer having an element
// of a kind), adding textures and materials to layers, and the 17 texture channels (kinds 14 to
// 30) in the order of the material channel table.
#pragma once

#include "foundation/KitArray.h"
#include "geometry/LayerElementKind.h"
#include "geometry/MeshLayer.h"
#include "scene/FbxNodeAttribute.h"

#include <cstdint>

namespace kit
{

class FbxNode;
class LayerElement;
class LayerElementMaterial;
class LayerElementTexture;

// The material property names of the texture channels: channel c is layer kind 14 + c.
inline constexpr const char* kMaterialChannelNames[LayerKind::ChannelCount] = {
    "DiffuseColor",
    "DiffuseFactor",
    "EmissiveColor",
    "EmissiveFactor",
    "AmbientColor",
    "AmbientFactor",
    "SpecularColor",
    "SpecularFactor",
    "ShininessExponent",
    "NormalMap",
    "Bump",
    "TransparentColor",
    "TransparencyFactor",
    "ReflectionColor",
    "ReflectionFactor",
    "DisplacementColor",
    "VectorDisplacementColor"};

class FbxLayerContainer : public ObjectClass<FbxLayerContainer, FbxNodeAttribute>
{
public:
    // Operations that make layers on demand up to an index (which may come from a file) stop
    // short of this many layers.
    static constexpr int32_t kMaxLayerCount = 1024;

    // Only for allocators.
    FbxLayerContainer(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}
    ~FbxLayerContainer() override;

    // --- Layers ---
    // The new layer's index, or -1.
    int32_t AddLayer();
    int32_t LayerCount() const { return layers_.Count(); }
    // Null outside 0 .. count - 1.
    MeshLayer* LayerAt(int32_t index) const;
    // Layers having an element of the kind: with the flag, a UV element of channel kinds 14 to
    // 30 (so kinds 1 to 13 count none); without it, MeshLayer::ElementOfKind (kind, false).
    int32_t LayerCountOfKind(int32_t kind, bool uv) const;
    // The index of the n-th layer (from 0) having MeshLayer::ElementOfKind (kind, uv); -1.
    int32_t NthLayerIndexOfKind(int32_t n, int32_t kind, bool uv) const;
    MeshLayer* NthLayerOfKind(int32_t n, int32_t kind, bool uv) const;
    // How many layers before the given one have an element of the kind; -1 when that layer
    // does not exist or has none.
    int32_t LayerOrdinalOfKind(int32_t layerIndex, int32_t kind, bool uv) const;
    // Deletes every layer and destroys every element made for the container.
    void ClearLayers();
    // Replaces the layers by copies of another container's, made for this one.
    void CopyLayers(const FbxLayerContainer& other);

    // --- The element list (kept by LayerElement::AttachToContainer and its release) ---
    // The element's position, or -1 for null.
    int32_t RegisterElement(LayerElement* element);
    // Removes the first occurrence, if any.
    void UnregisterElement(LayerElement* element);
    int32_t ElementCount() const { return elements_.Count(); }
    LayerElement* ElementAt(int32_t index) const;

    // --- Textures and materials (layer index, channel kind 14 to 30) ---
    int32_t TextureCountInLayer(int32_t layer, int32_t channelKind) const;
    // An FbxTexture, or null.
    FbxObject* TextureInLayer(int32_t n, int32_t layer, int32_t channelKind) const;
    // Adds the texture to the channel's texture element of the layer (both made as needed) and
    // connects it to the owner scene; its index in the element, or -1.
    int32_t AddTextureToLayer(FbxObject* texture, int32_t layer, int32_t channelKind);
    int32_t IndexOfTextureByName(const char* name, int32_t layer, int32_t channelKind) const;
    // Without the per-layer flag: connects the material to the node (the owner node for null)
    // and returns its index among the node's materials, -1 when the link fails. With it: adds
    // the material to the layer's material element; -1 when it is already there.
    int32_t AddMaterialToLayer(FbxObject* material, int32_t layer, FbxNode* node, bool perLayer);
    // The materials of the node, or of the owner node for null; 0, null or -1 without a node.
    int32_t MaterialCount(const FbxNode* node) const;
    FbxObject* MaterialAt(int32_t n, const FbxNode* node) const;
    int32_t IndexOfMaterialNamed(const char* name, const FbxNode* node) const;
    // A direct material element of the layer becomes IndexToDirect with indices 0 .. n - 1.
    bool MaterialsToIndexToDirect(int32_t layer);

    // The node using the container first; null when none.
    FbxNode* OwnerNode() const { return OwnerNodeAt(0); }

    // A mesh's polygons, for turning per-polygon layer values into per-corner ones: the count,
    // -1 for a container without polygons, and each polygon's size (-1 out of range). FbxMesh
    // answers both.
    virtual int32_t PolygonCount() const { return -1; }
    virtual int32_t PolygonSizeAt(int32_t) const { return -1; }

    // A copy of another container of the same class: properties, then the layers.
    FbxObject* CopyFrom(const FbxObject& other) override;
    void TearDown(bool recursive) override;
    // Also moves the layers' textures into the document the container joins.
    void AttachToDocument(FbxObject* document) override;
    // When the container is linked to a node, its material elements bind to that node.
    bool OnConnectionEvent(const ConnectionEvent& event) override;

protected:
    // The layer at the index, appending empty layers up to it; null for a negative index or
    // one at or beyond kMaxLayerCount.
    MeshLayer* LayerMadeUpTo(int32_t index);

private:
    // The texture element of the layer's channel; null when either is missing.
    LayerElementTexture* TextureElement(int32_t layer, int32_t channelKind) const;
    const FbxNode* NodeOrOwner(const FbxNode* node) const { return node ? node : OwnerNode(); }
    void RebindMaterialElements();

    KitArray<MeshLayer*> layers_;
    KitArray<LayerElement*> elements_;
};

// The container's hook only looks at links made.
template <> struct ConnectionHookKinds<bool (FbxLayerContainer::*)(const ConnectionEvent&)>
{
    static constexpr uint32_t value = ConnectionEvent::Bit(ConnectionEvent::kLinkAttempted);
};

} // namespace kit
