#include "readers/fbx7/Fbx7ObjectTable.h"

#include "animation/FbxAnimCurve.h"
#include "animation/FbxAnimCurveNode.h"
#include "animation/FbxAnimLayer.h"
#include "animation/FbxAnimStack.h"
#include "fileio/ReadObjectCreation.h"
#include "geometry/FbxGeometry.h"
#include "objects/FbxCollection.h"
#include "objects/FbxDocument.h"
#include "scene/FbxNode.h"

#include <cstring>

namespace kit
{

namespace
{

using Row = Fbx7ObjectRow;

FbxObject* NothingMade(Fbx7ReaderImpl&, const Fbx7ObjectRecord&)
{
    return nullptr;
}

// A node is also entered in the node name list, which the passes after the read walk.
FbxObject* ReadModelRecord(Fbx7ReaderImpl& reader, const Fbx7ObjectRecord& record)
{
    FbxNode* node = CreateObjectForRead<FbxNode>(reader.Manager(), record.name,
                                                 record.referenced, &reader.Templates());
    if (!node)
        return nullptr;
    reader.AddNodeName(node);
    reader.ReadPropertiesWithProgress(node);
    return node;
}

template <class Fallback>
FbxObject* ReadGenericBelow(Fbx7ReaderImpl& reader, const Fbx7ObjectRecord& record)
{
    return ReadGenericObject(reader, record, Fallback::ClassId);
}

const Fbx7ObjectRow kRows[] = {
    // The scene information is read with the header.
    {"SceneInfo", nullptr, Row::kAnyDocument, Row::kUnregistered, &NothingMade},

    // Models, node attributes, poses.
    {"Model", nullptr, Row::kAnyDocument, Row::kInDocument, &ReadModelRecord},

    // Geometry, deformers, shapes.
    {"Geometry", nullptr, Row::kAnyDocument, Row::kInDocument, &ReadGenericBelow<FbxGeometry>},

    // Materials, textures, videos, thumbnails.

    // Documents and collections.
    {"Collection", nullptr, Row::kAnyDocument, Row::kInDocument,
     &ReadAs<FbxCollection, &Fbx7ReaderImpl::ReadCollection>},
    {"Document", nullptr, Row::kAnyDocument, Row::kInDocument,
     &ReadAs<FbxDocument, &Fbx7ReaderImpl::ReadDocumentObject>},

    // Animation.
    {"AnimationStack", nullptr, Row::kAnyDocument, Row::kInDocument,
     &ReadAs<FbxAnimStack, &Fbx7ReaderImpl::ReadAnimationStack>},
    {"AnimationLayer", nullptr, Row::kAnyDocument, Row::kInDocument,
     &ReadAs<FbxAnimLayer, &Fbx7ReaderImpl::ReadAnimationLayer>},
    {"AnimationCurveNode", nullptr, Row::kAnyDocument, Row::kInDocument,
     &ReadAs<FbxAnimCurveNode, &Fbx7ReaderImpl::ReadAnimationCurveNode>},
    {"AnimationCurve", nullptr, Row::kAnyDocument, Row::kInDocument,
     &ReadAs<FbxAnimCurve, &Fbx7ReaderImpl::ReadAnimationCurve>},

    // Anything else.
    {nullptr, nullptr, Row::kAnyDocument, Row::kInDocument, &ReadGenericBelow<FbxObject>},
};

bool Matches(const char* pattern, const char* text)
{
    return !pattern || std::strcmp(pattern, text) == 0;
}

} // namespace

std::span<const Fbx7ObjectRow> Fbx7ObjectRows()
{
    return kRows;
}

const Fbx7ObjectRow* FindObjectRow(const char* typeName, const char* subType, bool hasScene)
{
    for (const Fbx7ObjectRow& row : kRows)
    {
        if (!Matches(row.typeName, typeName))
            continue;
        if (row.scene == Row::kSceneOrNothing && !hasScene)
            return nullptr;
        if (row.scene == Row::kSceneOnly && !hasScene)
            continue;
        if (Matches(row.subType, subType))
            return &row;
    }
    return nullptr;
}

FbxObject* ReadGenericObject(Fbx7ReaderImpl& reader, const Fbx7ObjectRecord& record,
                             ClassRef fallback)
{
    ClassRef resolved =
        ResolveObjectClass(record.typeName, record.subType, reader.Manager(), fallback);
    FbxObject* object = nullptr;
    if (record.referenced)
        object = CreateGenericObjectForRead(reader.Manager(), record.name, record.referenced,
                                            resolved, &reader.Templates());
    else if (!resolved.IsNull())
    {
        object = reader.Manager()->CreateObject(resolved, record.name);
        reader.Templates().ApplyTo(object);
    }
    if (object)
        reader.ReadPropertiesWithProgress(object);
    return object;
}

} // namespace kit
