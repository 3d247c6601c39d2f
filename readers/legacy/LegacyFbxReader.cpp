/*
 * Base of the 5.x and 6.x readers. It owns the FieldFile cursor, which it creates on the first
 * open, and hands the header pre-read to LegacyHeaderSummary with callbacks back into itself. It
 * also holds the take records, the header scene information and the name-to-object map the readers
 * fill. Options come from the importer's IO settings, with the caller's fallback when there are
 * none. ReadHeader dereferences the file, so a successful open must come first.
 */
#include "readers/legacy/LegacyFbxReader.h"

#include "fileio/FbxIOSettings.h"
#include "fileio/FbxImporter.h"
#include "fileio/FieldFile.h"
#include "fileio/FileHeaderInfo.h"
#include "fileio/LegacyHeaderSummary.h"
#include "foundation/KitMemory.h"
#include "foundation/KitPath.h"
#include "foundation/TakeRecord.h"
#include "objects/FbxDocumentInfo.h"

namespace kit
{

LegacyFbxReader::LegacyFbxReader(FbxObjectManager* manager, FbxImporter* importer, int formatId,
                                 KitStatus* status)
    : FileReader(manager, formatId, status), importer_(importer)
{
    // With no importer the reader has no IO settings, and every Option call returns its fallback.
    SetIOSettings(importer ? importer->IOSettingsOf() : nullptr);
}

LegacyFbxReader::~LegacyFbxReader()
{
    ReplaceHeaderSceneInfo(nullptr);
    ClearTakes();
}

bool LegacyFbxReader::FileVersion(int& major, int& minor, int& revision)
{
    // Before any file exists, the base class answers.
    if (!file_)
        return FileReader::FileVersion(major, minor, revision);
    SplitFormatVersion(file_->SectionVersion(0), major, minor, revision);
    return true;
}

bool LegacyFbxReader::OpenFile(const std::function<bool(FieldFile&)>& open)
{
    if (!file_)
    {
        file_ = KitNew<FieldFile>(Status(), false);
        if (!file_)
            return false;
        // The cache size comes from the import options, 8 when unset. It is set only when the file
        // is made, so a retried open keeps the first size.
        file_->SetCacheSize(OptionInt("Import|AdvOptGrp|Cache|CacheSize", 8));
    }
    if (!open(*file_))
        return false;
    FileOpened();
    return true;
}

bool LegacyFbxReader::OpenPath(const char* path)
{
    KitString fullPath =
        KitPath::JoinFolderAndName(KitPath::WorkingFolder().ConstChars(), path ? path : "", true);
    FileHeaderInfo local;
    // The local record lives only for this call. When the importer has no header record, the
    // header facts gathered during the open are gone once OpenPath returns.
    FileHeaderInfo* info = importer_ && importer_->HeaderInfo() ? importer_->HeaderInfo() : &local;
    return OpenFile([&fullPath, info](FieldFile& file)
                    { return file.OpenPath(fullPath.ConstChars(), nullptr, false, false, info); });
}

void LegacyFbxReader::SetMediaFolder(const char* path)
{
    if (file_)
        file_->SetMediaFolder(path);
}

bool LegacyFbxReader::ReadHeader()
{
    return LegacyHeaderSummary::ReadSummary(*file_, IOSettings(),
                                            [this](int32_t version)
                                            {
                                                // Summaries older than 101 carry no scene
                                                // information, and the information already held is
                                                // kept.
                                                if (version >= 101)
                                                    ReplaceHeaderSceneInfo(ReadSceneInfo());
                                                ReadTakeInfos();
                                            });
}

void LegacyFbxReader::ReadTakeInfos()
{
    LegacyHeaderSummary::ReadTakeList(*file_, IOSettings(), takes_);
}

FbxDocumentInfo* LegacyFbxReader::ReadSceneInfo()
{
    return LegacyHeaderSummary::ReadSceneInfo(*file_, [this](const char* type)
                                              { return ReadSceneInfoProperties(type); });
}

FbxObject* LegacyFbxReader::ObjectNamed(const char* name) const
{
    return KitStringMap<FbxObject*>::ValueOf(objectsByName_.Find(name));
}

bool LegacyFbxReader::OptionBool(const char* path, bool fallback) const
{
    // IOSettings is not const, hence the cast; the settings are only read here.
    FbxIOSettings* settings = const_cast<LegacyFbxReader*>(this)->IOSettings();
    return settings ? settings->ReadBool(path, fallback) : fallback;
}

int32_t LegacyFbxReader::OptionInt(const char* path, int32_t fallback) const
{
    FbxIOSettings* settings = const_cast<LegacyFbxReader*>(this)->IOSettings();
    return settings ? settings->ReadInt(path, fallback) : fallback;
}

KitString LegacyFbxReader::OptionText(const char* path, const char* fallback) const
{
    FbxIOSettings* settings = const_cast<LegacyFbxReader*>(this)->IOSettings();
    return settings ? settings->ReadText(path, fallback) : KitString(fallback);
}

void LegacyFbxReader::ClearTakes()
{
    // Each take record is owned by the reader and deleted before the array is emptied.
    for (TakeRecord* take : takes_)
        KitDelete(take);
    takes_.Clear();
}

void LegacyFbxReader::ReplaceHeaderSceneInfo(FbxDocumentInfo* info)
{
    // The information held is dropped before the new one is stored, so the pointer given must not
    // be the one already held.
    if (headerSceneInfo_)
        headerSceneInfo_->DropObject(false);
    headerSceneInfo_ = info;
}

void LegacyFbxReader::MapObject(const char* name, FbxObject* object)
{
    // A null object is never entered, so a name found in the map always has an object behind it.
    if (object)
        objectsByName_.Put(name, object);
}

} // namespace kit
