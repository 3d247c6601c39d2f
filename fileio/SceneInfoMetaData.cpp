#include "fileio/SceneInfoMetaData.h"

#include "fileio/FieldFile.h"
#include "objects/FbxDocumentInfo.h"

namespace kit
{

void ReadSceneInfoMetaData(FieldFile& file, FbxDocumentInfo& info)
{
    if (!file.SelectField("MetaData"))
        return;
    if (file.EnterChildren())
    {
        file.IntOf("Version", 0);
        info.title = file.StringOf("Title", "");
        info.subject = file.StringOf("Subject", "");
        info.author = file.StringOf("Author", "");
        info.keywords = file.StringOf("Keywords", "");
        info.revision = file.StringOf("Revision", "");
        info.comment = file.StringOf("Comment", "");
        file.LeaveChildren();
    }
    file.ReleaseField();
}

} // namespace kit
