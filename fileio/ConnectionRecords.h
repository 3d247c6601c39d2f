// The connection records of both FBX readers: their kinds, named by two capital letters, and
// the linking of a record's two ends, each an object and, for the kinds that name one, its
// property.
#pragma once

#include "objects/PropertyRef.h"

#include <string_view>

namespace kit
{

class FbxObject;

enum class ConnectionKind
{
    None,
    ObjectObject,     // "OO" and "OD"
    PropertyObject,   // "PO"
    ObjectProperty,   // "OP"
    PropertyProperty, // "PP"
    DocumentProperty, // "EP"
};

// Exactly the two capital letters: longer, shorter and lower-case texts are no kind.
ConnectionKind ConnectionKindOf(std::string_view text);

struct ConnectionRecordEnd
{
    FbxObject* object = nullptr;
    PropertyRef property;
};

// Whether a repeated object-to-object link from source to destination stands for one more link.
using RepeatedLinkTest = bool (*)(const FbxObject* source, const FbxObject* destination);

// Links the source (its property, else the object) to the destination (its property, else the
// object's root property). A link already there is not made again, unless repeatsAsNew (which
// may be null: never) asks for another object-to-object link; it is asked only about repeated
// links. A node linked to a node moves there (FbxNode::AttachReadChild): a node keeps the
// parent read last.
void LinkConnectionEnds(const ConnectionRecordEnd& source, const ConnectionRecordEnd& destination,
                        RepeatedLinkTest repeatsAsNew);

} // namespace kit
