// The base of the importer: the name of the file it works on and the status in which it reports
// why an operation failed. Importers are never written to files.
#pragma once

#include "foundation/KitStatus.h"
#include "foundation/KitString.h"
#include "objects/FbxObject.h"
#include "objects/ObjectClass.h"

namespace kit
{

class FbxIOSettings;

class FbxIOBase : public ObjectClass<FbxIOBase, FbxObject>
{
public:
    // Stores the name and resets the status; the format id and settings are the importer's.
    virtual bool SetFileName(const char* name, int formatId, FbxIOSettings* settings);
    virtual KitString FileName() const { return fileName_; }

    // The reader (writer) id of the name's extension, or the native one when the extension is
    // missing or no format has it.
    int ReaderIdForFile(const char* name) const;
    int WriterIdForFile(const char* name) const;

    KitStatus& Status() { return status_; }
    const KitStatus& Status() const { return status_; }

    // Only for allocators.
    FbxIOBase(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}

    // Importers are never written to files.
    void InitProperties(FbxObject* source) override;

protected:
    KitStatus status_;
    KitString fileName_;
};

} // namespace kit
