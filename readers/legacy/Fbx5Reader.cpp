/*
 * Opens, closes and drives the 5.x reader. Each open entry point hands a path or a file-opening
 * callback to the base reader, ClosePath deletes the owned field file, and ReadInto passes only
 * scenes on to ReadBody. ParseReadOptions may use a caller's file in place of file_ for one call,
 * checks the password on the first section, then reads the header or the file's options.
 * AddNodeName fills two maps, and NodeNamed answers from the one that keeps the first node of each
 * name.
 */
#include "readers/legacy/Fbx5Reader.h"

#include "fileio/FbxIOSettings.h"
#include "fileio/FieldFile.h"
#include "fileio/FileHeaderInfo.h"
#include "foundation/KitMemory.h"
#include "foundation/KitStatus.h"
#include "foundation/NumericLocaleScope.h"
#include "objects/ObjectCast.h"
#include "scene/FbxScene.h"

namespace kit
{

Fbx5Reader::Fbx5Reader(FbxObjectManager* manager, FbxImporter* importer, int formatId,
                       KitStatus* status)
    : LegacyFbxReader(manager, importer, formatId, status)
{
}

Fbx5Reader::~Fbx5Reader()
{
    // Only a file still held is closed, since ClosePath without one sets an error status.
    if (file_)
        ClosePath();
}

FileReader* Fbx5Reader::Make(FbxObjectManager* manager, FbxImporter* importer, int formatId,
                             KitStatus* status)
{
    return KitNew<Fbx5Reader>(manager, importer, formatId, status);
}

bool Fbx5Reader::OpenStreamObject(KitFile* stream)
{
    FileHeaderInfo local;
    return OpenFile([stream, &local](FieldFile& file)
                    { return file.OpenKitFile(stream, nullptr, false, false, &local); });
}

bool Fbx5Reader::OpenPathWithFlags(const char* path, int /*flags*/)
{
    return OpenPath(path);
}

bool Fbx5Reader::OpenCallerStream(CallerStream* stream, void* userData)
{
    FileHeaderInfo local;
    return OpenFile([stream, userData, &local](FieldFile& file)
                    { return file.OpenStream(stream, userData, nullptr, false, false, &local); });
}

bool Fbx5Reader::OpenNamedFile(const char* path)
{
    return OpenPath(path);
}

bool Fbx5Reader::ClosePath()
{
    if (!file_)
    {
        Status()->SetFixed(KitStatus::UnknownError);
        return false;
    }
    // On a failed close file_ is kept, so a later ClosePath or the destructor can try again.
    if (!file_->CloseFile())
        return false;
    KitDelete(file_);
    file_ = nullptr;
    return true;
}

bool Fbx5Reader::ParseReadOptions(FieldFile* file, bool parse)
{
    // The reader's own file is saved so that a file passed in serves only this call; file_ is
    // restored before every return after this point.
    FieldFile* own = file_;
    if (!file && !own)
    {
        Status()->SetFormatted(KitStatus::UnknownError, "File not opened");
        return false;
    }
    NumericLocaleScope locale("C");
    if (file)
        file_ = file;

    bool result = false;
    // With no section open, the first one is opened just for the password check and closed again;
    // an already open section is checked as it is.
    bool opened = file_->CurrentSection() == -1;
    // Nothing of a protected file is read before its password is known to unlock it; a
    // section that does not open locks nothing, the reads that need it fail on their own.
    bool unlocked = true;
    if (!opened || file_->OpenFirstSection())
    {
        unlocked = CheckPassword();
        if (opened)
            file_->CloseCurrentSection();
    }
    // A locked file turns on the password option and the call returns false.
    if (!unlocked)
    {
        if (IOSettings())
            IOSettings()->WriteBool("Import|AdvOptGrp|FileFormat|Fbx|Password_Enable", true);
    }
    else if (!opened)
    {
        // With a section already open, only a parsing call reads options; otherwise the result
        // stays false.
        if (parse)
        {
            SetReadOptionsFromFile();
            result = true;
        }
    }
    else if (ReadHeader())
    {
        ApplyOldLayoutRule();
        result = true;
    }
    else if (parse && file_->OpenFirstSection())
    {
        // Opening the section locks it again; the password just accepted unlocks it.
        CheckPassword();
        ApplyOldLayoutRule();
        SetReadOptionsFromFile();
        file_->CloseCurrentSection();
        // A corrupt level met while the options were read must still fail the read.
        if (Status()->Code() != KitStatus::InvalidFile)
            Status()->Reset();
        result = true;
    }
    file_ = own;
    return result;
}

bool Fbx5Reader::ReadInto(FbxDocument* document)
{
    if (!document)
    {
        Status()->SetFormatted(KitStatus::UnknownError, "Invalid document handle");
        return false;
    }
    FbxScene* scene = ObjectCast<FbxScene>(document);
    if (!scene)
    {
        Status()->SetFormatted(KitStatus::UnknownError, "Document not supported");
        return false;
    }
    // Null makes ReadBody read the reader's own file.
    return ReadBody(scene, nullptr);
}

bool Fbx5Reader::IsOldLayout() const
{
    return file_ && file_->IsLegacyLayout();
}

void Fbx5Reader::AddNodeName(const char* name, FbxNode* node)
{
    nodesByName_.Add(name, node);
    // emplace keeps an existing entry, so adding "Cube" twice leaves NodeNamed("Cube") on the
    // first node; a null name is stored as "".
    firstNodeByName_.emplace(name ? name : "", node);
}

FbxNode* Fbx5Reader::NodeNamed(const char* name) const
{
    auto found = firstNodeByName_.find(name ? name : "");
    return found == firstNodeByName_.end() ? nullptr : found->second;
}

} // namespace kit
