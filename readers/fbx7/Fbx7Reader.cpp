/*
 * The FBX 7 reader's outward face: every call forwards to the Fbx7ReaderImpl it owns, whose
 * absence makes Make return no reader. Each open goes through OpenWith, which makes the FieldFile,
 * tries the wide open and falls back to a narrow one, then takes the header's scene info and
 * camera resolution into the state and copies the header facts to the importer. A file must be
 * open before read options are parsed or the body is read, and ClosePath deletes it. ReadInto
 * wraps ReadBody in plugin notifications, the "C" numeric locale and, for large inputs, a heap
 * warmer.
 */
#include "readers/fbx7/Fbx7Reader.h"

#include "fileio/FbxIOSettings.h"
#include "fileio/FbxImporter.h"
#include "fileio/FieldFile.h"
#include "foundation/HeapWarmer.h"
#include "foundation/HugePageHeap.h"
#include "foundation/KitMemory.h"
#include "foundation/KitPath.h"
#include "foundation/KitStatus.h"
#include "foundation/NumericLocaleScope.h"
#include "foundation/ObjectTypeStatistics.h"
#include "objects/FbxDocument.h"
#include "objects/FbxDocumentInfo.h"
#include "objects/FbxObjectManager.h"
#include "readers/fbx7/Fbx7HeaderInfo.h"
#include "readers/fbx7/Fbx7ReaderImpl.h"
#include "scene/FbxGlobalSettings.h"

#include <optional>

