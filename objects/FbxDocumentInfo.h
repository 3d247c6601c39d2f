// Where a document comes from and what it is: its URLs ("DocumentUrl", "SrcDocumentUrl",
// "DocumentEmbeddedUrl"), the application and time of its origin and last save, six metadata
// texts, a thumbnail, and what wrote the file it was read from. Every document owns one,
// untracked by the manager; the importer writes the input's path into "SrcDocumentUrl" (relative
// texture names resolve against its folder) and the file's creator and encoding.
#pragma once

#include "foundation/KitString.h"
#include "objects/FbxObject.h"
#include "objects/ObjectClass.h"

namespace kit
{

enum class StandardDataType : int32_t;

class FbxDocumentInfo : public ObjectClass<FbxDocumentInfo, FbxObject>
{
public:
    // Copies the properties, the six texts and the file's creator and encoding of another
    // information object; not the thumbnail.
    FbxObject* CopyFrom(const FbxObject& other) override;

    // The first source of "SceneThumbnail" when it is an FbxThumbnail; null otherwise.
    FbxObject* ThumbnailObject() const;
    // Replaces every source of "SceneThumbnail" with the object (none for null).
    void ReplaceThumbnail(FbxObject* thumbnail);
    // Empties the texts, the thumbnail, the file's creator and encoding and every origin and
    // last-save value; the two document URLs keep their values.
    void Clear();

    PropertyRef documentUrl;
    PropertyRef sourceDocumentUrl;
    PropertyRef original;
    PropertyRef originalApplicationVendor;
    PropertyRef originalApplicationName;
    PropertyRef originalApplicationVersion;
    PropertyRef originalFileName;
    PropertyRef originalDateTime;
    PropertyRef lastSaved;
    PropertyRef lastSavedApplicationVendor;
    PropertyRef lastSavedApplicationName;
    PropertyRef lastSavedApplicationVersion;
    PropertyRef lastSavedDateTime;
    PropertyRef embeddedUrl;

    // The "MetaData" texts of a file.
    KitString title;
    KitString subject;
    KitString author;
    KitString keywords;
    KitString revision;
    KitString comment;

    PropertyRef sceneThumbnail;

    // The "Creator" of the header of the file the document was read from, which names the
    // exporter, and whether that file was binary; empty and false where no file told them.
    // Exporters differ in what some values mean (a camera's "OrthoZoom", for one).
    KitString fileCreator;
    bool binaryFile = false;

    // Only for allocators.
    FbxDocumentInfo(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}

protected:
    void BuildClassProperties(bool firstInstance) override;
    void TearDown(bool recursive) override;

private:
    PropertyRef MakeTextProperty(const PropertyRef& parent, const char* name, StandardDataType type,
                                 bool firstInstance, uint32_t extraFlags);
    PropertyRef MakeDateTimeChild(const PropertyRef& parent, const char* name,
                                  const DateTimeValue& value, bool firstInstance,
                                  uint32_t extraFlags);
};

} // namespace kit
