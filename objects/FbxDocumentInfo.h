// Where a document comes from and what it is: its URLs ("DocumentUrl", "SrcDocumentUrl",
// "DocumentEmbeddedUrl"), the application and time of its origin and last save, six metadata
// texts and a thumbnail. Every document owns one, untracked by the manager; the importer writes
// the input's path into "SrcDocumentUrl", against whose folder relative texture names resolve.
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
    // Copies the properties and the six texts of another information object; not the thumbnail.
    FbxObject* CopyFrom(const FbxObject& other) override;

    // The first source of "SceneThumbnail" when it is an FbxThumbnail; null otherwise.
    FbxObject* ThumbnailObject() const;
    // Replaces every source of "SceneThumbnail" with the object (none for null).
    void ReplaceThumbnail(FbxObject* thumbnail);
    // Empties the texts, the thumbnail and every origin and last-save value; the two document
    // URLs keep their values.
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
