// Reads the "Channel" blocks of FBX 5.x and 6.x takes into channel trees through the field
// cursor: a block names a channel ("Channel": name, then a body with "UserName", the keys from
// "Default" on, "LayerID", "LayerType", nested "Channel" blocks, a "LayerChannel" block holding
// the next layer's node, "TimeWarpID"). Nodes are found among the children of the tree read
// into ("R", "S", "T" by value type, names ignoring case or cut at "("), or made. The time
// warps come from the installed table (TimeWarpRegistry). Blocks nest no deeper than the record
// reader allows: a deeper one fails to enter with code 7. An empty channel name is reported
// (code 1, "Incomplete Animation data.") and the block still read.
//
// These are the channel-node readers, kept beside the key reader because they read through the
// field cursor.
#pragma once

#include "animation/ChannelNodeRef.h"

namespace kit
{

class AnimCurveChannelNode;
class FieldFile;

// The next "Channel" record of the level as a new tree (an empty handle when there is none).
ChannelNodeRef ReadChannelNodeFromFile(FieldFile& file);
// The next "Channel" record of the level read into the tree (nodes made when missing); the
// handle of the node read, empty when the level has no further "Channel" record.
ChannelNodeRef ReadChannel(FieldFile& file, ChannelNodeRef tree, bool defaultOnly);
// The body of the selected "Channel" record read into the node, nothing made: blocks that match
// no channel are skipped. False without either or without a body.
bool ReadLayers(ChannelNodeRef node, FieldFile& file);

// The next "Channel" record as a new node with its body; null when there is none.
AnimCurveChannelNode* ReadChannelFromFile(FieldFile& file, bool defaultOnly, bool readColour);
// The next "Channel" record read under the parent (or as a new root without one): the node that
// received it, null when the level has no further "Channel" record. Blocks skipped for want of
// a node are passed over in a loop.
AnimCurveChannelNode* ReadChannelInto(FieldFile& file, AnimCurveChannelNode* parent,
                                      bool defaultOnly, bool create, bool readColour);
// The selected record's body read into the node, then the layer type fixed for T, R and S
// channels; false when the record has no body.
bool ReadChannelBody(AnimCurveChannelNode& node, FieldFile& file, bool defaultOnly, bool create,
                     bool readColour);
// The body's "LayerChannel" as the node's next layer (the one it replaces released); null when
// there is none.
AnimCurveChannelNode* ReadLayerChannel(FieldFile& file, AnimCurveChannelNode& node,
                                       bool defaultOnly);
// The next "Channel" record's name and user name for the node, then its body.
bool ReadNamedChannel(AnimCurveChannelNode& node, FieldFile& file, bool defaultOnly, bool create,
                      bool readColour);
// A non-empty "UserName" of the current level as the node's user name.
void ReadUserName(AnimCurveChannelNode& node, FieldFile& file);
// The body's keys, layer attributes, channels, layer and warp, with the cursor already inside.
void ReadLayerAttributes(AnimCurveChannelNode& node, FieldFile& file, bool defaultOnly);

} // namespace kit
