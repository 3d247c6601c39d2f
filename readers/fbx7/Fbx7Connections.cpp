// The "Connections" section: each "C" record links a source (object or property) to a
// destination (object or property) of the objects read before, by their file ids.
#include "readers/fbx7/Fbx7ReaderImpl.h"

#include "fileio/ConnectionRecords.h"
#include "fileio/FieldFile.h"
#include "foundation/KitFormat.h"
#include "geometry/FbxLayeredTexture.h"
#include "geometry/FbxSurfaceMaterial.h"
#include "geometry/FbxTexture.h"
#include "foundation/UserNotification.h"
#include "objects/FbxDocument.h"
#include "objects/FbxObjectManager.h"
#include "objects/PropertyRef.h"
#include "scene/FbxNode.h"


namespace kit
{

namespace
{

using End = ConnectionRecordEnd;

constexpr int kReadingFileEntry = 7;
constexpr int kWarningLevel = 2;

// Whether a repeated object-to-object link stands for one more slot: a texture in another
// layer of a layered texture, a material in another material slot of a node.
bool RepeatsAsNewSlot(const FbxObject* source, const FbxObject* destination)
{
    return (destination->RuntimeClassIsA(FbxLayeredTexture::ClassId) &&
            source->RuntimeClassIsA(FbxTexture::ClassId)) ||
           (destination->RuntimeClassIsA(FbxNode::ClassId) &&
            source->RuntimeClassIsA(FbxSurfaceMaterial::ClassId));
}

// Tells the user, once for the whole section, how many connections named unknown objects.
void NoteUnknownIds(FbxObjectManager* manager, int count)
{
    UserNotification* log = manager ? manager->UserNotificationField() : nullptr;
    if (count == 0 || !log)
        return;
    log->RegisterEntry(kReadingFileEntry, "Reading or writing file.",
                       "While reading or writing a file the following notifications have been "
                       "raised.",
                       kWarningLevel);
    char detail[128];
    KitFormatText(detail, sizeof detail,
                  "%d connection(s) named objects that are not in the file and were dropped.",
                  count);
    log->AppendDetail(kReadingFileEntry, detail);
}

} // namespace

bool Fbx7ReaderImpl::ReadConnections(FbxDocument* document)
{
    FieldFile& file = *file_;
    if (!file.SelectField("Connections"))
        return true;
    // Parsing the level is the first touch of its pages, which waits on the system for each: a
    // thread touches them too (their first PageWarmer::kMaxRange bytes). Not earlier: pages
    // warmed during the objects' walk would stay resident beside the objects' pages.
    file.WarmChildrenOf("Connections");
    if (!file.EnterChildren())
    {
        file.ReleaseField();
        return true;
    }
    // The records are read once, in file order: their pages go as the walk passes them.
    file.ReleaseAsRead();
    int unknownIds = 0;
    // The ids of a record lie anywhere in the large id map: the map entries of the ids a later
    // record names (its values 1 to 3, whichever are ids) load while this one links. The ids
    // keep their hashes until their record comes, so each is hashed once.
    constexpr int kIdsAhead = 8;
    constexpr int kIdValues = 3;
    HashedId ahead[kIdsAhead][kIdValues];
    for (auto& record : ahead)
        for (HashedId& value : record)
            value = HashedIdOf(0);
    HashedId current[kIdValues];
    int nextValue = 0;
    auto readObject = [&](End& end)
    {
        const int64_t id = file.NextInt64();
        const bool hashed = nextValue < kIdValues && current[nextValue].id == id;
        end.object = ResolveId(hashed ? current[nextValue] : HashedIdOf(id));
        ++nextValue;
        unknownIds += end.object ? 0 : 1;
    };
    auto readProperty = [&](End& end)
    {
        const char* name = file.NextString();
        ++nextValue;
        if (!end.object)
            return;
        end.property = end.object->FindPropertyByPath(name, true);
        if (!end.property.Exists())
            end.object = nullptr;
    };
    // The records lie in file order: what they are read from arrives without being asked for.
    constexpr int kRecordLines = 0;
    for (int record = 0; file.SelectField("C"); record = (record + 1) % kIdsAhead)
    {
        int64_t later[kIdValues];
        file.LookAhead(kIdsAhead, kRecordLines, 1, kIdValues, later);
        for (int value = 0; value < kIdValues; ++value)
        {
            current[value] = ahead[record][value];
            ahead[record][value] = HashedIdOf(later[value]);
            PrefetchId(ahead[record][value]);
        }
        nextValue = 0;
        End source;
        End destination;
        switch (ConnectionKindOf(file.NextStringView()))
        {
        case ConnectionKind::ObjectObject:
            readObject(source);
            readObject(destination);
            break;
        case ConnectionKind::PropertyObject:
            readObject(source);
            readProperty(source);
            readObject(destination);
            break;
        case ConnectionKind::ObjectProperty:
            readObject(source);
            readObject(destination);
            readProperty(destination);
            break;
        case ConnectionKind::PropertyProperty:
            readObject(source);
            readProperty(source);
            readObject(destination);
            readProperty(destination);
            break;
        case ConnectionKind::DocumentProperty:
            source.object = document;
            readObject(destination);
            readProperty(destination);
            break;
        case ConnectionKind::None: break;
        }
        if (source.object && destination.object)
            LinkConnectionEnds(source, destination, &RepeatsAsNewSlot);
        file.ForgetRecord();
        file.ReleaseField();
    }
    file.LeaveChildren();
    file.ForgetChildren();
    file.ReleaseField();
    NoteUnknownIds(manager_, unknownIds);
    return true;
}

} // namespace kit
