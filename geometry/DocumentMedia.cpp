/*
 * Creates FbxVideo objects for document members that name media files, and links each video as a
 * source. GatherMediaAsVideos walks the document's non-instance file textures, then its nodes,
 * then its binding-table objects, and hands each qualifying one to the matching Link function.
 * Each Link function returns null when its target already has a video source, so repeated calls
 * add no second video. Videos are made in the document's owner manager, and only the table path
 * also links the video to the document's root property.
 */
#include "geometry/DocumentMedia.h"

#include "foundation/KitPath.h"
#include "geometry/FbxFileTexture.h"
#include "geometry/FbxVideo.h"
#include "objects/ClassRegistry.h"
#include "objects/FbxDocument.h"
#include "objects/ObjectCast.h"
#include "objects/ObjectFilter.h"
#include "scene/FbxNode.h"
#include "scene/FbxNodeAttribute.h"

namespace kit
{

namespace
{

// The binding-table class is found by name; ForEachMemberOf visits nothing when Get yields a null
// class.
const ClassByName kBindingTable("FbxBindingTable");

bool HasVideoSource(const PropertyRef& property)
{
    // Any video-class source counts, at any index.
    return property.SourceObjectCountOf(ObjectFilter::ForClass(FbxVideo::ClassId)) > 0;
}

KitString TextOf(const FbxObject& object, const char* propertyName)
{
    return object.LookupProperty(propertyName, true).ValueAsString();
}

// The members of a class, taken before any video joins the document.
template <class Fn> void ForEachMemberOf(const FbxDocument& document, ClassRef classRef, Fn&& fn)
{
    if (classRef.IsNull())
        return;
    const ObjectFilter filter = ObjectFilter::ForClass(classRef);
    const int count = document.RootProperty().SourceObjectCountOf(filter);
    for (int i = 0; i < count; ++i)
    {
        FbxObject* member = document.RootProperty().SourceObjectOfAt(filter, i);
        // Null entries and instances are skipped.
        if (member && !member->IsInstance())
            fn(*member);
    }
}

} // namespace

FbxVideo* DocumentMedia::LinkVideoForTexture(FbxDocument& document, FbxFileTexture& texture)
{
    if (HasVideoSource(texture.RootProperty()))
        return nullptr;
    // An empty media name falls back to the texture's own name.
    const char* name = *texture.MediaName() ? texture.MediaName() : texture.ReadName();
    FbxVideo* video = FbxVideo::MakeInManager(document.OwnerManager(), name);
    if (!video)
        return nullptr;
    // Both names are copied as stored on the texture, without deriving one from the other.
    video->StoreFileName(texture.FileName());
    video->StoreRelativeFileName(texture.RelativeFileName());
    texture.RootProperty().LinkSourceObject(video, 0);
    return video;
}

FbxVideo* DocumentMedia::LinkVideoForLight(FbxDocument& document, FbxObject& node,
                                           const char* fileName)
{
    // An empty file name, or a node that already has a video source, gets no video.
    if (!*fileName || HasVideoSource(node.RootProperty()))
        return nullptr;
    FbxVideo* video =
        FbxVideo::MakeInManager(document.OwnerManager(), KitPath::NamePart(fileName, true));
    if (!video)
        return nullptr;
    video->StoreFileName(fileName);
    node.RootProperty().LinkSourceObject(video, 0);
    return video;
}

FbxVideo* DocumentMedia::LinkVideoForTable(FbxDocument& document, FbxObject& table,
                                           const PropertyRef& fileName)
{
    // fileName is the table property that holds the name; a missing property, or one that already
    // has a video source, gets none.
    if (!fileName.Exists() || HasVideoSource(fileName))
        return nullptr;
    FbxVideo* video = FbxVideo::MakeInManager(document.OwnerManager(), table.ReadName());
    if (!video)
        return nullptr;
    // Both names, so that linking to the absolute name does not empty the relative one.
    video->StoreFileName(TextOf(table, "DescAbsoluteURL"));
    video->StoreRelativeFileName(TextOf(table, "DescRelativeURL"));
    // The video is linked to both the property and the document root, unlike in the texture and
    // light paths.
    fileName.LinkSourceObject(video, 0);
    document.RootProperty().LinkSourceObject(video, 0);
    return video;
}

void DocumentMedia::GatherMediaAsVideos(FbxDocument& document)
{
    // Textures whose file name, relative file name and media name are all empty get no video.
    ForEachMemberOf(document, FbxFileTexture::ClassId,
                    [&](FbxObject& member)
                    {
                        auto* texture = ObjectCast<FbxFileTexture>(&member);
                        if (texture && (*texture->FileName() || *texture->RelativeFileName() ||
                                        *texture->MediaName()))
                            LinkVideoForTexture(document, *texture);
                    });
    ForEachMemberOf(document, FbxNode::ClassId,
                    [&](FbxObject& member)
                    {
                        auto* node = ObjectCast<FbxNode>(&member);
                        // Only a light is an attribute of that kind.
                        const FbxNodeAttribute* light =
                            node ? node->DefaultAttributeOfKind(kLightAttribute,
                                                                FbxNodeAttribute::ClassId)
                                 : nullptr;
                        // A node without a light attribute is skipped.
                        if (light)
                            LinkVideoForLight(document, *node, TextOf(*light, "FileName"));
                    });
    ForEachMemberOf(document, kBindingTable.Get(),
                    [&](FbxObject& table)
                    {
                        // One video per table, on the absolute name when it names a file.
                        for (const char* name : {"DescAbsoluteURL", "DescRelativeURL"})
                            if (!TextOf(table, name).IsEmptyText())
                            {
                                // Only the first nonempty name is tried. If LinkVideoForTable
                                // returns null, the loop still stops and the other name is not
                                // tried.
                                LinkVideoForTable(document, table,
                                                  table.LookupProperty(name, true));
                                break;
                            }
                    });
}

} // namespace kit
