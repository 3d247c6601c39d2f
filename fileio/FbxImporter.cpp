/*
 * Prepares and runs an import. Each Prepare entry resets the importer, attaches settings, makes
 * the format's reader through the manager's registry, opens the input and copies the unit, time
 * mode, type statistics and version out of the reader. RunImport then reads into the document and
 * stamps its information. Every prepare and read runs inside CheckedStep, which drops the reader
 * when an opened file changed or memory ran short. Takes and the header's scene information are
 * copied out by CollectReadOptions, during a native read or on the first query through
 * EnsureReadOptions.
 */
#include "fileio/FbxImporter.h"

#include "fileio/FbxIOSettings.h"
#include "fileio/FileHeaderInfo.h"
#include "fileio/FileReader.h"
#include "fileio/FormatRegistry.h"
#include "fileio/MediaExtractionScope.h"
#include "foundation/AllocationFailures.h"
#include "foundation/CallerStream.h"
#include "foundation/KitFile.h"
#include "foundation/KitPath.h"
#include "foundation/ObjectTypeStatistics.h"
#include "foundation/StageMarks.h"
#include "foundation/TakeRecord.h"
#include "objects/FbxDocument.h"
#include "objects/FbxDocumentInfo.h"
#include "objects/FbxObjectManager.h"

#include <new>
#include <strings.h>
#include <utility>

