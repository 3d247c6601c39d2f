#include "fileio/SubDocumentPrefixes.h"

#include "objects/ConnectionHolder.h"
#include "objects/FbxDocument.h"

#include <cstring>
#include <unordered_set>
#include <vector>

namespace kit
{

namespace
{

// The objects of a document lying in another lose the "<document>::" prefix.
void StripPrefixes(FbxDocument& document)
{
    if (!document.DirectDocument())
        return;
    // The links are walked themselves: a filtered look-up per member costs a document of many
    // members a pass over all of them.
    const ConnectionEnd* members = document.RootProperty().End();
    const KitString prefix = document.NameWithNameSpace() + "::";
    for (int i = 0, count = members ? members->SourceCount() : 0; i < count; ++i)
    {
        FbxObject* object = ObjectOfEnd(members->SourceAt(i));
        if (!object)
            continue;
        const KitString name = object->NameWithNameSpace();
        if (name.Length() < prefix.Length() ||
            std::strncmp(name.ConstChars(), prefix.ConstChars(), prefix.Length()) != 0)
            continue;
        const KitString stripped = name.SubstringToEnd(prefix.Length());
        object->AssignNameAndInitial(stripped.ConstChars());
    }
}

} // namespace

void StripSubDocumentPrefixes(FbxDocument* document)
{
    if (!document)
        return;
    // Depth first, each document finished after the documents it holds, in their order. A
    // document is entered once: one held in two places is done at its first, and a loop back to
    // a document still open is not followed.
    struct Frame
    {
        FbxDocument* document;
        int next; // the next link to look at
    };
    std::unordered_set<const FbxDocument*> entered{document};
    std::vector<Frame> open{{document, 0}};
    while (!open.empty())
    {
        Frame& top = open.back();
        const ConnectionEnd* members = top.document->RootProperty().End();
        FbxDocument* held = nullptr;
        for (const int count = members ? members->SourceCount() : 0; top.next < count && !held;
             ++top.next)
        {
            FbxObject* source = ObjectOfEnd(members->SourceAt(top.next));
            if (source && source->RuntimeClassIsA(FbxDocument::ClassId) &&
                entered.insert(static_cast<FbxDocument*>(source)).second)
                held = static_cast<FbxDocument*>(source);
        }
        if (held)
        {
            open.push_back({held, 0});
            continue;
        }
        FbxDocument* done = top.document;
        open.pop_back();
        StripPrefixes(*done);
    }
}

} // namespace kit
