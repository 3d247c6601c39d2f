// The sections of a 6.x file that come before its objects: the references to documents and
// objects elsewhere, and the definitions with the object types and their property templates.
#include "readers/legacy/Fbx6Reader.h"

#include "fileio/DefinitionsSection.h"
#include "fileio/FieldFile.h"
#include "fileio/ReferenceList.h"
#include "objects/FbxDocument.h"
#include "objects/ImportEvents.h"

#include <cstring>
#include <string>

namespace kit
{

namespace
{

// The names of the "Document" records nested one in the other at the cursor, outermost first.
// The nesting is bounded by the levels the file parses.
std::vector<KitString> ReadNestedDocumentNames(FieldFile& file)
{
    std::vector<KitString> names;
    size_t entered = 0;
    while (file.SelectField("Document"))
    {
        names.emplace_back(file.NextString());
        if (!file.EnterChildren())
        {
            file.ReleaseField();
            break;
        }
        ++entered;
    }
    for (; entered > 0; --entered)
    {
        file.LeaveChildren();
        file.ReleaseField();
    }
    return names;
}

// The names joined by "::", the last count names left out.
KitString JoinNames(const std::vector<KitString>& names, size_t leaveOut)
{
    std::string joined;
    for (size_t i = 0; i + leaveOut < names.size(); ++i)
    {
        if (i > 0)
            joined += "::";
        joined += names[i].ConstChars();
    }
    return KitString(joined.c_str());
}

} // namespace

bool Fbx6Reader::ReadReferences(FbxDocument* document, ReferenceList& references)
{
    FieldFile& file = *file_;
    if (!file.SelectField("References"))
        return true;
    if (file.EnterChildren())
    {
        // Where referenced documents live; the document's listeners are told.
        while (file.SelectField("FilePathUrl"))
        {
            KitString url(file.NextString());
            if (file.EnterChildren())
            {
                KitString objectType(file.StringOf("ObjectType", ""));
                std::vector<KitString> names = ReadNestedDocumentNames(file);
                file.LeaveChildren();
                KitString innermost = names.empty() ? KitString() : names.back();
                document->Emitter().Emit(
                    FbxEventReferencedDocument(innermost.ConstChars(), objectType.ConstChars(),
                                               JoinNames(names, 1).ConstChars(), url.ConstChars()));
            }
            file.ReleaseField();
        }
        while (file.SelectField("Reference"))
        {
            ReferenceList::Entry entry;
            entry.referenceName = file.NextString();
            entry.external = std::strcmp(file.NextString(), "External") == 0;
            if (file.EnterChildren())
            {
                entry.objectName = file.StringOf("Object", "");
                std::vector<KitString> names = ReadNestedDocumentNames(file);
                if (!names.empty())
                    entry.topDocumentName = names.front();
                entry.documentPath = JoinNames(names, 0);
                file.LeaveChildren();
            }
            references.Append(std::move(entry));
            file.ReleaseField();
        }
        file.LeaveChildren();
    }
    file.ReleaseField();
    return true;
}

bool Fbx6Reader::ReadDefinitions(ObjectTypeList& types)
{
    ReadDefinitionsSection(*file_, *Manager(), types, templates_,
                           [this](FbxObject& templateObject)
                           { return ReadPropertyBlock(&templateObject, true); });
    return true;
}

} // namespace kit
