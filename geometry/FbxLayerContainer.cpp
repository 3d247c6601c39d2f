/*
 * Keeps the container's layers and the list of elements made for it; ClearLayers destroys both
 * together, and the destructor and TearDown call it. The layer queries scan the layers in order,
 * counting only those that have an element of the asked kind. Textures and materials reach a layer
 * through LayerMadeUpTo, which appends empty layers up to the asked index, and each is linked to
 * the owner scene before it is appended to an element's direct array. When a node links to the
 * container, the connection hook rebinds every material element to that node.
 */
#include "geometry/FbxLayerContainer.h"

#include "geometry/LayerElementMaterial.h"
#include "geometry/LayerElementTexture.h"
#include "geometry/MaterialLinks.h"
#include "objects/ConnectionEvent.h"
#include "scene/FbxNode.h"

#include <algorithm>
#include <cstring>

namespace kit
{

namespace
{

// The object starts null, then CopyAt reads the entry at the index with the Reference type code.
FbxObject* ReferenceAt(const LayerDataArray& array, int32_t index)
{
    FbxObject* object = nullptr;
    array.CopyAt(index, &object, TypeCode::Reference);
    return object;
}

} // namespace

FbxLayerContainer::~FbxLayerContainer()
{
    // This also destroys every listed element, not only the layers.
    ClearLayers();
}

// --- Layers ---

int32_t FbxLayerContainer::AddLayer()
{
    // The layer is made for this container; if the append fails, the negative index is returned
    // and the layer is deleted.
    MeshLayer* layer = KitNew<MeshLayer>(this);
    if (!layer)
        return -1;
    const int32_t index = layers_.Append(layer);
    if (index < 0)
        KitDelete(layer);
    return index;
}

MeshLayer* FbxLayerContainer::LayerAt(int32_t index) const
{
    return index >= 0 && index < layers_.Count() ? layers_[index] : nullptr;
}

MeshLayer* FbxLayerContainer::LayerMadeUpTo(int32_t index)
{
    // For example, index 2 on a container with no layers appends three layers and returns the last
    // one; a failed append returns null and keeps the layers already added.
    if (index < 0 || index >= kMaxLayerCount)
        return nullptr;
    while (index >= layers_.Count())
        if (AddLayer() < 0)
            return nullptr;
    return layers_[index];
}

int32_t FbxLayerContainer::LayerCountOfKind(int32_t kind, bool uv) const
{
    int32_t count = 0;
    // With the flag, only the layer's UV element of the kind counts; without it, ElementOfKind
    // with false.
    for (const MeshLayer* layer : layers_)
        count += (uv ? layer->UVs(kind) != nullptr : layer->ElementOfKind(kind, false) != nullptr)
                     ? 1
                     : 0;
    return count;
}

int32_t FbxLayerContainer::NthLayerIndexOfKind(int32_t n, int32_t kind, bool uv) const
{
    for (int32_t i = 0; i < layers_.Count(); ++i)
        if (layers_[i]->ElementOfKind(kind, uv) && n-- == 0)
            return i;
    return -1;
}

MeshLayer* FbxLayerContainer::NthLayerOfKind(int32_t n, int32_t kind, bool uv) const
{
    return LayerAt(NthLayerIndexOfKind(n, kind, uv));
}

int32_t FbxLayerContainer::LayerOrdinalOfKind(int32_t layerIndex, int32_t kind, bool uv) const
{
    const MeshLayer* layer = LayerAt(layerIndex);
    if (!layer || !layer->ElementOfKind(kind, uv))
        return -1;
    // Starting at -1 and counting the matching layers up to and including this one gives the
    // number of matches before it: matches at 0 and 2 with layerIndex 2 give -1 + 2 = 1.
    int32_t ordinal = -1;
    for (int32_t i = 0; i <= layerIndex; ++i)
        ordinal += layers_[i]->ElementOfKind(kind, uv) ? 1 : 0;
    return ordinal;
}

void FbxLayerContainer::ClearLayers()
{
    layers_.DeleteAllAndFree();
    // With the layers gone nothing holds an element any more, whatever its reference count
    // said (a texture element taken into two channels counts two).
    elements_.DeleteAllAndFree();
}

void FbxLayerContainer::CopyLayers(const FbxLayerContainer& other)
{
    // Copying from itself would clear the source before reading it.
    if (&other == this)
        return;
    const int32_t count = other.LayerCount();
    ClearLayers();
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t index = AddLayer();
        // A failed append stops the copy, leaving the layers copied so far.
        if (index < 0)
            return;
        // The new layer belongs to this container; only the other layer's contents are copied into
        // it.
        layers_[index]->CopyFrom(*other.layers_[i]);
    }
}

