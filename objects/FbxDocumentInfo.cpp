/*
 * Builds the class properties of a document's information object and keeps them in step with its
 * plain fields. BuildClassProperties creates the URL texts, the "Original" and "LastSaved"
 * compounds with their application texts and GMT date-times, the embedded URL and the thumbnail
 * slot. Two helpers do this, and they set a default only on the first instance or when the child
 * is new. Clear writes those defaults back and empties the plain fields, and TearDown runs Clear
 * before the base class. CopyFrom copies only the plain fields, after the base class's own copy.
 */
#include "objects/FbxDocumentInfo.h"

#include "objects/ClassRegistry.h"
#include "objects/DataTypeRegistry.h"
#include "objects/FbxObjectManager.h"
#include "objects/PropertyEntry.h"

namespace kit
{

namespace
{

const KitString kEmptyText;
// The thumbnail class belongs to a later layer; found by name once registered.
const ClassByName kThumbnail("FbxThumbnail");
// A default-constructed date-time, written into both DateTime_GMT children when they are created
// and again by Clear.
const DateTimeValue kZeroDateTime;

// Clear passes compareFirst as true; the creation helpers pass false.
void WriteText(const PropertyRef& property, const KitString& text, bool compareFirst)
{
    property.WriteTyped(&text, TypeCode::String, compareFirst);
}

} // namespace

PropertyRef FbxDocumentInfo::MakeTextProperty(const PropertyRef& parent, const char* name,
                                              StandardDataType type, bool firstInstance,
                                              uint32_t extraFlags)
{
    // The child is created or found under parent, and existed reports whether it was already
    // there.
    bool existed = false;
    PropertyRef property = parent.CreateChild(DataTypeOf(type), name, "", true, &existed);
    // The extra flags and the empty default go only to the first instance or to a newly made
    // child, so a child that already existed on a later instance keeps its flags and value. Every
    // call marks the child ClassDefined.
    if (firstInstance || !existed)
    {
        if (extraFlags)
            property.ChangeFlag(extraFlags, true);
        WriteText(property, kEmptyText, false);
    }
    property.ChangeFlag(PropertyFlags::ClassDefined, true);
    return property;
}

// Follows the same pattern as MakeTextProperty for a DateTime child, with the given value as the
// default in place of empty text.
PropertyRef FbxDocumentInfo::MakeDateTimeChild(const PropertyRef& parent, const char* name,
                                               const DateTimeValue& value, bool firstInstance,
                                               uint32_t extraFlags)
{
    bool existed = false;
    PropertyRef property =
        parent.CreateChild(DataTypeOf(StandardDataType::DateTime), name, "", true, &existed);
    if (firstInstance || !existed)
    {
        if (extraFlags)
            property.ChangeFlag(extraFlags, true);
        property.WriteTyped(&value, TypeCode::DateTime, false);
    }
    property.ChangeFlag(PropertyFlags::ClassDefined, true);
    return property;
}

void FbxDocumentInfo::BuildClassProperties(bool firstInstance)
{
    // The base class's properties are built first; the children below are added under the same
    // root.
    FbxObject::BuildClassProperties(firstInstance);
    PropertyRef root = RootProperty();
    const DataTypeRef& compound = DataTypeOf(StandardDataType::Compound);

    documentUrl = MakeTextProperty(root, "DocumentUrl", StandardDataType::Url, firstInstance, 0);
    sourceDocumentUrl =
        MakeTextProperty(root, "SrcDocumentUrl", StandardDataType::Url, firstInstance, 0);

    // The two compound parents skip the firstInstance check and get neither a default nor the
    // ClassDefined flag; only their children do.
    original = root.CreateChild(compound, "Original", "", true);
    originalApplicationVendor = MakeTextProperty(original, "ApplicationVendor",
                                                 StandardDataType::KString, firstInstance, 0);
    originalApplicationName =
        MakeTextProperty(original, "ApplicationName", StandardDataType::KString, firstInstance, 0);
    originalApplicationVersion = MakeTextProperty(original, "ApplicationVersion",
                                                  StandardDataType::KString, firstInstance, 0);
    // Both compounds name their time child DateTime_GMT, and the two stay distinct because their
    // parents differ.
    originalDateTime = MakeDateTimeChild(original, "DateTime_GMT", kZeroDateTime, firstInstance, 0);
    originalFileName =
        MakeTextProperty(original, "FileName", StandardDataType::KString, firstInstance, 0);

    lastSaved = root.CreateChild(compound, "LastSaved", "", true);
    lastSavedApplicationVendor = MakeTextProperty(lastSaved, "ApplicationVendor",
                                                  StandardDataType::KString, firstInstance, 0);
    lastSavedApplicationName =
        MakeTextProperty(lastSaved, "ApplicationName", StandardDataType::KString, firstInstance, 0);
    lastSavedApplicationVersion = MakeTextProperty(lastSaved, "ApplicationVersion",
                                                   StandardDataType::KString, firstInstance, 0);
    lastSavedDateTime =
        MakeDateTimeChild(lastSaved, "DateTime_GMT", kZeroDateTime, firstInstance, 0);

    // This is the only URL flagged NotWritten.
    embeddedUrl = MakeTextProperty(root, "DocumentEmbeddedUrl", StandardDataType::Url,
                                   firstInstance, PropertyFlags::NotWritten);

    bool existed = false;
    sceneThumbnail = root.CreateChild(DataTypeOf(StandardDataType::Object), "SceneThumbnail", "",
                                      true, &existed);
    // A fresh slot is flagged NotWritten and has its sources cleared, so it starts with no
    // thumbnail.
    if (firstInstance || !existed)
    {
        sceneThumbnail.ChangeFlag(PropertyFlags::NotWritten, true);
        sceneThumbnail.UnlinkAllSources();
    }
    sceneThumbnail.ChangeFlag(PropertyFlags::ClassDefined, true);
}

FbxObject* FbxDocumentInfo::ThumbnailObject() const
{
    // Only source 0 is read, after the notification. A source of another class, or an FbxThumbnail
    // class not yet registered (a null class), gives null.
    sceneThumbnail.NotifyBeforeGet();
    FbxObject* first = sceneThumbnail.SourceObjectAt(0);
    ClassRef thumbnail = kThumbnail.Get();
    return first && !thumbnail.IsNull() && first->ClassOf().IsA(thumbnail) ? first : nullptr;
}

void FbxDocumentInfo::ReplaceThumbnail(FbxObject* thumbnail)
{
    // If the notification refuses the change, the old sources stay linked. Otherwise every source
    // is removed first, so null leaves the slot empty; the inherit state and the value-set notice
    // follow only when the new link succeeds.
    if (!sceneThumbnail.NotifyBeforeSet())
        return;
    sceneThumbnail.UnlinkAllSources();
    if (thumbnail && sceneThumbnail.LinkSourceObject(thumbnail, 0))
    {
        sceneThumbnail.ForceValueInheritState(0);
        sceneThumbnail.NotifyValueSet();
    }
}

void FbxDocumentInfo::Clear()
{
    for (KitString* text : {&title, &subject, &author, &keywords, &revision, &comment})
        *text = "";
    fileCreator = "";
    binaryFile = false;
    ReplaceThumbnail(nullptr);
    // Each origin and last-save value returns to the default it got at creation.
    WriteText(originalApplicationName, kEmptyText, true);
    WriteText(originalApplicationVendor, kEmptyText, true);
    WriteText(originalApplicationVersion, kEmptyText, true);
    WriteText(originalFileName, kEmptyText, true);
    originalDateTime.WriteTyped(&kZeroDateTime, TypeCode::DateTime, true);
    WriteText(lastSavedApplicationName, kEmptyText, true);
    WriteText(lastSavedApplicationVendor, kEmptyText, true);
    WriteText(lastSavedApplicationVersion, kEmptyText, true);
    lastSavedDateTime.WriteTyped(&kZeroDateTime, TypeCode::DateTime, true);
    WriteText(embeddedUrl, kEmptyText, true);
}

FbxObject* FbxDocumentInfo::CopyFrom(const FbxObject& other)
{
    // An object of another class is not copied and this is returned as is; this check is also what
    // makes the static_cast below valid.
    if (!IsSameClass(&other))
        return this;
    // The base copy runs first, then the plain members, which are not properties, are copied one
    // by one.
    FbxObject::CopyFrom(other);
    auto* info = static_cast<const FbxDocumentInfo*>(&other);
    title = info->title;
    subject = info->subject;
    author = info->author;
    keywords = info->keywords;
    revision = info->revision;
    comment = info->comment;
    fileCreator = info->fileCreator;
    binaryFile = info->binaryFile;
    return this;
}

void FbxDocumentInfo::TearDown(bool recursive)
{
    // Clear runs first, so the thumbnail is unlinked and the values are reset before the base
    // class tears the object down.
    Clear();
    FbxObject::TearDown(recursive);
}

} // namespace kit
