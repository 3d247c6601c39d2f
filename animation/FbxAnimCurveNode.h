// Ties one animated property to one animation layer: a curve node is a source of the layer and
// of the property, and holds one channel property per component of that property ("X", "Y",
// "Z" for a translation) under its compound "d". A channel's value is the component's static
// value; the FbxAnimCurves linked as sources of a channel animate it. A curve node linked as a
// source of another is its child (composite nodes), found by name. "Lcl Translation",
// "Lcl Rotation" and "Lcl Scaling" are known to curve nodes as "T", "R" and "S": every name
// comparison between curve nodes and properties goes through that short form on both sides.
//
// Channels are counted from 0 in creation order; an index outside them reads as absent. Walks
// over child curve nodes enter each node once, whatever loops a file links them into.
#pragma once

#include "foundation/KitArray.h"
#include "foundation/TimeSpan.h"
#include "objects/ObjectClass.h"

#include <cstdint>

namespace kit
{

class AnimCurveChannelNode;
class AnimKeyCurve;
class FbxAnimCurve;
class FbxAnimStack;

class FbxAnimCurveNode : public ObjectClass<FbxAnimCurveNode, FbxObject>
{
public:
    enum ValueKind : int32_t
    {
        kOtherValue = 0,
        kTranslationValue = 1,
        kRotationValue = 2,
        kScalingValue = 3,
        kQuaternionValue = 4,
    };
    // "QuaternionInterpolate": 0 "OFF" to 4 "Squad".
    static constexpr int32_t kMaxQuaternionMode = 4;

    // "T", "R" or "S" for the three local transform properties; any other name as it is, ""
    // for null.
    static const char* ShortTRSName(const char* name);

    // A new curve node inside the scene, named with the short name of the property, with one
    // channel per component of the property's base type (2, 3, 4 or 16; else one channel named
    // like the property), each holding the property's component and flagged animatable. Null
    // without a scene or for an invalid property.
    static FbxAnimCurveNode* CreateForProperty(const PropertyRef& property, FbxObject* scene);

    // --- Channels ---
    int CountChannels() const;
    PropertyRef ChannelPropertyAt(int index) const;
    // Null gives the first channel, "" an invalid handle.
    PropertyRef ChannelPropertyNamed(const char* name) const;
    // 0 for null or "", -1 when no channel has the name.
    int IndexOfChannel(const char* name) const;
    // "" outside the channels.
    KitString ChannelName(int index) const;
    // The channel's value; the fallback when there is no such channel.
    float ChannelValueAt(int index, float fallback) const;
    float ChannelValueNamed(const char* name, float fallback) const;
    // A compare-first write; false without the channel.
    bool WriteChannelValue(int index, double value) const;
    // Destroys the channels after the ones made at creation.
    void DropExtraChannels();

    // --- Curves on channels ---
    // With first, the curve becomes the channel's source 0, the others following in their
    // order; without, a further source. False for a null curve or a missing channel.
    bool AttachCurve(FbxAnimCurve* curve, int channel, bool first);
    bool AttachCurveByChannelName(FbxAnimCurve* curve, const char* channelName, bool first);
    bool AttachCurveToChannelProperty(const PropertyRef& channel, FbxAnimCurve* curve, bool first);
    bool DetachCurve(FbxAnimCurve* curve, int channel);
    // The curveIndex-th curve of this node's channel; null when there is none.
    FbxAnimCurve* CurveOnChannelProperty(int channel, int curveIndex) const;
    // The same on the sub-node of that name (this node when none is found).
    FbxAnimCurve* CurveOnChannel(int channel, int curveIndex, const char* subNodeName) const;
    int CountCurvesOnChannel(int channel, const char* subNodeName) const;
    // This node when its short name is the name's, else the first match depth first among
    // the child curve nodes; null for null or "" or no match.
    FbxAnimCurveNode* FindSubNode(const char* name) const;
    FbxAnimCurveNode* FindSubNodeInChildren(const char* name) const;
    // A new curve in this node's scene on the channel of the named sub-node, its default value
    // the channel's value; null for null or "", no such sub-node or channel, or no scene.
    FbxAnimCurve* NewCurveOnChannel(const char* subNodeName, int channel);
    FbxAnimCurve* NewCurveOnNamedChannel(const char* subNodeName, const char* channelName);
    static void SetCurveDefaultValue(FbxAnimCurve* curve, float value);

    // --- Queries ---
    // A channel whose first curve has a key; not recursive, a pure composite node answers
    // false; recursive, the child curve nodes count too.
    bool HasKeyedChannels(bool recursive) const;
    // Child curve nodes, but no curve and no channel of its own.
    bool IsEmptyComposite() const;
    // Widens the span with the key span of every channel's first curve of this node and of its
    // child curve nodes; true when some curve gave a span.
    bool KeySpanOfChannels(TimeSpan& span) const;
    // Every curve on every channel of every curve node of every layer of the stack.
    static void CollectStackCurves(const FbxAnimStack* stack, KitArray<FbxAnimCurve*>& curves);
    // The same, limited to the curve nodes of the object's properties, in property order.
    static void CollectObjectCurves(const FbxObject* object, const FbxAnimStack* stack,
                                    KitArray<FbxAnimCurve*>& curves);

    // The channels' values at the time into values[0 .. count - 1] (count at most the room
    // of values): a channel with a curve gives the first curve's value, one without its own
    // value. Never writes past count, whatever the channel count; returns how many it wrote.
    int EvaluateChannels(double* values, int count, TimeValue time);
    // False when the room is below the channel count.
    bool EvaluateIntoBuffer(double* values, int capacity, TimeValue time);

