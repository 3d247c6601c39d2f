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

namespace kit
{

namespace
{

// Where an embedded file goes: its last name component, inside the folder. A name from the
// file never leads out of the folder, whether it is absolute or climbs with "..".
bool MediaPathOf(const KitString& folder, const char* name, KitString& last, KitString& path)
{
    last = KitPath::NamePart(name, true);
    return !last.IsEmptyText() && KitPath::JoinInsideFolder(folder.ConstChars(), last.ConstChars(), path);
}

} // namespace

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
        return Status().Code() == 0;
    }
    KitString folder;
    while (Status().Code() == 0 && file.SelectField("File"))
    {
        if (folder.IsEmptyText())
        {
            const KitString& extractFolder = objectOptions_.extractFolder;
            folder = file.MediaFolder(
                true, extractFolder.IsEmptyText() ? nullptr : extractFolder.ConstChars());
            if (folder.IsEmptyText())
            {
                file.ReleaseField();
                Status().SetFormatted(KitStatus::UnknownError,
                                      "Unable to create .fbm folder to extract embedded files");
                break;
            }
        }
        if (file.EnterChildren())
        {
            const KitString name = file.StringOf("Filename", "");
            if (file.SelectField("Content"))
            {
                KitString last;
                KitString path;
                const FolderHandle* media = file.MediaFolderHandle();
                if (!media || !MediaPathOf(folder, name.ConstChars(), last, path))
                {
                    Status().SetFormatted(KitStatus::UnknownError,
                                          "Error decoding binary data chunk. Cannot write data.");
                }
                else if (media->KindOf(last) == FolderHandle::EntryKind::Link)
                {
                    // What a link there leads to is no one's to write: the file is skipped.
                    file.NoteSkippedMedia(path);
                }
                else
                {
                    // A write that fails leaves the file under the name as it was.
                    FileDataSink sink(*media, last.ConstChars());
                    if (ReadBinaryData(sink) && !sink.Commit())
                        Status().SetFormatted(KitStatus::UnknownError,
                                              "Error decoding binary data chunk. Cannot write data.");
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
    return Status().Code() == 0;
}

} // namespace kit
