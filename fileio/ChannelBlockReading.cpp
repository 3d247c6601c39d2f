/*
 * Reads animation channel trees from a FieldFile. ReadChannelInto selects a "Channel" field and
 * finds or creates the matching node. ReadChannelBody then enters that field's children and reads,
 * in this order, the user name, the keys, the layer id and type, the nested channels, a
 * "LayerChannel" and a time-warp id. After leaving the children it fixes the layer type. Nested
 * channels recurse through ReadChannelInto until it returns null, which reads every channel at one
 * level. Each successful SelectField is followed by a ReleaseField.
 */
#include "fileio/ChannelBlockReading.h"

#include "animation/AnimCurveChannelNode.h"
#include "animation/AnimKeyCurve.h"
#include "animation/AnimValueType.h"
#include "animation/TimeWarpRegistry.h"
#include "fileio/FieldFile.h"
#include "fileio/KeyCurveReading.h"
#include "foundation/KitString.h"

#include <cstring>

namespace kit
{

namespace
{

const AnimValueType* TypeAt(int position)
{
    return AnimValueTypeTable(position);
}

bool Is(const char* name, const char* text)
{
    return std::strcmp(name, text) == 0;
}

bool Contains(const char* name, const char* text)
{
    return std::strstr(name, text) != nullptr;
}

// The value type a one-letter "R", "S" or "T" names; null otherwise.
const AnimValueType* TransformTypeOf(const char* name)
{
    // Only exact one-letter names match, so a name such as "Rx" gives null.
    if (Is(name, "R"))
        return TypeAt(AnimValueType::kLclRotation);
    if (Is(name, "S"))
        return TypeAt(AnimValueType::kLclScaling);
    if (Is(name, "T"))
        return TypeAt(AnimValueType::kLclTranslation);
    return nullptr;
}

// The parent's child for a channel name: a transform channel by value type, else by name
// ignoring case, else by the name cut at "(" and the blanks before it.
AnimCurveChannelNode* MatchingChild(AnimCurveChannelNode& parent, const char* name)
{
    if (const AnimValueType* type = TransformTypeOf(name))
        if (AnimCurveChannelNode* child = parent.ChildOfValueType(type))
            return child;
    if (AnimCurveChannelNode* child = parent.ChildAt(parent.IndexOfChildNamed(name)))
        return child;
    const char* bracket = std::strchr(name, '(');
    if (!bracket)
        return nullptr;
    size_t length = size_t(bracket - name);
    // At most two blanks before "(" are dropped: "A   (b)", with three blanks, becomes "A " and
    // keeps one.
    for (int blanks = 0; blanks < 2 && length > 0 && name[length - 1] == ' '; ++blanks)
        --length;
    KitString cut;
    cut.AssignN(name, length);
    return parent.ChildAt(parent.IndexOfChildNamed(cut.ConstChars()));
}

// The node's layer type made to fit T, R and S channels.
void FixLayerType(AnimCurveChannelNode& node, FieldFile& file)
{
    const AnimValueType* type = node.ValueType();
    const char* name = node.Name();
    const AnimValueType* rotation = TypeAt(AnimValueType::kLclRotation);
    const AnimValueType* translation = TypeAt(AnimValueType::kLclTranslation);
    const AnimValueType* scaling = TypeAt(AnimValueType::kLclScaling);
    // A rotation with exactly three children becomes an Euler layer; otherwise an Euler layer
    // falls back to plain. The translation and scaling tests come later, so a name containing both
    // "Translation" and "Scaling" ends as a scaling layer.
    if (type == rotation || Is(name, "R"))
    {
        if (node.ChildCount() == 3)
            node.SetLayerType(AnimCurveChannelNode::kEulerRotationLayer);
        else if (node.LayerType() == AnimCurveChannelNode::kEulerRotationLayer)
            node.SetLayerType(AnimCurveChannelNode::kPlainLayer);
    }
    if (type == translation || Is(name, "T") || Contains(name, "Translation"))
        node.SetLayerType(AnimCurveChannelNode::kTranslationLayer);
    if (type == scaling || Is(name, "S") || Contains(name, "Scaling"))
        node.SetLayerType(AnimCurveChannelNode::kScalingLayer);
    // Only in section version 4000: a node whose case-sensitive name contains the letter but is
    // not exactly it, and whose type is that transform, is reset to plain.
    if (file.CurrentSectionVersion() == 4000 && node.LayerType() != 0)
    {
        const bool partOfTransform =
            (Contains(name, "R") && !Is(name, "R") && type == rotation) ||
            (Contains(name, "T") && !Is(name, "T") && type == translation) ||
            (Contains(name, "S") && !Is(name, "S") && type == scaling);
        if (partOfTransform)
            node.SetLayerType(AnimCurveChannelNode::kPlainLayer);
    }
}

// The keys from "Default" on: into the node's curve, or into a new one that the node takes
// unless it already has children.
void ReadNodeKeys(AnimCurveChannelNode& node, FieldFile& file, bool defaultOnly, bool readColour)
{
    if (AnimKeyCurve* curve = node.KeyCurve())
    {
        ReadKeyCurveInto(file, curve, defaultOnly, readColour);
        return;
    }
    AnimKeyCurve* curve = ReadKeyCurveInto(file, nullptr, defaultOnly, readColour);
    if (!curve)
        return;
    // ReadNodeKeys runs before the nested channels are read, so ChildCount here counts only
    // children the node already had, for example from a tree being read into.
    if (node.ChildCount() > 0)
        AnimKeyCurve::Destroy(curve);
    else
        node.SetKeyCurve(curve, false);
}

// Layer attributes, channels, the next layer and the warp of the body the cursor is in.
void ReadBodyContents(AnimCurveChannelNode& node, FieldFile& file, bool defaultOnly, bool create,
                      bool readColour)
{
    // IntOf is given 0 as the fallback for both values.
    node.SetLayerId(file.IntOf("LayerID", 0));
    node.SetLayerType(file.IntOf("LayerType", 0));
    // Each pass reads one "Channel" at this level; the loop ends when ReadChannelInto finds none.
    while (ReadChannelInto(file, &node, defaultOnly, create, readColour))
    {
    }
    ReadLayerChannel(file, node, defaultOnly);
    // An id of 0 skips the warp lookup altogether.
    if (const int32_t id = file.IntOf("TimeWarpID", 0))
        if (AnimCurveChannelNode* warp = TimeWarpOfId(id))
        {
            // One warp drives every component of a vector channel.
            AnimCurveChannelNode* parent = node.ParentNode();
            const char* name = node.Name();
            // An "X", "Y" or "Z" node on layer 0 links the warp to its parent instead of to
            // itself.
            const bool component =
                parent && node.LayerId() == 0 && (Is(name, "X") || Is(name, "Y") || Is(name, "Z"));
            (component ? parent : &node)->SetLinkedNode(warp);
        }
}

} // namespace

ChannelNodeRef ReadChannelNodeFromFile(FieldFile& file)
{
    return ChannelNodeRef(ReadChannelFromFile(file, false, false));
}

ChannelNodeRef ReadChannel(FieldFile& file, ChannelNodeRef tree, bool defaultOnly)
{
    // create is true here, so channels missing from the tree are added.
    return ChannelNodeRef(ReadChannelInto(file, tree.Get(), defaultOnly, true, false));
}

bool ReadLayers(ChannelNodeRef node, FieldFile& file)
{
    // create is false, so channels absent from the existing tree are passed over.
    return node.Get() && ReadChannelBody(*node.Get(), file, false, false, false);
}

AnimCurveChannelNode* ReadChannelFromFile(FieldFile& file, bool defaultOnly, bool readColour)
{
    if (!file.SelectField("Channel"))
        return nullptr;
    const KitString name(file.NextString());
    AnimCurveChannelNode* node = AnimCurveChannelNode::Create(name, name, nullptr);
    // The node is created without a parent; the field is released even if creation failed.
    if (node)
        ReadChannelBody(*node, file, defaultOnly, true, readColour);
    file.ReleaseField();
    return node;
}

AnimCurveChannelNode* ReadChannelInto(FieldFile& file, AnimCurveChannelNode* parent,
                                      bool defaultOnly, bool create, bool readColour)
{
    // Blocks without a node are passed over here, one after the other: a file may hold any
    // number of them.
    for (;; readColour = false)
    {
        if (!file.SelectField("Channel"))
            return nullptr;
        const KitString name(file.NextString());
        // An empty name records the error in the status but does not stop the read.
        if (name.IsEmptyText())
            file.Status()->SetFormatted(KitStatus::UnknownError, "%s",
                                        "Incomplete Animation data.");
        AnimCurveChannelNode* node = parent ? MatchingChild(*parent, name) : nullptr;
        // Without a match, a block is skipped when the parent already has a curve or creation is
        // off.
        if (!node && ((parent && parent->KeyCurve()) || !create))
        {
            file.ReleaseField();
            continue;
        }
        if (!node)
        {
            node = AnimCurveChannelNode::Create(name, name, nullptr);
            // A new node that cannot be created or appended is deleted, so it is not left without
            // an owner.
            if (!node || (parent && parent->AppendChild(node) < 0))
            {
                AnimCurveChannelNode::Delete(node);
                file.ReleaseField();
                return nullptr;
            }
        }
        ReadChannelBody(*node, file, defaultOnly, create, readColour);
        file.ReleaseField();
        // A node on layer 1 or higher is tied to the same-named child of the parent's base node
        // and shares its name block.
        if (node->LayerId() >= 1 && parent)
        {
            AnimCurveChannelNode* base = parent->BaseNode();
            if (AnimCurveChannelNode* same =
                    base ? base->ChildAt(base->IndexOfChildNamed(name)) : nullptr)
            {
                node->SetBaseNode(same);
                node->ShareNameBlock(same->NameBlock());
            }
        }
        return node;
    }
}

bool ReadChannelBody(AnimCurveChannelNode& node, FieldFile& file, bool defaultOnly, bool create,
                     bool readColour)
{
    if (!file.EnterChildren())
        return false;
    ReadUserName(node, file);
    ReadNodeKeys(node, file, defaultOnly, readColour);
    ReadBodyContents(node, file, defaultOnly, create, readColour);
    file.LeaveChildren();
    // FixLayerType runs after the children are read, because its Euler test counts the node's
    // children.
    FixLayerType(node, file);
    return true;
}

AnimCurveChannelNode* ReadLayerChannel(FieldFile& file, AnimCurveChannelNode& node,
                                       bool defaultOnly)
{
    if (!file.SelectField("LayerChannel"))
        return nullptr;
    // The next layer starts as a fresh clone of the node and takes the node's base node.
    AnimCurveChannelNode* layer = AnimCurveChannelNode::CloneFresh(node);
    if (!layer)
    {
        file.ReleaseField();
        return nullptr;
    }
    // A chain the node had already is let go.
    node.SetNextLayerNode(layer, true);
    layer->SetBaseNode(node.BaseNode());
    ReadChannelBody(*layer, file, defaultOnly, true, false);
    file.ReleaseField();
    return layer;
}

bool ReadNamedChannel(AnimCurveChannelNode& node, FieldFile& file, bool defaultOnly, bool create,
                      bool readColour)
{
    if (!file.SelectField("Channel"))
        return false;
    // Renames the given node instead of matching or creating one.
    node.Rename(KitString(file.NextString()));
    const bool read = ReadChannelBody(node, file, defaultOnly, create, readColour);
    file.ReleaseField();
    return read;
}

void ReadUserName(AnimCurveChannelNode& node, FieldFile& file)
{
    const KitString userName(file.StringOf("UserName", ""));
    // An empty or missing user name leaves the node's existing text.
    if (!userName.IsEmptyText())
        node.SetUserNameText(userName);
}

void ReadLayerAttributes(AnimCurveChannelNode& node, FieldFile& file, bool defaultOnly)
{
    // The caller must already have entered the block. This leaves it without reading the user name
    // or keys, and always allows creation.
    ReadBodyContents(node, file, defaultOnly, true, false);
    file.LeaveChildren();
    FixLayerType(node, file);
}

} // namespace kit
