// The sections that describe the file as a whole: the header's scene information, the
// documents with their root nodes, the references to objects of other documents and the
// definitions with the object types and their property templates.
#include "readers/fbx7/Fbx7ReaderImpl.h"

#include "fileio/DefinitionsSection.h"
#include "fileio/FieldFile.h"
#include "fileio/SceneInfoMetaData.h"
#include "fileio/ReadObjectCreation.h"
#include "fileio/ReferenceList.h"
#include "foundation/KitStatus.h"
#include "foundation/ObjectTypeStatistics.h"
#include "objects/FbxDocument.h"
#include "objects/FbxDocumentInfo.h"
#include "objects/FbxObjectManager.h"
#include "geometry/FbxThumbnail.h"
#include "objects/ImportEvents.h"
#include "scene/FbxNode.h"

#include <cstring>
#include <string>
#include <strings.h>

namespace kit
{

// Returns a new document info read from the "SceneInfo" block at the current level. It returns
// null when the block is missing, when its Type is not "UserData" (compared without case; a
// missing Type reads as "") or when the info can't be made. Both Fbx7HeaderInfo::Accept and
// ReadDocuments call it.
FbxDocumentInfo* Fbx7ReaderImpl::ReadSceneInfo()
{
    FieldFile& file = *file_;
    if (!file.SelectField("SceneInfo"))
        return nullptr;
    FbxDocumentInfo* info = nullptr;
    // A block without children is still released below, so each successful SelectField stays
    // paired with one ReleaseField.
    if (file.EnterChildren())
    {
        if (strcasecmp(file.StringOf("Type", ""), "UserData") == 0)
        {
            info = FbxDocumentInfo::MakeInManager(manager_, "");
            if (info)
            {
                file.IntOf("Version", 0);
                info->ReplaceThumbnail(ReadHeaderThumbnail());
                ReadSceneInfoMetaData(file, *info);
                ReadPropertiesWithProgress(info);
            }
        }
        file.LeaveChildren();
    }
    file.ReleaseField();
    return info;
}

// Returns the thumbnail only when its children were entered, ImageEncoding is 0 and the stored
// Size gives a nonzero ImageSizeCode; otherwise a thumbnail made here is dropped and null is
// returned. Example: Size 0 leaves read false, so the thumbnail is dropped even though its
// properties were read.
FbxObject* Fbx7ReaderImpl::ReadHeaderThumbnail()
{
    FieldFile& file = *file_;
    if (!file.SelectField("Thumbnail"))
        return nullptr;
    FbxThumbnail* thumbnail = FbxThumbnail::MakeInManager(manager_, "");
    bool read = false;
    if (thumbnail && file.EnterChildren())
    {
        file.IntOf("Version", 100);
        thumbnail->StorePixelFormat(file.IntOf("Format", 0));
        thumbnail->StoreImageSize(file.IntOf("Size", 0));
        if (file.IntOf("ImageEncoding", 0) == 0 && thumbnail->ImageSizeCode() != 0)
        {
            read = true;
            // A missing "ImageData" still returns the thumbnail, with no bytes read into it.
            if (file.SelectField("ImageData"))
            {
                ReadBytesInto(thumbnail->ImageByteCount(), thumbnail->ImageBytes());
                file.ReleaseField();
            }
        }
        ReadPropertiesWithProgress(thumbnail);
        file.LeaveChildren();
    }
    file.ReleaseField();
    if (read)
        return thumbnail;
    if (thumbnail)
        thumbnail->DropObject(false);
    return nullptr;
}

// The first "Document" record describes the document passed in, and each later one a sub-document
// made from its class name. Each is registered under its file id and gets its root node,
// properties and "SceneInfo". A missing section is not an error; a Count of 0 or less reports
// corruption and reads no record.
bool Fbx7ReaderImpl::ReadDocuments(FbxDocument* document)
{
    FieldFile& file = *file_;
    if (!file.SelectField("Documents"))
        return true;
    if (!file.EnterChildren())
    {
        file.ReleaseField();
        return true;
    }
    bool result = true;
    if (file.IntOf("Count", 0) <= 0)
    {
        ReportCorrupt();
        result = false;
    }
    // A sub-document that can't be made, or properties that fail to read, clear result and end the
    // loop. i counts records, not documents, so a first record without children leaves the passed
    // document unnamed and unregistered.
    for (int i = 0; result && file.SelectField("Document"); ++i)
    {
        int64_t id = file.NextInt64();
        KitString name(file.NextString());
        KitString className(file.NextString());
        if (file.EnterChildren())
        {
            // -1 means no root node, which also makes a sub-document a plain document rather than
            // a scene.
            int64_t rootId = file.Int64Of("RootNode", -1);
            FbxDocument* target =
                i == 0 ? document
                       : MakeSubDocument(className.ConstChars(), name.ConstChars(), rootId != -1);
            result = false;
            if (target)
            {
                if (i == 0)
                {
                    target->AssignNameAndInitial(name.ConstChars());
                    target->AssignName(name.ConstChars());
                }
                RegisterObject(id, target);
                if (rootId != -1)
                    ReadRootNode(target, rootId);
                result = ReadPropertiesWithProgress(target);
                if (FbxDocumentInfo* info = ReadSceneInfo())
                    target->ReplaceInfoObject(info);
            }
            file.LeaveChildren();
        }
        file.ReleaseField();
    }
    file.LeaveChildren();
    file.ReleaseField();
    return result;
}

// An empty or unresolved class name uses the fallback: the scene class when the record has a root
// node, the document class otherwise. Example: class name "" with RootNode 12 makes a SceneClass()
// object. A made object that is not a document is dropped and null is returned.
FbxDocument* Fbx7ReaderImpl::MakeSubDocument(const char* className, const char* name,
                                             bool hasRootNode)
{
    ClassRef fallback = hasRootNode ? SceneClass() : FbxDocument::ClassId;
    ClassRef classRef =
        *className ? ResolveObjectClass(className, "", manager_, fallback) : fallback;
    FbxObject* made = manager_->CreateObject(classRef.IsNull() ? fallback : classRef, name);
    FbxDocument* subDocument = ObjectAs<FbxDocument>(made);
    if (made && !subDocument)
        made->DropObject(false);
    return subDocument;
}

// The id maps to the document's existing scene root node, or else to a new "RootNode" node made in
// the document. If that node can't be made, the id stays unmapped.
void Fbx7ReaderImpl::ReadRootNode(FbxDocument* document, int64_t id)
{
    if (FbxObject* root = SceneRootNode(document))
    {
        RegisterObject(id, root);
        return;
    }
    if (FbxNode* node = FbxNode::MakeInContainer(document, "RootNode"))
        RegisterObject(id, node);
}

// Every "Reference" record with children is appended before any "FilePathUrl" is matched. Each URL
// emits at most one FbxEventReferencedDocument, for the first external entry whose document path
// equals the one rebuilt from the URL's record; the result is always true.
bool Fbx7ReaderImpl::ReadReferences(FbxDocument* document, ReferenceList& references)
{
    FieldFile& file = *file_;
    if (!file.SelectField("References"))
        return true;
    if (file.EnterChildren())
    {
        while (file.SelectField("Reference"))
        {
            ReferenceList::Entry entry;
            entry.referenceName = file.NextString();
            // Only the exact, case-sensitive value "External" marks an external reference, and
            // such a reference takes no id from its "Object" record.
            entry.external = std::strcmp(file.NextString(), "External") == 0;
            if (file.EnterChildren())
            {
                if (file.SelectField("Object"))
                {
                    if (!entry.external)
                        entry.id = file.NextInt64();
                    entry.objectName = file.NextString();
                    file.ReleaseField();
                }
                KitString last;
                ReadReferenceDocumentPath(entry.topDocumentName, entry.documentPath, last);
                references.Append(std::move(entry));
                file.LeaveChildren();
            }
            file.ReleaseField();
        }
        while (file.SelectField("FilePathUrl"))
        {
            KitString url(file.NextString());
            if (file.EnterChildren())
            {
                KitString objectType(file.StringOf("ObjectType", ""));
                KitString first, path, last;
                ReadReferenceDocumentPath(first, path, last);
                file.LeaveChildren();
                KitString parent;
                // parent drops the last name and the "::" before it. Example: path
                // "Top::Sub::Leaf" (14 characters) with last "Leaf" keeps 14 - 4 - 2 = 8
                // characters, giving "Top::Sub". A one-name path leaves parent empty, so wanted is
                // last alone.
                if (path.Length() > last.Length() + 2)
                    parent = KitString(path.ConstChars(), path.Length() - last.Length() - 2);
                KitString wanted = parent.IsEmptyText() ? last : parent + "::" + last;
                for (int i = 0; i < references.Count(); ++i)
                {
                    const ReferenceList::Entry& entry = references.At(i);
                    if (entry.external && entry.documentPath == wanted)
                    {
                        document->Emitter().Emit(FbxEventReferencedDocument(
                            last.ConstChars(), objectType.ConstChars(), parent.ConstChars(),
                            url.ConstChars()));
                        break;
                    }
                }
            }
            file.ReleaseField();
        }
        file.LeaveChildren();
    }
    file.ReleaseField();
    return true;
}

// Names come either as the values of one "DocumentPath" record or as nested "Document" records,
// one per level, and are joined with "::". Example: values "Top", "Sub", "Leaf" give first "Top",
// path "Top::Sub::Leaf" and last "Leaf". With no names, path is empty and first and last keep what
// the caller passed.
void Fbx7ReaderImpl::ReadReferenceDocumentPath(KitString& first, KitString& path,
                                               KitString& last)
{
    FieldFile& file = *file_;
    // Built in place: a path of many names must not be copied once per name.
    std::string joined;
    auto extend = [&](const char* name, bool isFirst)
    {
        last = name;
        if (isFirst)
            first = name;
        else
            joined += "::";
        joined += name;
    };
    if (file.SelectField("DocumentPath"))
    {
        for (bool isFirst = true; file.ValuesLeft() > 0; isFirst = false)
            extend(file.NextString(), isFirst);
        file.ReleaseField();
        path = joined.c_str();
        return;
    }
    // Nested "Document" records, one level each; bounded by the levels the file parses.
    int entered = 0;
    while (file.SelectField("Document"))
    {
        KitString name(file.NextString());
        // A "Document" whose children can't be entered still becomes last, but it is not added to
        // path and it ends the walk.
        last = name;
        if (!file.EnterChildren())
        {
            file.ReleaseField();
            break;
        }
        extend(name.ConstChars(), entered == 0);
        ++entered;
    }
    // Unwinds every level entered, releasing the "Document" field selected at each one, so the
    // caller's LeaveChildren pairs with its own EnterChildren.
    for (; entered > 0; --entered)
    {
        file.LeaveChildren();
        file.ReleaseField();
    }
    path = joined.c_str();
}

// Fills the types list and templates_, reading each template object's properties with
// ReadProperties70. The document is not used, and the result is always true.
bool Fbx7ReaderImpl::ReadDefinitions(FbxDocument* /*document*/, ObjectTypeList& types)
{
    ReadDefinitionsSection(*file_, *manager_, types, templates_,
                           [this](FbxObject& templateObject)
                           { return ReadProperties70(&templateObject); });
    return true;
}

// statistics_ is made on the first call and kept after that. The result is false when it can't be
// made or no first section opens. After the counts are read, the scope is rewound and the section
// closed again.
bool Fbx7ReaderImpl::PreReadDefinitions()
{
    if (!statistics_)
        statistics_ = ObjectTypeStatistics::Create();
    FieldFile& file = *file_;
    if (!statistics_ || !file.OpenFirstSection())
        return false;
    ReadDefinitionCounts(file, *statistics_);
    file.RewindScope();
    file.CloseCurrentSection();
    return true;
}

} // namespace kit
