/*
 * Helpers over a FieldFile and its FilePresence cache. A missing media file is looked for as its
 * relative name joined to the FBX file's folder. Extracting a record selects it, writes its
 * content into the media folder, and then drops the cached presence answers, because the write may
 * have created folders.
 */
#include "fileio/MediaRecords.h"

#include "fileio/FieldFile.h"
#include "fileio/FilePresence.h"
#include "foundation/KitPath.h"

#include <climits>
#include <cstring>

namespace kit
{

KitString NamedMedia(const char* name)
{
    // A null name reads as empty, giving named "" in the notification.
    return KitString("named \"") + (name ? name : "") + "\"";
}

const char* MediaNameFault(const char* lastComponent)
{
    // An empty component comes from a name ending with a separator; "." and ".." would name the
    // folder itself or its parent.
    if (!lastComponent || !*lastComponent || std::strcmp(lastComponent, ".") == 0 ||
        std::strcmp(lastComponent, "..") == 0)
        return kNameNamesNoFile;
    if (std::strlen(lastComponent) > NAME_MAX)
        return "its name is longer than a file name may be";
    return nullptr;
}

KitString MissingFileBesideFbx(FieldFile& file, FilePresence& presence, const char* fileName,
                               const char* relativeName)
{
    if (presence.Exists(fileName))
        return KitString();
    // The join normalises already (and normalising twice changes nothing). The text lives in
    // the file's scratch until its next join: it is copied only when it is the answer.
    const char* candidate = file.JoinFileFolder(relativeName);
    // Something existing there that is a folder does not count as the file; an empty relative name
    // lands here because it joins to the FBX file's folder.
    if (!presence.Exists(candidate) || KitPath::IsExistingFolder(candidate))
        return KitString();
    return KitString(candidate);
}

bool ExtractRecordContent(FieldFile& file, const char* recordName, const char* extractFolder,
                          FilePresence& presence, KitString& path, KitString& relativeName)
{
    if (!file.SelectField(recordName))
        return false;
    const KitString folder =
        file.MediaFolder(true, extractFolder && *extractFolder ? extractFolder : nullptr);
    const bool written =
        file.ExtractEmbeddedMedia(path, relativeName, folder.ConstChars(), nullptr);
    presence.Forget();
    // The presence answers are dropped before the field is released, whether or not anything was
    // written.
    file.ReleaseField();
    return written;
}

} // namespace kit
