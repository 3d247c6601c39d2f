#include "readers/legacy/Fbx5Reader.h"

#include "fileio/FbxIOSettings.h"
#include "fileio/FbxImporter.h"
#include "fileio/FieldFile.h"
#include "fileio/FileHeaderInfo.h"
#include "foundation/KitMemory.h"
#include "foundation/KitPath.h"
#include "foundation/KitStatus.h"
#include "foundation/NumericLocaleScope.h"
#include "foundation/TakeRecord.h"
#include "objects/FbxDocumentInfo.h"
#include "objects/ObjectCast.h"
#include "scene/FbxScene.h"

namespace kit
{

Fbx5Reader::Fbx5Reader(FbxObjectManager* manager, FbxImporter* importer, int formatId,
                       KitStatus* status)
    : FileReader(manager, formatId, status), importer_(importer)
{
    SetIOSettings(importer ? importer->IOSettingsOf() : nullptr);
}

Fbx5Reader::~Fbx5Reader()
{
    if (file_)
        ClosePath();
    if (headerSceneInfo_)
        headerSceneInfo_->DropObject(false);
    ClearTakes();
}

FileReader* Fbx5Reader::Make(FbxObjectManager* manager, FbxImporter* importer, int formatId,
                             KitStatus* status)
{
    return KitNew<Fbx5Reader>(manager, importer, formatId, status);
}

bool Fbx5Reader::FileVersion(int& major, int& minor, int& revision)
{
    if (!file_)
        return FileReader::FileVersion(major, minor, revision);
    SplitFormatVersion(file_->SectionVersion(0), major, minor, revision);
    return true;
}

// Opening reads the header only: the factory probes every file with this reader.
template <class Open> bool Fbx5Reader::OpenWith(Open open)
{
    if (!file_)
    {
        file_ = KitNew<FieldFile>(Status(), false);
        if (!file_)
            return false;
        file_->SetCacheSize(OptionInt("Import|AdvOptGrp|Cache|CacheSize", 8));
    }
    return open(*file_);
}

bool Fbx5Reader::OpenStreamObject(KitFile* stream)
{
    FileHeaderInfo local;
    return OpenWith([stream, &local](FieldFile& file)
                    { return file.OpenKitFile(stream, nullptr, false, false, &local); });
}

bool Fbx5Reader::OpenPathWithFlags(const char* path, int /*flags*/)
{
    return OpenPath(path);
}

bool Fbx5Reader::OpenCallerStream(CallerStream* stream, void* userData)
{
    FileHeaderInfo local;
    return OpenWith([stream, userData, &local](FieldFile& file)
                    { return file.OpenStream(stream, userData, nullptr, false, false, &local); });
}

bool Fbx5Reader::OpenPath(const char* path)
{
    KitString fullPath =
        KitPath::JoinFolderAndName(KitPath::WorkingFolder().ConstChars(), path ? path : "", true);
    FileHeaderInfo local;
    FileHeaderInfo* info = importer_ && importer_->HeaderInfo() ? importer_->HeaderInfo() : &local;
    return OpenWith([&fullPath, info](FieldFile& file)
                    { return file.OpenPath(fullPath.ConstChars(), nullptr, false, false, info); });
}

bool Fbx5Reader::ClosePath()
{
    if (!file_)
    {
        Status()->SetFixed(KitStatus::UnknownError);
        return false;
    }
    if (!file_->CloseFile())
        return false;
    KitDelete(file_);
    file_ = nullptr;
    return true;
}

bool Fbx5Reader::LoadReadOptions(bool parse)
{
    return ParseReadOptions(nullptr, parse);
}

bool Fbx5Reader::ParseReadOptions(FieldFile* file, bool parse)
{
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
    if (!unlocked)
    {
        if (IOSettings())
            IOSettings()->WriteBool("Import|AdvOptGrp|FileFormat|Fbx|Password_Enable", true);
    }
    else if (!opened)
    {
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
    return ReadBody(scene, nullptr);
}

void Fbx5Reader::SetMediaFolder(const char* path)
{
    if (file_)
        file_->SetMediaFolder(path);
}

FbxObject* Fbx5Reader::ObjectNamed(const char* name) const
{
    return KitStringMap<FbxObject*>::ValueOf(objectsByName_.Find(name ? name : ""));
}

bool Fbx5Reader::OptionBool(const char* path, bool fallback) const
{
    FbxIOSettings* settings = const_cast<Fbx5Reader*>(this)->IOSettings();
    return settings ? settings->ReadBool(path, fallback) : fallback;
}

int32_t Fbx5Reader::OptionInt(const char* path, int32_t fallback) const
{
    FbxIOSettings* settings = const_cast<Fbx5Reader*>(this)->IOSettings();
    return settings ? settings->ReadInt(path, fallback) : fallback;
}

KitString Fbx5Reader::OptionText(const char* path, const char* fallback) const
{
    FbxIOSettings* settings = const_cast<Fbx5Reader*>(this)->IOSettings();
    return settings ? settings->ReadText(path, fallback) : KitString(fallback);
}

void Fbx5Reader::ClearTakes()
{
    for (TakeRecord* take : takes_)
        KitDelete(take);
    takes_.Clear();
}

bool Fbx5Reader::IsOldLayout() const
{
    return file_ && file_->IsLegacyLayout();
}

void Fbx5Reader::MapObject(const char* name, FbxObject* object)
{
    if (object)
        objectsByName_.Put(name ? name : "", object);
}

void Fbx5Reader::AddNodeName(const char* name, FbxNode* node)
{
    nodesByName_.Add(name, node);
    firstNodeByName_.emplace(name ? name : "", node);
}

FbxNode* Fbx5Reader::NodeNamed(const char* name) const
{
    auto found = firstNodeByName_.find(name ? name : "");
    return found == firstNodeByName_.end() ? nullptr : found->second;
}

} // namespace kit
