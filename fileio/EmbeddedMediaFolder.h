// Where a read puts the embedded media of its file: the document's information keeps the media
// folder in "DocumentEmbeddedUrl", so that relative media names resolve against it later.
#pragma once

#include "foundation/KitString.h"

namespace kit
{

class FbxDocument;
class FieldFile;

// The file's media folder (under the extract folder when it is not empty), without making it;
// nothing when the file has none. A document without information gets one.
void RecordEmbeddedMediaFolder(FbxDocument& document, FieldFile& file,
                               const KitString& extractFolder);

} // namespace kit
