/*
 * Keeps a material element's direct array and its node's material links in step. BeforeAccess
 * fills an empty array from the node's materials, and AfterWrite relinks the node's materials in
 * the array's order, then relinks the ones it held before that the array no longer names.
 * AllocateArrays creates the buffer and hands it to the direct array. AttachToContainer and
 * JoinUnbound decide which node, if any, the buffer mirrors.
 */
#include "geometry/LayerElementMaterial.h"

#include "geometry/FbxLayerContainer.h"
#include "geometry/MaterialLinks.h"
#include "objects/ConnectionHolder.h"
#include "objects/ObjectFilter.h"
#include "scene/FbxNode.h"

#include <cstring>

namespace kit
{

FbxNode* MaterialElementBuffer::MirroredNode() const
{
    // With no owner nothing is mirrored. The node is looked up on every call, so the index means
    // whichever node sits at that position now.
    return owner_ ? owner_->OwnerNodeAt(nodeIndex_) : nullptr;
}

void MaterialElementBuffer::BeforeAccess()
{
    // Only an empty array is filled, so values already written are never replaced by the node's
    // list.
    if (ObjectTearDownSwitch() || Count() > 0)
        return;
    FbxNode* node = MirroredNode();
    if (!node)
        return;
    const KitArray<FbxObject*> materials = ListMaterials(*node);
    // A failed resize leaves the count at 0 and the array empty.
    if (materials.IsEmpty() || !ResizeExact(materials.Count()))
        return;
    std::memcpy(Data(), materials.Items(), size_t(materials.Count()) * sizeof(FbxObject*));
}

void MaterialElementBuffer::AfterWrite()
{
    if (ObjectTearDownSwitch())
        return;
    FbxNode* node = MirroredNode();
    if (!node)
        return;
    const ObjectFilter materialFilter = MaterialFilter();
    if (materialFilter.IsEmpty())
        return;
    // Taken before unlinking so the old materials can be linked again afterwards.
    const KitArray<FbxObject*> previous = ListMaterials(*node);
    const PropertyRef& root = node->RootProperty();
    // Only links passing the material filter go; the array's non-null entries are then linked in
    // array order, each once even if repeated.
    root.UnlinkSourceObjectsOf(materialFilter);
    for (int32_t i = 0; i < Count(); ++i)
    {
        FbxObject* material;
        std::memcpy(&material, At(i), sizeof(material));
        if (material && !root.HasSourceObject(material))
            root.LinkSourceObject(material, 0);
    }
    // Materials the array dropped stay linked, behind the array's.
    for (FbxObject* material : previous)
        if (!root.HasSourceObject(material))
            root.LinkSourceObject(material, 0);
}

void LayerElementMaterial::AttachToContainer(FbxLayerContainer* container, int32_t nodeIndex)
{
    JoinContainer(container);
    if (buffer_)
        buffer_->SetOwner(container, nodeIndex);
}

void LayerElementMaterial::JoinUnbound(FbxLayerContainer* container)
{
    JoinContainer(container);
    if (buffer_)
        buffer_->SetOwner(nullptr, 0);
}

bool LayerElementMaterial::AllocateArrays()
{
    if (!LayerElement::AllocateArrays())
        return false;
    // The direct array owns the buffer from here; buffer_ only points at it.
    buffer_ = KitNew<MaterialElementBuffer>();
    if (!buffer_)
        return false;
    direct_->ReplaceBuffer(buffer_);
    return true;
}

} // namespace kit