namespace kit
{

namespace
{

// The option read after read options load, giving the current take's name.
constexpr const char* kCurrentTakeNamePath = "Import|AdvOptGrp|FileFormat|Fbx|Current_Take_Name";
// Native files with a higher major version are refused in TakeFileFacts.
constexpr int kLastSupportedMajor = 7;

// A document information object that belongs to its document (or to the importer), not to the
// manager's object list.
FbxDocumentInfo* MakeOwnedInfo(FbxObjectManager* manager)
{
    FbxDocumentInfo* info = FbxDocumentInfo::MakeInManager(manager, "");
    // Removed from the manager's tracked objects, so whoever holds it drops it: DropSceneInfo, or
    // the document it is given to.
    if (info)
        manager->UntrackObject(info);
    return info;
}

} // namespace

void FbxImporter::InitProperties(FbxObject* source)
{
    FbxIOBase::InitProperties(source);
    statistics_ = ObjectTypeStatistics::Create();
    headerInfo_ = KitNew<FileHeaderInfo>();
    // Runs after statistics and header info exist, since the reset empties both.
    ResetForPrepare();
}

void FbxImporter::TearDown(bool recursive)
{
    // Resetting first releases the reader while the statistics it empties still exist; only then
    // is what InitProperties made freed.
    ResetForPrepare();
    tempFolders_.RemoveAll();
    KitDelete(statistics_);
    statistics_ = nullptr;
    KitDelete(headerInfo_);
    headerInfo_ = nullptr;
    // Dropped only when the importer made the settings; attached settings stay with the caller.
    if (ownsSettings_ && settings_)
        settings_->DropObject(false);
    settings_ = nullptr;
    ownsSettings_ = false;
    FbxIOBase::TearDown(recursive);
}

// --- Preparing ---

void FbxImporter::ResetForPrepare()
{
    // Releasing the reader first, then clearing every fact from the previous file, means a failed
    // prepare leaves no stale version, takes or scene info.
    ReleaseReader();
    DeleteTakes();
    currentTakeName_ = KitString();
    DropSceneInfo();
    versionMajor_ = versionMinor_ = versionRevision_ = 0;
    fileName_ = KitString();
    status_.Reset();
    fileWatch_.Reset();
    fileChanged_ = false;
    if (headerInfo_)
        headerInfo_->Reset();
    pluginExtension_ = PluginExtensionInfo();
}

void FbxImporter::ReleaseReader()
{
    // A file the reader removes as it goes (its copy of a caller's stream) is no longer watched.
    FileChangeWatch::Scope watching(fileWatch_);
    KitDelete(reader_);
    reader_ = nullptr;
    unit_ = UnitScale();
    if (statistics_)
        statistics_->RemoveAll();
    timeMode_ = 0;
    // The KitFile given to PrepareNativeStreamObject is owned and deleted; the caller's stream and
    // its data are only forgotten.
    KitDelete(streamObject_);
    streamObject_ = nullptr;
    callerStream_ = nullptr;
    callerStreamData_ = nullptr;
    // Makes EnsureReadOptions load again from the next reader.
    readOptionsCollected_ = false;
}

void FbxImporter::AttachIOSettings(FbxIOSettings* settings, bool keep)
{
    // Given settings replace any the importer made, dropping those unless they are the same
    // object, and are never owned.
    if (settings)
    {
        if (ownsSettings_ && settings_ && settings_ != settings)
            settings_->DropObject(false);
        settings_ = settings;
        ownsSettings_ = false;
        return;
    }
    // Null settings: a non-owned pointer is forgotten. With keep, owned settings are dropped too,
    // so none remain. Without keep, owned settings stay, and if none remain an owned "IOSRoot"
    // object is made.
    if (!ownsSettings_)
        settings_ = nullptr;
    else if (keep)
    {
        if (settings_)
            settings_->DropObject(false);
        settings_ = nullptr;
        ownsSettings_ = false;
        return;
    }
    if (!keep && !settings_)
    {
        settings_ = FbxIOSettings::MakeInManager(OwnerManager(), FbxIOSettings::kRootName);
        ownsSettings_ = settings_ != nullptr;
    }
}

void FbxImporter::BeginPrepare(const char* name, int formatId, FbxIOSettings* settings)
{
    ResetForPrepare();
    // Null settings here keep the importer's own settings or make new ones.
    AttachIOSettings(settings, false);
    formatId_ = formatId;
    FbxIOBase::SetFileName(name, formatId, settings);
}

template <class Step> bool FbxImporter::CheckedStep(Step&& step)
{
    // Comparing the failure count before and after catches failures the step swallowed, not only a
    // thrown bad_alloc.
    const uint64_t failures = KitAllocationFailures();
    bool done = false;
    try
    {
        FileChangeWatch::Scope watching(fileWatch_);
        done = step();
    }
    catch (const std::bad_alloc&)
    {
        // Memory that standard containers below the reader did not get.
        KitNoteAllocationFailure();
    }
    // A file change wins over a memory failure; fileChanged_ stays set until the next prepare
    // resets it.
    if (fileWatch_.Changed() || fileWatch_.OpenedFilesChanged())
    {
        // Whatever was read from the file may be zeros in place of its bytes, or parts of two
        // files; whatever else the step found comes from that.
        ReleaseReader();
        status_.SetFormatted(KitStatus::UnknownError, "%s", kFileChangedWhileRead);
        fileChanged_ = true;
        return false;
    }
    // No new allocation failure, so the step's own result stands.
    if (KitAllocationFailures() == failures)
        return done;
    // Whatever went missing for want of memory leaves the reader's work incomplete: it goes,
    // and the step fails with code 2 whatever it returned.
    ReleaseReader();
    status_.SetFixed(KitStatus::InsufficientMemory);
    return false;
}

bool FbxImporter::PrepareFile(const char* name, int formatId, FbxIOSettings* settings)
{
    bool prepared = CheckedStep(
        [&]
        {
            // A negative format id is taken from the name's extension.
            BeginPrepare(name, formatId < 0 ? ReaderIdForFile(name) : formatId, settings);
            return PrepareFromPath(nullptr);
        });
    if (prepared && statistics_)
    {
        // The progress range is the sum of every type's count, e.g. 3 models and 5 meshes give 8.
        float total = 0.0f;
        KitString typeName;
        int32_t count = 0;
        for (int i = 0; statistics_->PairAt(i, typeName, count); ++i)
            total += float(count);
        progress_.SetRange(total);
    }
    // Marked whether or not the prepare succeeded.
    MarkStageEnd("open");
    return prepared;
}

bool FbxImporter::PrepareStreamInput(CallerStream* stream, void* userData, int formatId,
                                     FbxIOSettings* settings)
{
    // The stream's own format id is asked for only when the caller gave none.
    if (formatId < 0 && stream)
        formatId = stream->ReadFormatId();
    // A stream that does not know its format is read as the native one, whose reader probes it.
    if (formatId < 0)
        formatId = ReaderIdForFile("");
    return CheckedStep(
        [&]
        {
            BeginPrepare("", formatId, settings);
            return PrepareFromStream(stream, userData);
        });
}

bool FbxImporter::PrepareNativeStreamObject(KitFile* stream, FbxIOSettings* settings)
{
    return CheckedStep(
        [&]
        {
            BeginPrepare("", 0, settings);
            return PrepareFromPath(stream);
        });
}

bool FbxImporter::MakeReader()
{
    FormatRegistry* registry = FormatRegistry::Of(OwnerManager());
    // No registry and no reader for formatId_ give the same error.
    reader_ = registry ? registry->MakeReader(OwnerManager(), this, formatId_) : nullptr;
    if (!reader_)
    {
        status_.SetFormatted(KitStatus::UnknownError, "Unexpected file type");
        return false;
    }
    return true;
}

bool FbxImporter::PrepareFromPath(KitFile* stream)
{
    // A file name is needed only when no stream object is given.
    if (!stream && fileName_.IsEmptyText())
    {
        status_.SetFormatted(KitStatus::UnknownError, "Uninitialized filename");
        return false;
    }
    ReleaseReader();
    // Stored before MakeReader so that a failure below still deletes it.
    streamObject_ = stream;
    if (!MakeReader())
    {
        KitDelete(streamObject_);
        streamObject_ = nullptr;
        return false;
    }
    bool opened;
    if (streamObject_)
        opened = reader_->OpenStreamObject(streamObject_);
    else
    {
        // Bit 1 asks to pre-read global settings and bit 2 definitions; both give 3.
        int flags = (preReadGlobalSettings_ ? 1 : 0) | (preReadDefinitions_ ? 2 : 0);
        opened = reader_->OpenPathWithFlags(fileName_, flags);
    }
    if (!opened)
    {
        ReleaseReader();
        return false;
    }
    return TakeFileFacts();
}

bool FbxImporter::PrepareFromStream(CallerStream* stream, void* userData)
{
    if (!stream)
    {
        status_.SetFormatted(KitStatus::UnknownError, "Uninitialized filename");
        return false;
    }
    ReleaseReader();
    callerStream_ = stream;
    callerStreamData_ = userData;
    if (!MakeReader())
        return false;
    if (!reader_->AcceptsStreams())
    {
        status_.SetFormatted(KitStatus::UnknownError, "Reader doesn't support streams");
        return false;
    }
    if (!reader_->OpenCallerStream(stream, userData))
    {
        ReleaseReader();
        return false;
    }
    return TakeFileFacts();
}

bool FbxImporter::TakeFileFacts()
{
    // These facts are copied for every format; the version check and the plugin extension apply
    // only to the native one.
    reader_->AxisAndUnit(nullptr, &unit_);
    reader_->FileTimeMode(timeMode_);
    reader_->TypeStatistics(statistics_);
    reader_->FileVersion(versionMajor_, versionMinor_, versionRevision_);
    if (!IsNativeFormat())
        return true;
    if (!headerInfo_)
    {
        status_.SetFixed(KitStatus::UnknownError);
        return false;
    }
    // For example, a version 7 file is read, while version 8 is refused and the reader released.
    if (versionMajor_ > kLastSupportedMajor)
    {
        status_.SetFormatted(KitStatus::UnsupportedFileVersion,
                             "FBX File version %d is not supported in this product",
                             versionMajor_);
        ReleaseReader();
        return false;
    }
    PluginExtensionInfo& noted = pluginExtension_;
    // present records whether the reader reported an extension; the other fields are filled in
    // place.
    noted.present = reader_->PluginExtension(noted.name, noted.version, noted.number, noted.object);
    return true;
}

// --- Reading ---

bool FbxImporter::RunImport(FbxDocument* document)
{
    return DoImport(document);
}

bool FbxImporter::DoImport(FbxDocument* document)
{
    // Embedded media that could go nowhere else go to private temporary folders of this
    // importer; skipped ones are told to the manager's log.
    MediaExtractionScope media(tempFolders_, OwnerManager()->UserNotificationField());
    // The media scope lasts the whole checked read, so extraction during the read uses this
    // importer's folders.
    return CheckedStep([&] { return ReadDocument(document); });
}

TempFolderList FbxImporter::TakeTempFolders()
{
    // Hands the folder list to the caller; the importer keeps the moved-from list.
    return std::move(tempFolders_);
}

bool FbxImporter::ReadDocument(FbxDocument* document)
{
    // Without a prepared reader, the file named by the last prepare is opened here.
    if (!reader_ && !PrepareFromPath(nullptr))
        return false;
    reader_->AttachProgress(&progress_);
    if (!mediaFolder_.IsEmptyText())
        reader_->SetMediaFolder(mediaFolder_);
    progress_.Restart();
    if (IsNativeFormat())
    {
        // Native reads load the read options again, refreshing the takes and scene info; a load
        // failure sets the status, but the read still runs.
        if (reader_->LoadReadOptions(true))
            CollectReadOptions();
        else
            status_.SetFixed(KitStatus::UnknownError);
    }
    MarkStageEnd("read options");
    bool read = reader_->ReadInto(document);
    if (read && document)
    {
        // After a successful read, a document without information gets one, and the header's scene
        // information is copied over it.
        if (!document->InfoObject())
            document->ReplaceInfoObject(MakeOwnedInfo(OwnerManager()));
        CopySceneInfoTo(document);
    }
    // The source path and header facts are stamped even when the read failed, as long as the
    // document has information.
    if (FbxDocumentInfo* info = document ? document->InfoObject() : nullptr)
    {
        KitString path = KitPath::Normalize(FileName());
        info->sourceDocumentUrl.AssignAsString(path);
        if (headerInfo_)
        {
            info->fileCreator = headerInfo_->creator;
            info->binaryFile = headerInfo_->binary;
        }
    }
    // The reader reports into this importer's status, so a failed read has left its reason here.
    progress_.Finish("");
    MarkStageEnd("import end");
    return read;
}

void FbxImporter::CopySceneInfoTo(FbxDocument* document) const
{
    // Nothing is copied when no header scene information was collected.
    if (!sceneInfo_)
        return;
    FbxDocumentInfo* info = document->InfoObject();
    if (!info)
        return;
    // The file's scene information must not replace where the document keeps embedded media.
    KitString embeddedUrl = info->embeddedUrl.ValueAsString();
    info->CopyFrom(*sceneInfo_);
    if (!embeddedUrl.IsEmptyText())
        info->embeddedUrl.AssignAsString(embeddedUrl);
}

void FbxImporter::CollectReadOptions()
{
    DeleteTakes();
    // Each take is copied, skipping null entries and copies that could not be made, so the
    // importer's takes outlive the reader.
    if (KitArray<TakeRecord*>* takes = reader_->TakeInfos())
        for (const TakeRecord* take : *takes)
            if (take)
                if (TakeRecord* copy = KitNew<TakeRecord>(*take))
                    takes_.Append(copy);
    DropSceneInfo();
    if (FbxDocumentInfo* headerInfo = reader_->HeaderSceneInfo())
    {
        sceneInfo_ = MakeOwnedInfo(OwnerManager());
        if (sceneInfo_)
        {
            sceneInfo_->CopyFrom(*headerInfo);
            // The thumbnail is attached to the copy by a separate call after CopyFrom.
            sceneInfo_->ReplaceThumbnail(headerInfo->ThumbnailObject());
        }
    }
    // Empty without settings or when the option is missing.
    currentTakeName_ = settings_ ? settings_->ReadText(kCurrentTakeNamePath, "") : KitString();
}

bool FbxImporter::EnsureReadOptions()
{
    // Collected once per reader; ReleaseReader clears the mark.
    if (readOptionsCollected_)
        return true;
    // A file opened here stays open for the import, which must hear of its change.
    FileChangeWatch::Scope watching(fileWatch_);
    if (!reader_ && !PrepareFromPath(nullptr))
        return false;
    if (!reader_->LoadReadOptions(true))
    {
        status_.SetFixed(KitStatus::UnknownError);
        return false;
    }
    CollectReadOptions();
    readOptionsCollected_ = true;
    return true;
}

bool FbxImporter::LoadImportOptions(bool flag)
{
    // As in EnsureReadOptions.
    FileChangeWatch::Scope watching(fileWatch_);
    if (!reader_ && !PrepareFromPath(nullptr))
        return false;
    // The reader gets the opposite of flag, and a failure sets the status only when flag is false.
    // Unlike EnsureReadOptions, this never marks the options collected, so the next query loads
    // them again.
    if (!reader_->LoadReadOptions(!flag))
    {
        if (!flag)
            status_.SetFixed(KitStatus::UnknownError);
        return false;
    }
    CollectReadOptions();
    return true;
}

void FbxImporter::DeleteTakes()
{
    for (TakeRecord* take : takes_)
        KitDelete(take);
    takes_.Clear();
}

void FbxImporter::DropSceneInfo()
{
    if (sceneInfo_)
        sceneInfo_->DropObject(false);
    sceneInfo_ = nullptr;
}

// --- Facts ---

void FbxImporter::FormatVersion(int& major, int& minor, int& revision) const
{
    // Majors 1 to 4 all report 5.0.0, e.g. file version 3.1.2 gives 5.0.0; 0 and later majors pass
    // through unchanged.
    if (versionMajor_ >= 1 && versionMajor_ <= 4)
    {
        major = 5;
        minor = revision = 0;
        return;
    }
    major = versionMajor_;
    minor = versionMinor_;
    revision = versionRevision_;
}

bool FbxImporter::PluginExtensionOf(KitString& name, KitString& version, double& number,
                                    void*& object) const
{
    return pluginExtension_.CopyTo(name, version, number, object);
}

bool FbxImporter::UnitOf(UnitScale* unit) const
{
    // A null out-pointer gives false; otherwise the unit copied when the file was prepared.
    if (!unit)
        return false;
    *unit = unit_;
    return true;
}

bool FbxImporter::StatisticsOf(ObjectTypeStatistics* statistics) const
{
    if (!statistics || !statistics_)
        return false;
    *statistics = *statistics_;
    return true;
}

bool FbxImporter::FileTimeModeOf(int32_t& mode) const
{
    mode = timeMode_;
    // Mode 0 means the file gave none: 0 is written and false returned.
    return timeMode_ != 0;
}

int FbxImporter::TakeCount()
{
    // A take query may first load the read options; if that fails it gives 0, null or empty.
    return EnsureReadOptions() ? takes_.Count() : 0;
}

const TakeRecord* FbxImporter::TakeAt(int index)
{
    if (!EnsureReadOptions() || index < 0 || index >= takes_.Count())
        return nullptr;
    return takes_[index];
}

KitString FbxImporter::CurrentTakeName()
{
    return EnsureReadOptions() ? currentTakeName_ : KitString();
}

FbxDocumentInfo* FbxImporter::SceneInfo()
{
    return EnsureReadOptions() ? sceneInfo_ : nullptr;
}

bool FbxImporter::IsNativeFormat() const
{
    FormatRegistry* registry = FormatRegistry::Of(OwnerManager());
    // False without a registry; otherwise whether the readers mark formatId_ native.
    return registry && registry->Readers().IsNative(formatId_);
}

bool FbxImporter::HasNativeExtension() const
{
    FormatRegistry* registry = FormatRegistry::Of(OwnerManager());
    const char* native =
        registry ? registry->Readers().Extension(registry->Readers().NativeId()) : nullptr;
    // Compares the text after the last dot with the native reader's extension, ignoring case; a
    // name without a dot never matches.
    int dot = fileName_.LastIndexOf('.');
    return native && dot >= 0 && strcasecmp(fileName_.ConstChars() + dot + 1, native) == 0;
}

} // namespace kit
