// The events the file readers send around an import: before and after the body of a file is read
// into a document, and for each referenced document named in a file's references section.
#pragma once

#include "foundation/KitString.h"
#include "objects/KitEvent.h"

namespace kit
{

class FbxDocument;

class FbxEventPreImport : public TypedEvent<FbxEventPreImport>
{
public:
    static constexpr const char* kTypeName = "FbxEventPreImport";
    explicit FbxEventPreImport(FbxDocument* document) : document_(document) {}
    FbxDocument* Document() const { return document_; }

private:
    FbxDocument* document_;
};

class FbxEventPostImport : public TypedEvent<FbxEventPostImport>
{
public:
    static constexpr const char* kTypeName = "FbxEventPostImport";
    explicit FbxEventPostImport(FbxDocument* document) : document_(document) {}
    FbxDocument* Document() const { return document_; }

private:
    FbxDocument* document_;
};

class FbxEventReferencedDocument : public TypedEvent<FbxEventReferencedDocument>
{
public:
    static constexpr const char* kTypeName = "FbxEventReferencedDocument";
    FbxEventReferencedDocument(const char* documentName, const char* objectType,
                               const char* parentPath, const char* url)
        : documentName_(documentName), objectType_(objectType), parentPath_(parentPath), url_(url)
    {
    }

    const KitString& DocumentName() const { return documentName_; }
    const KitString& ObjectType() const { return objectType_; }
    const KitString& ParentPath() const { return parentPath_; }
    const KitString& Url() const { return url_; }

private:
    KitString documentName_;
    KitString objectType_;
    KitString parentPath_;
    KitString url_;
};

} // namespace kit
