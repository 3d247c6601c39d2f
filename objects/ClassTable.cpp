// The kit's registration table. Order matters: parents come before their children, and the
// first class entered under an FBX (type, subtype) pair keeps it. One row per class.
#include "objects/ClassRegistry.h"
#include "objects/FbxDocumentInfo.h"
#include "objects/FbxLibrary.h"
#include "objects/FbxObject.h"

namespace kit
{

namespace
{
const ClassTableRow kClassTable[] = {
    // class name, class-id static, parent, allocator, FBX type, FBX subtype, name prefix
    {"FbxObject", &FbxObject::ClassId, nullptr, &FbxObject::NewInstance, "Object", "", nullptr},
    {"FbxCollection", &FbxCollection::ClassId, &FbxObject::ClassId, &FbxCollection::Allocate,
     "Collection", "", "Collection::"},
    {"FbxDocument", &FbxDocument::ClassId, &FbxCollection::ClassId, &FbxDocument::Allocate,
     "Document", "", "Document::"},
    {"FbxDocumentInfo", &FbxDocumentInfo::ClassId, &FbxObject::ClassId, &FbxDocumentInfo::Allocate,
     "SceneInfo", "", nullptr},
    {"FbxLibrary", &FbxLibrary::ClassId, &FbxDocument::ClassId, &FbxLibrary::Allocate, nullptr,
     nullptr, nullptr},
};
} // namespace

std::span<const ClassTableRow> ClassTableRows()
{
    return kClassTable;
}

} // namespace kit
