/*
 * Asks the file for its media folder, passing the extract folder only when it has text, and stores
 * a non-empty answer in the document's information object, making that object first when there is
 * none.
 */
#include "fileio/EmbeddedMediaFolder.h"

#include "fileio/FieldFile.h"
#include "objects/FbxDocument.h"
#include "objects/FbxDocumentInfo.h"

namespace kit
{

void RecordEmbeddedMediaFolder(FbxDocument& document, FieldFile& file,
                               const KitString& extractFolder)
{
    KitString folder =
        file.MediaFolder(false, extractFolder.IsEmptyText() ? nullptr : extractFolder.ConstChars());
    if (folder.IsEmptyText())
        return;
    if (!document.InfoObject())
        document.ReplaceInfoObject(FbxDocumentInfo::MakeInManager(document.OwnerManager(), ""));
    // Checked again, because making the information object may have failed.
    if (FbxDocumentInfo* info = document.InfoObject())
        info->embeddedUrl.AssignAsString(folder);
}

} // namespace kit
