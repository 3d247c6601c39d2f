// The channel tree behind a curve node: it shares the key storages of the channels' curves, so
// that quaternion interpolation, take conversion and the curve filters see the node's keys as a
// tree. Storages the tree made for channels without curve are its own (owned 1); all others are
// taken out of the tree before it goes.
#include "animation/FbxAnimCurveNode.h"

#include "animation/AnimCurveChannelNode.h"
#include "animation/AnimEvalStateCache.h"
#include "animation/AnimKeyCurve.h"
#include "animation/AnimValueType.h"
#include "animation/FbxAnimCurveKFCurve.h"
#include "foundation/KitMemory.h"

namespace kit
{

namespace
{

// The storage of the channel's first curve when it is a key-frame curve; null otherwise.
AnimKeyCurve* CurveStorage(FbxAnimCurve* curve, bool push)
{
    if (!curve || !curve->ClassOf().IsA(FbxAnimCurveKFCurve::ClassId))
        return nullptr;
    auto* keyframes = static_cast<FbxAnimCurveKFCurve*>(curve);
    return push ? keyframes->KeyCurve() : keyframes->StoredKeys();
}

const AnimValueType* RootTypeOf(FbxAnimCurveNode::ValueKind kind)
{
    switch (kind)
    {
    case FbxAnimCurveNode::kTranslationValue:
        return AnimValueTypeTable(AnimValueType::kTranslation);
    case FbxAnimCurveNode::kRotationValue:
    case FbxAnimCurveNode::kQuaternionValue:
        return AnimValueTypeTable(AnimValueType::kLclRotation);
    case FbxAnimCurveNode::kScalingValue:
        return AnimValueTypeTable(AnimValueType::kScaling);
    default:
        return AnimValueTypeTable(AnimValueType::kNumber);
    }
}

// The tree node that holds channel i: child i, or the root of a tree without children.
AnimCurveChannelNode* ChannelHolder(AnimCurveChannelNode* tree, int channel)
{
    if (tree->ChildCount() == 0)
        return channel == 0 ? tree : nullptr;
    return tree->ChildAt(channel);
}

} // namespace

AnimCurveChannelNode* FbxAnimCurveNode::ChannelTree(bool existingOnly)
{
    if (channelTree_ || existingOnly)
        return channelTree_;
    const AnimValueType* type = RootTypeOf(kind_);
    AnimCurveChannelNode* tree =
        AnimCurveChannelNode::Create(ReadName(), ReadName(), type, type->DefaultLayerType());
    if (!tree)
        return nullptr;
    if (kind_ == kRotationValue || kind_ == kQuaternionValue)
        tree->SetQuaternionMode(quaternionMode_);

    const int channels = CountChannels();
    treeChannels_ = static_cast<TreeChannel*>(
        KitCalloc(size_t(channels > 0 ? channels : 1), sizeof(TreeChannel)));
    if (!treeChannels_)
    {
        AnimCurveChannelNode::Delete(tree);
        return nullptr;
    }
    treeChannelCount_ = channels;
    channelTree_ = tree;
    const AnimValueType* number = AnimValueTypeTable(AnimValueType::kNumber);
    for (int i = 0; i < channels; ++i)
    {
        const PropertyRef channel = ChannelPropertyAt(i);
        AnimCurveChannelNode* holder = tree;
        if (channels > 1)
        {
            holder = AnimCurveChannelNode::Create(channel.NameChars(), channel.NameChars(), number);
            if (!holder || tree->AppendChild(holder) < 0)
            {
                AnimCurveChannelNode::Delete(holder);
                DropChannelTree();
                return nullptr;
            }
        }
        AnimKeyCurve* keys = CurveStorage(FirstCurveOn(channel), true);
        if (!keys)
        {
            if (!(keys = AnimKeyCurve::Create()))
            {
                DropChannelTree();
                return nullptr;
            }
            treeChannels_[i].owned = 1;
        }
        treeChannels_[i].keysSerial = keys->Serial();
        keys->SetDefaultValue(float(channel.ValueAsDouble()));
        holder->SetKeyCurve(keys, false);
    }
    treeGraphVersion_ = AnimationGraphVersion();
    treeKeyEdits_ = KeyStorageGlobals::KeyEditCount();
    return tree;
}

void FbxAnimCurveNode::UnhookChannelTree()
{
    AnimCurveChannelNode* tree = channelTree_;
    if (!tree)
        return;
    // Walked by the tree's own channels: a channel added or removed since cannot make a
    // curve's storage die with the tree.
    const int holders = tree->ChildCount() > 0 ? tree->ChildCount() : 1;
    for (int i = 0; i < holders; ++i)
    {
        AnimCurveChannelNode* holder = ChannelHolder(tree, i);
        AnimKeyCurve* keys = holder ? holder->KeyCurve() : nullptr;
        if (!keys)
            continue;
        const bool curveOwns = keys == CurveStorage(FirstCurveOn(ChannelPropertyAt(i)), false);
        const bool treeOwns = treeChannels_ && i < treeChannelCount_ && treeChannels_[i].owned == 1;
        if (curveOwns || !treeOwns)
            holder->SetKeyCurve(nullptr, false);
    }
    KitFree(treeChannels_);
    treeChannels_ = nullptr;
    treeChannelCount_ = 0;
    if (AnimCurveChannelNode* warp = tree->LinkedNode())
    {
        // The warp belongs to whoever made it: letting go of it must not destroy it.
        warp->Hold();
        tree->SetLinkedNode(nullptr);
        warp->Unhold();
    }
    tree->ClearContent();
}

void FbxAnimCurveNode::DropChannelTree()
{
    UnhookChannelTree();
    AnimCurveChannelNode::Delete(channelTree_);
    channelTree_ = nullptr;
}

void FbxAnimCurveNode::ClearChannelOwnership(int channel)
{
    if (treeChannels_ && channel >= 0 && channel < treeChannelCount_)
        treeChannels_[channel].owned = 0;
}

int FbxAnimCurveNode::ChannelOwnership(int channel) const
{
    return treeChannels_ && channel >= 0 && channel < treeChannelCount_
               ? treeChannels_[channel].owned
               : 0;
}

void FbxAnimCurveNode::SyncChannelDefaults()
{
    const int channels = CountChannels();
    for (int i = 0; i < channels; ++i)
    {
        const PropertyRef channel = ChannelPropertyAt(i);
        if (const AnimKeyCurve* keys = CurveStorage(FirstCurveOn(channel), true))
        {
            channel.AssignAsDouble(keys->DefaultValue());
            continue;
        }
        AnimCurveChannelNode* holder = channelTree_ ? ChannelHolder(channelTree_, i) : nullptr;
        if (const AnimKeyCurve* keys = holder ? holder->KeyCurve() : nullptr)
            channel.AssignAsDouble(keys->DefaultValue());
    }
}

bool FbxAnimCurveNode::TreeMatchesChannels()
{
    const KitArray<ChannelSource>& sources = ChannelSources();
    const int holders = channelTree_->ChildCount() > 0 ? channelTree_->ChildCount() : 1;
    if (sources.Count() != holders || sources.Count() != treeChannelCount_)
        return false;
    for (int i = 0; i < sources.Count(); ++i)
    {
        const AnimCurveChannelNode* holder = ChannelHolder(channelTree_, i);
        const AnimKeyCurve* keys = CurveStorage(sources[i].curve, false);
        const bool same =
            keys ? holder->KeyCurve() == keys && treeChannels_[i].keysSerial == keys->Serial()
                 : treeChannels_[i].owned == 1;
        if (!same)
            return false;
    }
    return true;
}

AnimCurveChannelNode* FbxAnimCurveNode::TreeForEvaluation()
{
    const uint64_t version = AnimationGraphVersion();
    if (channelTree_ && version != treeGraphVersion_)
    {
        // Curves came or went somewhere: the tree must not read a storage that is gone.
        if (!TreeMatchesChannels())
            DropChannelTree();
        treeGraphVersion_ = version;
    }
    AnimCurveChannelNode* tree = ChannelTree(false);
    const uint64_t edits = KeyStorageGlobals::KeyEditCount();
    if (tree && edits != treeKeyEdits_)
    {
        tree->ClearCandidate(0, true);
        treeKeyEdits_ = edits;
    }
    return tree;
}

} // namespace kit