// --- The element list ---

int32_t FbxLayerContainer::RegisterElement(LayerElement* element)
{
    if (!element)
        return -1;
    // Room for a geometry's usual few elements at once, rather than growth from one.
    constexpr int kFirstRoom = 4;
    // Capacity is reserved only on the first registration, so later ones grow the array normally.
    if (elements_.IsEmpty())
        elements_.ReserveCapacity(kFirstRoom);
    return elements_.Append(element);
}

void FbxLayerContainer::UnregisterElement(LayerElement* element)
{
    elements_.Remove(element);
}

LayerElement* FbxLayerContainer::ElementAt(int32_t index) const
{
    return index >= 0 && index < elements_.Count() ? elements_[index] : nullptr;
}

// --- Textures and materials ---

LayerElementTexture* FbxLayerContainer::TextureElement(int32_t layer, int32_t channelKind) const
{
    const MeshLayer* found = LayerAt(layer);
    return found ? found->Textures(channelKind) : nullptr;
}

int32_t FbxLayerContainer::TextureCountInLayer(int32_t layer, int32_t channelKind) const
{
    const LayerElementTexture* element = TextureElement(layer, channelKind);
    if (!element)
        return 0;
    // Direct mode counts the array's own texture references.
    if (element->UsesDirectArray())
        return element->DirectArray()->Count();
    // Index mode: the node's textures, as many as the index array names.
    const int32_t count = element->IndexArray()->Count();
    KitArray<int32_t> indices;
    // An empty index array, or no memory for the copy, counts 0.
    if (count <= 0 || !indices.SetSize(count))
        return 0;
    for (int32_t i = 0; i < count; ++i)
        element->IndexArray()->CopyAt(i, &indices[i], TypeCode::Integer);
    // Sorting lets unique count distinct indices: 2, 0, 2 becomes 0, 2, 2, which is 2 distinct.
    // The result is capped by the node's texture count, so with one texture it is 1.
    std::sort(indices.begin(), indices.end());
    const int32_t distinct = int32_t(std::unique(indices.begin(), indices.end()) - indices.begin());
    const int32_t textures = TextureSourceCount(OwnerNode());
    return distinct < textures ? distinct : textures;
}

FbxObject* FbxLayerContainer::TextureInLayer(int32_t n, int32_t layer, int32_t channelKind) const
{
    const LayerElementTexture* element = TextureElement(layer, channelKind);
    if (!element)
        return nullptr;
    if (element->UsesDirectArray())
        return n >= 0 ? ReferenceAt(*element->DirectArray(), n) : nullptr;
    return TextureSourceAt(OwnerNode(), n);
}

int32_t FbxLayerContainer::AddTextureToLayer(FbxObject* texture, int32_t layer, int32_t channelKind)
{
    // Only the texture channel kinds can hold a texture element.
    if (!texture || !LayerKind::IsChannel(channelKind))
        return -1;
    MeshLayer* target = LayerMadeUpTo(layer);
    if (!target)
        return -1;
    LayerElementTexture* element = target->Textures(channelKind);
    if (!element)
    {
        element = LayerElementTexture::Create(this, "");
        if (!element)
            return -1;
        target->AssignTextures(channelKind, element);
    }
    LayerDataArray& textures = *element->DirectArray();
    const int32_t present = textures.IndexOf(&texture);
    // An existing entry returns its index without a second scene link.
    if (present >= 0)
        return present;
    // Without an owner scene the texture is still appended, just not linked.
    if (FbxObject* scene = OwnerScene())
        scene->RootProperty().LinkSourceObject(texture, 0);
    return textures.Append(&texture, TypeCode::Reference);
}

