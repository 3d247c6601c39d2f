// "Embedding": media files carried inside the FBX file, written into the media folder, and the
// properties that use them pointed at them.
#include "fileio/FieldFile.h"
#include "foundation/FolderHandle.h"
#include "foundation/KitPath.h"
#include "foundation/KitStatus.h"
#include "objects/FbxObject.h"
#include "objects/XRefManager.h"
#include "fileio/MediaRecords.h"
#include "readers/fbx7/Fbx7ReaderImpl.h"
#include "readers/fbx7/FileDataSink.h"
#include "readers/fbx7/PathListEntry.h"

#include <cstring>

namespace kit
{

KitString ReplacePathListEntry(const KitString& text, int index, const char* replacement)
{
    static constexpr const char* kSeparator = "|";
    const int count = text.CountTokens(kSeparator);
    if (index < 0 || index >= count)
        return text;
    KitString result;
    for (int i = 0; i < count; ++i)
    {
        if (i > 0)
            result += kSeparator;
        result += i == index ? KitString(replacement) : text.TokenAt(i, kSeparator);
    }
    return result;
}

void Fbx7ReaderImpl::ApplyEmbeddedConsumers(const char* fileName)
{
    FieldFile& file = *File();
    if (!file.EnterChildren())
        return;
    while (file.SelectField("Consumer"))
    {
        const int64_t id = file.NextInt64();
        const KitString propertyName = file.NextString();
        const int32_t index = file.NextInt();
        FbxObject* object = ResolveId(id);
        const PropertyRef property =
            object ? object->FindPropertyByPath(propertyName.ConstChars(), true) : PropertyRef();
        if (property.Exists() &&
            XRefManager::PathListEntry(property, index) != KitString(fileName))
        {
            property.AssignAsString(
                ReplacePathListEntry(property.ValueAsString(), index, fileName));
        }
        file.ReleaseField();
    }
    file.LeaveChildren();
}

bool Fbx7ReaderImpl::ReadEmbeddedMedia()
{
    FieldFile& file = *File();
    if (!objectOptions_.extractEmbeddedData || !file.SelectField("Embedding"))
        return true;
    if (!file.EnterChildren())
    {
        file.ReleaseField();
        return !Status().IsFailure();
    }
    // Embedded media are extras of a sound file: one that cannot be written (a name that names
    // no file, no media folder, no room) is skipped with a notification, and the read goes on.
    const KitString& extractFolder = objectOptions_.extractFolder;
    while (!Status().IsFailure() && file.SelectField("File"))
    {
        if (file.EnterChildren())
        {
            const KitString name = file.StringOf("Filename", "");
            if (file.SelectField("Content"))
            {
                const KitString last = KitPath::NamePart(name, true);
                const char* fault = MediaNameFault(last);
                // The folder is made once, for the first file that can go there.
                const KitString folder =
                    fault ? KitString()
                          : file.MediaFolder(true, extractFolder.IsEmptyText()
                                                       ? nullptr
                                                       : extractFolder.ConstChars());
                const FolderHandle* media =
                    folder.IsEmptyText() ? nullptr : file.MediaFolderHandle();
                KitString path;
                if (fault)
                {
                    file.NoteSkippedMedia(NamedMedia(name), fault);
                }
                else if (!media)
                {
                    file.NoteSkippedMedia(NamedMedia(name), kNoMediaFolder);
                }
                // Only the last name component, inside the folder: a name from the file never
                // leads out of it, whether it is absolute or climbs with "..".
                else if (!KitPath::JoinInsideFolder(folder.ConstChars(), last.ConstChars(), path))
                {
                    file.NoteSkippedMedia(NamedMedia(name), kNameNamesNoFile);
                }
                else if (media->KindOf(last) == FolderHandle::EntryKind::Link)
                {
                    // What a link there leads to is no one's to write: the file is skipped.
                    file.NoteSkippedMedia(path, kLinkInPlaceOfMedia);
                }
                else
                {
                    // A write that fails leaves the file under the name as it was.
                    FileDataSink sink(*media, last.ConstChars());
                    if (ReadBinaryData(sink) && !sink.Commit())
                        file.NoteSkippedMedia(path, std::strerror(sink.Error()));
                }
                file.ReleaseField();
            }
            if (file.SelectField("Consumers"))
            {
                ApplyEmbeddedConsumers(name.ConstChars());
                file.ReleaseField();
            }
            file.LeaveChildren();
        }
        file.ReleaseField();
    }
    file.LeaveChildren();
    file.ReleaseField();
    return !Status().IsFailure();
}

} // namespace kit