    // A channel with its first curve (null: none), as evaluation reads it.
    struct ChannelSource
    {
        PropertyRef channel;
        FbxAnimCurve* curve;
        AnimKeyCurve* keys; // the curve's keys, evaluated directly
    };
    // Every channel in order; made again when the animation graph changes or a channel is added
    // or removed. A caller that keeps a copy across calls (the evaluator samples the same nodes
    // frame after frame) checks ChannelsStamp against the one it copied under, together with
    // AnimationGraphVersion.
    const KitArray<ChannelSource>& ChannelSources();
    // Differs from every earlier stamp of any curve node once the list is made again.
    uint64_t ChannelsStamp();
    // The values of sources[0 .. count - 1] at the time, each curve searched from its hint.
    static void EvaluateSources(const ChannelSource* sources, int count, int32_t* hints,
                                double* values, TimeValue time);

    ValueKind Kind() const { return kind_; }
    void SetKindFromProperty(const PropertyRef& property);
    int32_t ChannelCountAtCreation() const { return channelCountAtCreation_; }
    int32_t QuaternionMode() const { return quaternionMode_; }
    // False for a mode outside 0 .. 4; a node in a mode other than 0 evaluates through its
    // channel tree, which gets the mode too.
    bool SetQuaternionMode(int32_t mode);

    // --- Channel tree ---
    // The tree over the channels' key storages (one child per channel, or the root itself for
    // one channel): an existing tree as it is, else one built unless existingOnly. A channel
    // without curve gets a storage of the tree's own (its ownership byte 1). The node owns the
    // tree; null when memory runs out.
    AnimCurveChannelNode* ChannelTree(bool existingOnly);
    // Takes the curves' storages (and those handed over) out of the tree and empties it.
    void UnhookChannelTree();
    void DropChannelTree();
    // The channel's storage now belongs to a curve.
    void ClearChannelOwnership(int channel);
    // 1 while the tree owns the channel's storage; 0 otherwise or without tree.
    int ChannelOwnership(int channel) const;
    // Each channel takes its first curve's default value, or without one the tree child's.
    void SyncChannelDefaults();

    // The compound "d" that holds the channels.
    PropertyRef channels;

    // --- Object slots ---
    // Names, property values (channels included), channel count and quaternion mode.
    FbxObject* CopyFrom(const FbxObject& other) override;
    void InitProperties(FbxObject* source) override;
    void TearDown(bool recursive) override;
    // A link made or removed changes what evaluation finds; one to a property also drops that
    // property's evaluated state.
    bool OnConnectionEvent(const ConnectionEvent& event) override;

    // Only for allocators.
    FbxAnimCurveNode(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}

protected:
    void BuildClassProperties(bool firstObject) override;

private:
    // The child curve nodes, linked as sources of the root property.
    int CountChildNodes() const;
    FbxAnimCurveNode* ChildNodeAt(int index) const;
    // Calls visit for every curve node below this one (and first for this one with
    // includeSelf), each once, depth first, parent before children; a visit that returns true
    // ends the walk with that node, which is returned (else null).
    template <class Visit>
    const FbxAnimCurveNode* FindInSubtree(bool includeSelf, Visit&& visit) const;
    FbxAnimCurve* FirstCurveOn(const PropertyRef& channel) const;
    bool HasOwnKeyedChannel() const;

    // Whether sources_ lists the channels there are now, in their order.
    bool SourcesMatchChannels() const;
    // Whether the tree holds the storages the channels' curves have now (the very ones, not
    // later ones at the same addresses).
    bool TreeMatchesChannels();
    // The tree to evaluate through, made again when the curves moved, its cached values
    // forgotten once keys were edited.
    AnimCurveChannelNode* TreeForEvaluation();

    KitArray<ChannelSource> sources_;
    uint64_t sourcesVersion_ = 0;
    // PropertyStore::ShapeChangeCount when the list was last seen to match the channels.
    uint64_t sourcesShapes_ = 0;
    uint64_t channelsStamp_ = 0;
    int32_t* hints_ = nullptr;
    int32_t hintCount_ = 0;
    AnimCurveChannelNode* channelTree_ = nullptr;
    // What the tree holds for a channel: the storage's serial (a curve's storage later made at
    // the same address is another) and whether the tree owns it.
    struct TreeChannel
    {
        uint64_t keysSerial;
        uint8_t owned;
    };
    // One per channel while the tree exists.
    TreeChannel* treeChannels_ = nullptr;
    int32_t treeChannelCount_ = 0;
    // AnimationGraphVersion and KeyStorageGlobals::KeyEditCount when the tree was last checked.
    uint64_t treeGraphVersion_ = 0;
    uint64_t treeKeyEdits_ = 0;
    ValueKind kind_ = kOtherValue;
    int16_t quaternionMode_ = 0;
    uint8_t channelCountAtCreation_ = 0;
};

// The curve node's hook only looks at links made and removed.
template <> struct ConnectionHookKinds<bool (FbxAnimCurveNode::*)(const ConnectionEvent&)>
{
    static constexpr uint32_t value = ConnectionEvent::Bit(ConnectionEvent::kLinkAttempted) |
                                      ConnectionEvent::Bit(ConnectionEvent::kUnlinkAttempted);
};

// The curve node's hook only marks the animation graph changed and drops an evaluator's record
// of the property it animated, which goes with the same manager.
template <>
struct ConnectionHookQuietInBulkTeardown<bool (FbxAnimCurveNode::*)(const ConnectionEvent&)>
{
    static constexpr bool value = true;
};

} // namespace kit