int32_t FbxLayerContainer::IndexOfTextureByName(const char* name, int32_t layer,
                                                int32_t channelKind) const
{
    const LayerElementTexture* element = TextureElement(layer, channelKind);
    if (!element || !name)
        return -1;
    const int32_t count = element->DirectArray()->Count();
    for (int32_t i = 0; i < count; ++i)
    {
        const FbxObject* texture = ReferenceAt(*element->DirectArray(), i);
        // Null entries are skipped; names are compared exactly with strcmp.
        if (texture && std::strcmp(texture->ReadName(), name) == 0)
            return i;
    }
    return -1;
}

int32_t FbxLayerContainer::AddMaterialToLayer(FbxObject* material, int32_t layer, FbxNode* node,
                                              bool perLayer)
{
    if (!material)
        return -1;
    // Node-level materials touch no layer, and the layer index is not used on this path.
    if (!perLayer)
    {
        FbxNode* target = node ? node : OwnerNode();
        if (!target || !target->RootProperty().LinkSourceObject(material, 0))
            return -1;
        // The result is the node's material count less one after a successful link.
        return MaterialSourceCount(target) - 1;
    }
    MeshLayer* target = LayerMadeUpTo(layer);
    if (!target)
        return -1;
    LayerElementMaterial* element = target->Materials();
    if (!element)
    {
        // Listed, so that it dies with the layers, but bound to no node: the materials added
        // here are the layer's own.
        element = LayerElementMaterial::Create(nullptr, "");
        if (!element)
            return -1;
        element->JoinUnbound(this);
        target->AssignMaterials(element);
    }
    LayerDataArray& materials = *element->DirectArray();
    // Unlike textures, a material already in the element returns -1.
    if (materials.IndexOf(&material) >= 0)
        return -1;
    // An AllSame element that already holds a material switches to ByPolygon when a second one is
    // added.
    if (element->MappingMode() == LayerMappingMode::AllSame && materials.Count() >= 1)
        element->SetMappingMode(LayerMappingMode::ByPolygon);
    if (FbxObject* scene = OwnerScene())
        scene->RootProperty().LinkSourceObject(material, 0);
    return materials.Append(&material, TypeCode::Reference);
}

int32_t FbxLayerContainer::MaterialCount(const FbxNode* node) const
{
    return MaterialSourceCount(NodeOrOwner(node));
}

FbxObject* FbxLayerContainer::MaterialAt(int32_t n, const FbxNode* node) const
{
    return MaterialSourceAt(NodeOrOwner(node), n);
}

int32_t FbxLayerContainer::IndexOfMaterialNamed(const char* name, const FbxNode* node) const
{
    const FbxNode* target = NodeOrOwner(node);
    if (!target || !name)
        return -1;
    // The result is the material's position in ListMaterials for the node; names are compared
    // exactly.
    const KitArray<FbxObject*> materials = ListMaterials(*target);
    for (int32_t i = 0; i < materials.Count(); ++i)
        if (std::strcmp(materials[i]->ReadName(), name) == 0)
            return i;
    return -1;
}

bool FbxLayerContainer::MaterialsToIndexToDirect(int32_t layer)
{
    const MeshLayer* found = LayerAt(layer);
    LayerElementMaterial* element = found ? found->Materials() : nullptr;
    // Only a Direct element is converted; any other mode, or a missing layer or element, returns
    // false.
    if (!element || element->ReferenceMode() != LayerReferenceMode::Direct)
        return false;
    element->SetReferenceMode(LayerReferenceMode::IndexToDirect);
    const int32_t count = element->DirectArray()->Count();
    KitArray<int32_t> indices;
    if (count > 0 && !indices.SetSize(count))
        return false;
    for (int32_t j = 0; j < count; ++j)
        indices[j] = j;
    return element->IndexArray()->AssignValues(indices.Items(), count, TypeCode::Integer);
}

