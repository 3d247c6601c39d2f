// The "Connections" section of a 6.x file: each "Connect" record links a source (object or
// property) to a destination (object or property) of the objects read before, named by their
// full names. What older files link to a node but belongs to its attribute lands there.
#include "readers/legacy/Fbx6Reader.h"

#include "fileio/ConnectionRecords.h"
#include "fileio/FieldFile.h"
#include "geometry/FbxDeformer.h"
#include "geometry/FbxGeometryWeightedMap.h"
#include "geometry/FbxTexture.h"
#include "objects/FbxDocument.h"
#include "objects/ObjectCast.h"
#include "readers/legacy/LegacyConnections.h"
#include "scene/FbxCamera.h"
#include "scene/FbxLight.h"
#include "scene/FbxNode.h"

#include <cstring>

namespace kit
{

namespace
{

using End = ConnectionRecordEnd;

// Deformers and weighted maps linked to a node belong to its geometry, and textures linked to a
// node with a light or a camera to that attribute: the node's first attribute, null without.
FbxObject* RedirectToAttribute(FbxObject* destination, const FbxObject* source)
{
    FbxNode* node = ObjectCast<FbxNode>(destination);
    if (!node || !source)
        return destination;
    bool toAttribute =
        ObjectCast<FbxDeformer>(source) || ObjectCast<FbxGeometryWeightedMap>(source) ||
        (ObjectCast<FbxTexture>(source) && (node->LightAttribute() || node->CameraAttribute()));
    return toAttribute ? node->NodeAttributeAt(0) : destination;
}

// The property the path names on the end's object; without it the end is no end at all.
void FindEndProperty(End& end, const char* path)
{
    if (!end.object)
        return;
    end.property = end.object->FindPropertyByPath(path, true);
    if (!end.property.Exists())
        end.object = nullptr;
}

bool IsMediaSlot(const char* path)
{
    return std::strcmp(path, "Background Texture") == 0 ||
           std::strcmp(path, "Foreground Texture") == 0;
}

} // namespace

bool Fbx6Reader::ReadConnections(FbxDocument* document)
{
    FieldFile& file = *file_;
    auto named = [&] { return ObjectNamed(file.NextString()); };
    LegacyConnections::LinkConnectRecords(file, [&](End& source, End& destination)
    {
        switch (ConnectionKindOf(file.NextStringView()))
        {
        case ConnectionKind::ObjectObject:
            source.object = named();
            destination.object =
                source.object ? RedirectToAttribute(named(), source.object) : nullptr;
            break;
        case ConnectionKind::PropertyObject:
            source.object = named();
            FindEndProperty(source, file.NextString());
            destination.object = named();
            break;
        case ConnectionKind::ObjectProperty:
        {
            source.object = named();
            destination.object = named();
            const char* path = file.NextString();
            if (destination.object && IsMediaSlot(path))
            {
                // A camera's media slot: on the attribute, whether or not it has the slot.
                destination.object = RedirectToAttribute(destination.object, source.object);
                if (destination.object)
                    destination.property = destination.object->FindPropertyByPath(path, true);
            }
            else
                FindEndProperty(destination, path);
            break;
        }
        case ConnectionKind::PropertyProperty:
            source.object = named();
            FindEndProperty(source, file.NextString());
            destination.object = named();
            FindEndProperty(destination, file.NextString());
            break;
        case ConnectionKind::DocumentProperty:
            source.object = document;
            file.NextString();
            destination.object = named();
            FindEndProperty(destination, file.NextString());
            break;
        case ConnectionKind::None:
            break;
        }
    });
    return true;
}

} // namespace kit
