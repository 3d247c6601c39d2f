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
    explicit FbxEventPreImport(FbxDocument* document) : mDocument(document) {}
    FbxDocument* Document() const { return mDocument; }

private:
    FbxDocument* mDocument;
};

class FbxEventPostImport : public TypedEvent<FbxEventPostImport>
{
public:
    static constexpr const char* kTypeName = "FbxEventPostImport";
    explicit FbxEventPostImport(FbxDocument* document) : mDocument(document) {}
    FbxDocument* Document() const { return mDocument; }

private:
    FbxDocument* mDocument;
};

class FbxEventReferencedDocument : public TypedEvent<FbxEventReferencedDocument>
{
public:
    static constexpr const char* kTypeName = "FbxEventReferencedDocument";
    FbxEventReferencedDocument(const char* documentName, const char* objectType,
                               const char* parentPath, const char* url)
        : mDocumentName(documentName), mObjectType(objectType), mParentPath(parentPath), mUrl(url)
    {
    }

    const KitString& DocumentName() const { return mDocumentName; }
    const KitString& ObjectType() const { return mObjectType; }
    const KitString& ParentPath() const { return mParentPath; }
    const KitString& Url() const { return mUrl; }

private:
    KitString mDocumentName;
    KitString mObjectType;
    KitString mParentPath;
    KitString mUrl;
};

} // namespace kit