// --- Object operations ---

FbxObject* FbxLayerContainer::CopyFrom(const FbxObject& other)
{
    // A different class, or the object itself, is left unchanged.
    if (&other == this || !IsSameClass(&other))
        return this;
    ParentClass::CopyFrom(other);
    CopyLayers(static_cast<const FbxLayerContainer&>(other));
    return this;
}

void FbxLayerContainer::TearDown(bool recursive)
{
    // The layers and elements go before the parent tears the object down.
    ClearLayers();
    ParentClass::TearDown(recursive);
}

void FbxLayerContainer::AttachToDocument(FbxObject* document)
{
    FbxObject* current = DirectDocument();
    // Nothing happens when the document is unchanged or when a document would replace another one
    // directly; the container must be detached first.
    if (document == current || (document && current))
        return;
    // Detaching (null) moves no texture; only the container itself is passed to the parent.
    if (document)
    {
        for (const MeshLayer* layer : layers_)
        {
            // Every texture channel of every layer is visited, from the first channel kind to the
            // last.
            for (int32_t kind = LayerKind::FirstChannel; kind <= LayerKind::LastChannel; ++kind)
            {
                const LayerElementTexture* element = layer->Textures(kind);
                if (!element)
                    continue;
                const LayerDataArray& textures = *element->DirectArray();
                const int32_t count = textures.Count();
                for (int32_t i = 0; i < count; ++i)
                    if (FbxObject* texture = ReferenceAt(textures, i))
                        texture->AttachToDocument(document);
            }
        }
    }
    ParentClass::AttachToDocument(document);
}

bool FbxLayerContainer::OnConnectionEvent(const ConnectionEvent& event)
{
    const bool result = ParentClass::OnConnectionEvent(event);
    // Rebinding happens only when the parent accepted a link attempt, asked on the destination
    // side, from this container's root property to the root property of an FbxNode.
    if (result && event.side == ConnectionEvent::kAskedOnDestination &&
        event.kind == ConnectionEvent::kLinkAttempted && event.source &&
        event.source->SameAs(RootProperty()) && event.destination && event.destination->IsRoot())
    {
        const FbxObject* other = event.destination->OwnerObject();
        if (other && other->RuntimeClassIsA(FbxNode::ClassId))
            RebindMaterialElements();
    }
    return result;
}

// A node now uses the container: each material element shows that node's materials when it
// has none of its own, and is bound to the first node again.
void FbxLayerContainer::RebindMaterialElements()
{
    // The layer count is recomputed on each pass of the loop.
    for (int32_t m = 0; m < LayerCountOfKind(LayerKind::Material, false); ++m)
    {
        const int32_t index = NthLayerIndexOfKind(m, LayerKind::Material, false);
        if (index < 0)
            continue;
        LayerElementMaterial* element = layers_[index]->Materials();
        LayerDataArray& materials = *element->DirectArray();
        // Unbinding first makes the count below the element's own materials, not a node's.
        element->AttachToContainer(nullptr, 0);
        const int32_t ownCount = materials.Count();
        // An empty array, once bound, shows the last node's materials on its first access; the
        // drop below takes them away again unless a lock refuses it, so only then is the
        // showing done (listing a node's materials is the costly part).
        if (ownCount == 0 && materials.IsLocked() &&
            element->ReferenceMode() != LayerReferenceMode::Index)
        {
            // The element is bound to the last node, and the bare Count call is the access that
            // fills the array.
            element->AttachToContainer(this, OwnerNodeCount() - 1);
            materials.Count();
            element->AttachToContainer(nullptr, 0);
        }
        if (ownCount == 0)
            materials.DropAll();
        // Every element ends bound to the container's first node.
        element->AttachToContainer(this, 0);
    }
}

} // namespace kit
