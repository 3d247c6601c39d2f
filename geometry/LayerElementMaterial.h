// The per-polygon (or per-vertex ...) material assignment of a layer: a direct array of
// FbxSurfaceMaterial references and an index array into it. Bound to its container and a node
// using the container, the direct array mirrors that node's materials (MaterialElementBuffer):
// an empty array shows the node's materials on first access, and after every write the node's
// material links follow the array's order.
#pragma once

#include "geometry/LayerElement.h"
#include "geometry/LayerElementBuffer.h"

namespace kit
{

class FbxNode;

class MaterialElementBuffer final : public LayerElementBuffer
{
public:
    MaterialElementBuffer() : LayerElementBuffer(sizeof(void*)) {}

    // The container whose node at nodeIndex (among the nodes using it) the buffer mirrors;
    // a null owner mirrors nothing.
    void SetOwner(FbxLayerContainer* owner, int32_t nodeIndex)
    {
        owner_ = owner;
        nodeIndex_ = nodeIndex;
    }
    FbxLayerContainer* Owner() const { return owner_; }
    int32_t NodeIndex() const { return nodeIndex_; }

    // Both do nothing while objects are being destroyed in bulk.
    void BeforeAccess() override;
    void AfterWrite() override;

private:
    FbxNode* MirroredNode() const;

    FbxLayerContainer* owner_ = nullptr;
    int32_t nodeIndex_ = 0;
};

class LayerElementMaterial final
    : public LayerElementOf<LayerElementMaterial, StandardDataType::LayerElementMaterial>
{
public:
    // Also binds the direct array to the container's node at nodeIndex.
    void AttachToContainer(FbxLayerContainer* container, int32_t nodeIndex) override;
    // Binds again to the present owner with another node.
    void SelectNode(int32_t nodeIndex) { AttachToContainer(Owner(), nodeIndex); }
    // Enters the container's element list without binding to a node.
    void JoinUnbound(FbxLayerContainer* container);
    MaterialElementBuffer* Buffer() const { return buffer_; }

protected:
    bool AllocateArrays() override;

private:
    MaterialElementBuffer* buffer_ = nullptr; // owned by the direct array
};

} // namespace kit
