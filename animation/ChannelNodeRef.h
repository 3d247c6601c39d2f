// A handle on a node of a channel tree, as the legacy readers hold one: it owns nothing (Destroy
// deletes the tree it points to), and a null handle answers neutral values.
#pragma once

#include <cstdint>

namespace kit
{

class AnimCurveChannelNode;
class AnimKeyCurve;
class FbxAnimCurveNode;

class ChannelNodeRef
{
public:
    ChannelNodeRef() = default;
    explicit ChannelNodeRef(AnimCurveChannelNode* node) : node_(node) {}

    AnimCurveChannelNode* Get() const { return node_; }
    bool IsNull() const { return node_ == nullptr; }
    // Null for a null handle.
    const char* Name() const;
    ChannelNodeRef LinkedNode() const;
    ChannelNodeRef FindLayerNode(int32_t layerId) const;
    int ChildCount() const;
    // Null when i is not below the count.
    ChannelNodeRef ChildAt(int i) const;
    // i = -1: the node's own curve; else child i's (null past the children).
    AnimKeyCurve* KeyCurveAt(int i) const;
    // The same slots; the curve there before is not destroyed (it belongs elsewhere).
    void SetKeyCurveAt(AnimKeyCurve* curve, int i) const;
    // By name ignoring case; "T", "R" and "S" also by their value types. Null for a null name.
    ChannelNodeRef FindChild(const char* name) const;

    // A new free node with the name and no value type; null when memory runs out.
    static ChannelNodeRef Create(const char* name);
    // The curve node's channel tree, built when absent.
    static ChannelNodeRef FromCurveNode(FbxAnimCurveNode* curveNode);
    // Unhooks and deletes the curve node's tree.
    static void ReleaseFromCurveNode(FbxAnimCurveNode* curveNode);
    // Deletes the tree, its key curves with it (a free tree's storages are its own: the 5.x
    // read copies keys into curves), and empties the handle.
    void Destroy();

private:
    AnimCurveChannelNode* node_ = nullptr;
};

} // namespace kit
