// The "MetaData" block of a file's scene information: its title, subject, author, keywords,
// revision and comment.
#pragma once

namespace kit
{

class FbxDocumentInfo;
class FieldFile;

// Reads the block at the cursor, when there is one, into the information's texts.
void ReadSceneInfoMetaData(FieldFile& file, FbxDocumentInfo& info);

} // namespace kit