namespace kit
{

// impl_ is null when its allocation fails; Make then discards the reader.
Fbx7Reader::Fbx7Reader(FbxObjectManager* manager, FbxImporter* importer, int formatId,
                       KitStatus* status)
    : FileReader(manager, formatId, status),
      impl_(KitNew<Fbx7ReaderImpl>(manager, importer, this, status))
{
    // The IO settings come from the importer through the impl, so without one there are none.
    if (impl_)
        SetIOSettings(impl_->Settings());
}

Fbx7Reader::~Fbx7Reader()
{
    // Closing needs impl_->file_, so it must come before the impl is deleted.
    if (HasOpenPath())
        ClosePath();
    KitDelete(impl_);
}

FileReader* Fbx7Reader::Make(FbxObjectManager* manager, FbxImporter* importer, int formatId,
                             KitStatus* status)
{
    Fbx7Reader* reader = KitNew<Fbx7Reader>(manager, importer, formatId, status);
    // A reader whose state found no memory is no reader.
    if (reader && !reader->impl_)
    {
        KitDelete(reader);
        return nullptr;
    }
    return reader;
}

// Without an open file the base class answers; with one, the version comes from section 0.
bool Fbx7Reader::FileVersion(int& major, int& minor, int& revision)
{
    if (!impl_->file_)
        return FileReader::FileVersion(major, minor, revision);
    SplitFormatVersion(impl_->file_->SectionVersion(0), major, minor, revision);
    return true;
}

template <class Open> bool Fbx7Reader::OpenWith(Open open)
{
    Fbx7ReaderImpl& state = *impl_;
    // Cleared first so that a header without an accepted camera resolution does not keep the
    // previous open's one.
    state.cameraResolutionPresent_ = false;
    // The cache size defaults to 8 when the reader has no settings or the option is absent.
    int32_t cacheSize =
        state.settings_ ? state.settings_->ReadInt("Import|AdvOptGrp|Cache|CacheSize", 8) : 8;
    auto makeFile = [&](bool wide)
    {
        state.file_ = KitNew<FieldFile>(Status(), wide);
        state.file_->SetCacheSize(cacheSize);
        state.file_->SetVersion7Mode(true);
    };
    // A file left from an earlier open is reused as it is; only a missing one is made, and it is
    // made wide.
    if (!state.file_)
        makeFile(true);
    // A probe needs the version alone: what only an import uses is not read ahead.
    const bool forImport = !IsVersionProbe();
    Fbx7HeaderInfo info(&state, forImport);
    // Files up to 7.4 have 32-bit records, which the 64-bit open refuses without a word.
    if (!open(*state.file_, info))
    {
        // ClosePath deletes the wide file, so the narrow one starts from a fresh FieldFile with
        // the same cache size.
        ClosePath();
        makeFile(false);
        if (!open(*state.file_, info))
            return false;
    }
    // The new header info replaces the old, which is dropped only after the swap.
    FbxDocumentInfo* previous = state.headerSceneInfo_;
    state.headerSceneInfo_ = info.TakeSceneInfo();
    if (previous)
        previous->DropObject(false);

    const CameraResolutionInfo& camera = info.cameraResolution;
    // A NaN counts as a size too: only an exact 0 is none.
    if (camera.present && camera.width != 0.0 && camera.height != 0.0 &&
        !camera.cameraName.IsEmptyText())
    {
        state.cameraResolutionPresent_ = true;
        state.cameraName_ = camera.cameraName;
        state.cameraResolutionMode_ = camera.resolutionMode;
        state.cameraResolutionWidth_ = camera.width;
        state.cameraResolutionHeight_ = camera.height;
    }
    // Both pre-reads run only for an import; their flags keep whatever OpenPathWithFlags last set,
    // with definitions on and global settings off by default.
    if (forImport && state.preReadGlobalSettings_)
        state.PreReadGlobalSettings(state.tempGlobalSettings_, true);
    if (forImport && state.preReadDefinitions_)
        state.PreReadDefinitions();

    // The camera facts come from the state, so a rejected resolution reaches the importer as
    // absent with the values of the last accepted one.
    if (FileHeaderInfo* facts = state.importer_ ? state.importer_->HeaderInfo() : nullptr)
    {
        facts->binary = info.binary;
        facts->cameraResolution.present = state.cameraResolutionPresent_;
        facts->cameraResolution.cameraName = state.cameraName_;
        facts->cameraResolution.resolutionMode = state.cameraResolutionMode_;
        facts->cameraResolution.width = state.cameraResolutionWidth_;
        facts->cameraResolution.height = state.cameraResolutionHeight_;
        facts->timeStampPresent = info.timeStampPresent;
        facts->timeStamp = info.timeStamp;
        facts->creator = info.creator;
        facts->fileVersion = info.fileVersion;
    }
    return true;
}

bool Fbx7Reader::OpenStreamObject(KitFile* stream)
{
    return OpenWith([stream](FieldFile& file, FileHeaderInfo& info)
                    { return file.OpenKitFile(stream, nullptr, false, false, &info); });
}

bool Fbx7Reader::OpenPathWithFlags(const char* path, int flags)
{
    // For example, flags 3 pre-read both, flags 2 only the definitions, and flags 0 turn off even
    // the definitions pre-read that is otherwise on.
    impl_->preReadGlobalSettings_ = (flags & 1) != 0;
    impl_->preReadDefinitions_ = (flags & 2) != 0;
    return OpenPath(path);
}

bool Fbx7Reader::OpenCallerStream(CallerStream* stream, void* userData)
{
    return OpenWith([stream, userData](FieldFile& file, FileHeaderInfo& info)
                    { return file.OpenStream(stream, userData, nullptr, false, false, &info); });
}

bool Fbx7Reader::OpenPath(const char* path)
{
    // A null path is treated as an empty name, joined to the working folder.
    KitString fullPath = KitPath::JoinFolderAndName(KitPath::WorkingFolder().ConstChars(),
                                                    path ? path : "", true);
    return OpenWith(
        [&fullPath, path](FieldFile& file, FileHeaderInfo& info)
        {
            // Messages name the path as the caller gave it, not the joined full path.
            file.NameInMessages(path ? path : "");
            return file.OpenPath(fullPath.ConstChars(), nullptr, false, false, &info);
        });
}

bool Fbx7Reader::ClosePath()
{
    FieldFile*& file = impl_->file_;
    if (!file)
    {
        Status()->SetFormatted(KitStatus::UnknownError, "File not opened");
        return false;
    }
    // The file is deleted even when closing fails; the result is CloseFile's.
    bool closed = file->CloseFile();
    KitDelete(file);
    // file refers to impl_->file_, so this clears the state's pointer too.
    file = nullptr;
    return closed;
}

bool Fbx7Reader::HasOpenPath()
{
    // impl_ is checked because the destructor also runs for a reader whose impl was never made.
    return impl_ && impl_->file_ != nullptr;
}

bool Fbx7Reader::LoadReadOptions(bool parse)
{
    return ParseReadOptions(nullptr, parse);
}

bool Fbx7Reader::ParseReadOptions(FieldFile* file, bool parse)
{
    Fbx7ReaderImpl& state = *impl_;
    FieldFile* own = state.file_;
    if (!file && !own)
    {
        Status()->SetFormatted(KitStatus::UnknownError, "File not opened");
        return false;
    }
    if (file)
        state.file_ = file;

    // Each call replaces sceneInfo_ with a fresh copy of the header's, thumbnail included, whether
    // or not it parses.
    if (state.headerSceneInfo_)
    {
        if (state.sceneInfo_)
            state.sceneInfo_->DropObject(false);
        state.sceneInfo_ = FbxDocumentInfo::MakeInManager(Manager(), "");
        if (state.sceneInfo_)
        {
            state.sceneInfo_->CopyFrom(*state.headerSceneInfo_);
            state.sceneInfo_->ReplaceThumbnail(state.headerSceneInfo_->ThumbnailObject());
        }
    }

    bool result = false;
    // With no section open (-1), the first section is opened and closed around the parse;
    // otherwise the options are read at the current section. With parse false the result is false.
    if (state.file_->CurrentSection() == -1)
    {
        if (parse && state.file_->OpenFirstSection())
        {
            state.SetReadOptionsFromFile();
            state.file_->CloseCurrentSection();
            result = true;
        }
    }
    else if (parse)
    {
        state.SetReadOptionsFromFile();
        result = true;
    }
    // The borrowed file is only lent: the reader's own pointer comes back and the borrowed one is
    // not deleted.
    state.file_ = own;
    return result;
}

bool Fbx7Reader::ReadInto(FbxDocument* document)
{
    if (!document)
    {
        Status()->SetFormatted(KitStatus::UnknownError, "Invalid document handle");
        return false;
    }
    // Plugins hear about the read only when the document is a scene.
    bool scene = Fbx7ReaderImpl::IsScene(document);
    if (scene)
        NotifyPluginsBeforeRead(document);
    // The block ends the locale scope and the heap warmer before the after-read notification.
    bool result;
    {
        // Numbers in the file are written with a '.', whatever the user's locale says.
        NumericLocaleScope locale("C");
        // A large file fills hundreds of megabytes of fresh heap: in a program that runs the
        // huge-page heap for it (and so has fixed the heap's other settings), have it faulted
        // in ahead.
        std::optional<HeapWarmer> heapWarmer;
        if (impl_->file_ && impl_->file_->LoadedBytes() >= kHugePageHeapInputBytes &&
            HugePageHeapInUse())
            heapWarmer.emplace();
        // A null file makes ReadBody read the reader's own.
        result = ReadBody(document, nullptr);
    }
    if (scene)
        NotifyPluginsAfterRead(document);
    return result;
}

void Fbx7Reader::ReadPropertiesOf(FbxObject* object)
{
    impl_->ReadPropertiesWithProgress(object);
}

bool Fbx7Reader::AxisAndUnit(AxisConvention* axis, UnitScale* unit)
{
    // The values come from the temporary global settings, which hold the file's only once they
    // were pre-read.
    FbxGlobalSettings* settings = impl_->tempGlobalSettings_;
    if (!axis || !unit || !settings)
        return false;
    *axis = settings->AxisConventionOf();
    *unit = settings->SystemUnitOf();
    return true;
}

bool Fbx7Reader::FileTimeMode(int32_t& mode)
{
    FbxGlobalSettings* settings = impl_->tempGlobalSettings_;
    // Mode 0 stands for both no settings and no time mode, and gives false.
    mode = settings ? settings->TimeModeOf() : 0;
    return mode != 0;
}

bool Fbx7Reader::TypeStatistics(ObjectTypeStatistics* statistics)
{
    if (!statistics)
        return false;
    // With no statistics the caller's are emptied, so stale counts never remain.
    if (impl_->statistics_)
    {
        *statistics = *impl_->statistics_;
        return true;
    }
    statistics->RemoveAll();
    return false;
}

FbxDocumentInfo* Fbx7Reader::HeaderSceneInfo()
{
    // Null until ParseReadOptions has copied header scene info.
    return impl_->sceneInfo_;
}

KitArray<TakeRecord*>* Fbx7Reader::TakeInfos()
{
    // The impl keeps ownership of the array and deletes its records.
    return &impl_->takes_;
}

void Fbx7Reader::AttachProgress(ProgressReport* progress)
{
    impl_->progress_ = progress;
}

void Fbx7Reader::SetMediaFolder(const char* path)
{
    // Without an open file the folder is not kept.
    if (impl_->file_)
        impl_->file_->SetMediaFolder(path);
}

} // namespace kit
