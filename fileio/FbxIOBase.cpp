/*
 * Stores the importer's file name and looks up reader and writer ids through the manager's format
 * registry; both lookups give -1 when the manager has no registry.
 */
#include "fileio/FbxIOBase.h"

#include "fileio/FormatRegistry.h"
#include "objects/FbxObjectManager.h"

namespace kit
{

void FbxIOBase::InitProperties(FbxObject* source)
{
    FbxObject::InitProperties(source);
    SetFlags(kSavable, false);
}

bool FbxIOBase::SetFileName(const char* name, int /*formatId*/, FbxIOSettings* /*settings*/)
{
    fileName_ = name;
    // A new name clears any failure reported for the previous one.
    status_.Reset();
    return true;
}

int FbxIOBase::ReaderIdForFile(const char* name) const
{
    FormatRegistry* registry = FormatRegistry::Of(OwnerManager());
    return registry ? registry->Readers().IdForFile(name) : -1;
}

int FbxIOBase::WriterIdForFile(const char* name) const
{
    FormatRegistry* registry = FormatRegistry::Of(OwnerManager());
    return registry ? registry->Writers().IdForFile(name) : -1;
}

} // namespace kit
