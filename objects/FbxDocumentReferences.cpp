// The reference queries of FbxDocument: which documents and objects are tied to this document
// through instancing (an object whose page instances another object's page).
#include "foundation/KitMap.h"
#include "objects/DocumentCast.h"
#include "objects/FbxDocument.h"

namespace kit
{

namespace
{

// The found objects, each once in the order found, and the documents already searched.
class ReferenceWalk
{
public:
    explicit ReferenceWalk(KitArray<FbxObject*>& found) : found_(found) { found_.Clear(); }

    void Add(FbxObject* object)
    {
        if (object && seen_.Insert(object, true).second)
            found_.Append(object);
    }
    // Calls visit on every member of the document and, depth first after each member that is
    // a document, on that document's members; each document is entered once. Files nest
    // documents to any depth, so the walk keeps its own stack of (document, next member).
    template <class Visit> void ForEachMember(const FbxDocument* document, Visit&& visit)
    {
        struct Level
        {
            const FbxDocument* document;
            int next;
            int count;
        };
        KitArray<Level> stack;
        if (walked_.Insert(document, true).second)
            stack.Append({document, 0, document->MemberCount()});
        while (!stack.IsEmpty())
        {
            Level& level = stack.Last();
            if (level.next >= level.count)
            {
                stack.TakeLast();
                continue;
            }
            FbxObject* member = level.document->MemberAt(level.next++);
            if (!member)
                continue;
            visit(member);
            const FbxDocument* inner = CastToDocument(member);
            if (inner && walked_.Insert(inner, true).second)
                stack.Append({inner, 0, inner->MemberCount()});
        }
    }
    int Count() const { return found_.Count(); }

private:
    KitArray<FbxObject*>& found_;
    KitMap<const FbxObject*, bool> seen_;
    KitMap<const FbxObject*, bool> walked_;
};

FbxObject* DocumentOf(const FbxObject* object)
{
    return object ? object->DirectDocument() : nullptr;
}

} // namespace

int FbxDocument::ReferencingDocuments(KitArray<FbxObject*>& documents) const
{
    ReferenceWalk walk(documents);
    auto addInstancingDocuments = [&walk](const FbxObject* object, const FbxObject* except)
    {
        for (int32_t i = 0; i < object->InstanceCount(); ++i)
        {
            FbxObject* document = DocumentOf(object->InstanceAt(i));
            if (document != except)
                walk.Add(document);
        }
    };
    walk.ForEachMember(this, [&](FbxObject* member) { addInstancingDocuments(member, nullptr); });
    // An instance lying in this document does not make it refer to itself.
    addInstancingDocuments(this, this);
    return walk.Count();
}

int FbxDocument::ReferencingObjectsIn(const FbxDocument* other, KitArray<FbxObject*>& objects) const
{
    ReferenceWalk walk(objects);
    if (!other)
        return 0;
    walk.ForEachMember(other,
                       [&](FbxObject* member)
                       {
                           if (DocumentOf(member->InstancedObject()) == this)
                               walk.Add(member);
                       });
    for (int32_t i = 0; i < InstanceCount(); ++i)
        if (FbxObject* instance = InstanceAt(i); DocumentOf(instance) == other)
            walk.Add(instance);
    return walk.Count();
}

int FbxDocument::ReferencedDocuments(KitArray<FbxObject*>& documents) const
{
    ReferenceWalk walk(documents);
    walk.ForEachMember(this,
                       [&](FbxObject* member) { walk.Add(DocumentOf(member->InstancedObject())); });
    walk.Add(DocumentOf(InstancedObject()));
    return walk.Count();
}

int FbxDocument::ReferencedObjectsIn(const FbxDocument* other, KitArray<FbxObject*>& objects) const
{
    ReferenceWalk walk(objects);
    if (!other)
        return 0;
    walk.ForEachMember(this,
                       [&](FbxObject* member)
                       {
                           FbxObject* instanced = member->InstancedObject();
                           if (DocumentOf(instanced) == other)
                               walk.Add(instanced);
                       });
    if (DocumentOf(InstancedObject()) == other)
        walk.Add(InstancedObject());
    return walk.Count();
}

} // namespace kit
