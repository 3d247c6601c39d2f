// Gives every media file that a document's members name an FbxVideo, for file writers that
// store media as video objects: file textures, lights of nodes and binding tables that name a
// file and have no video yet get one, linked to them. Names are copied as they stand. Nothing
// on the conversion road calls this. It lives with the video class, above the document.
#pragma once

namespace kit
{

class FbxDocument;
class FbxFileTexture;
class FbxObject;
class FbxVideo;
class PropertyRef;

class DocumentMedia
{
public:
    // Every member that is not an instance: file textures naming a file or media, nodes whose
    // light names a file in "FileName", binding tables naming a file in "DescAbsoluteURL" or
    // "DescRelativeURL".
    static void GatherMediaAsVideos(FbxDocument& document);
    // A video named after the texture's media name (its own name when that is empty), holding
    // the texture's file names, linked as a source of the texture; null when the texture
    // already has a video or the video cannot be made.
    static FbxVideo* LinkVideoForTexture(FbxDocument& document, FbxFileTexture& texture);
    // A video named after the file's name (extension kept), holding the file name of the
    // node's light, linked as a source of the node; null for an empty name, when the node
    // already has a video or when the video cannot be made.
    static FbxVideo* LinkVideoForLight(FbxDocument& document, FbxObject& node,
                                       const char* fileName);
    // A video named after the table, holding its two file names, linked as a source of the
    // table's file-name property and of the document; null when that property already has a
    // video or the video cannot be made.
    static FbxVideo* LinkVideoForTable(FbxDocument& document, FbxObject& table,
                                       const PropertyRef& fileName);
};

} // namespace kit
