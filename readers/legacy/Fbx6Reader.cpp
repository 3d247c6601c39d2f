/*
 * Opens, queries and closes a 6.x file for the importer, and starts the read of it into a
 * document. Each way of opening hands OpenFile a callback that opens the stream with the
 * importer's header information, when there is an importer. FileOpened then runs the pre-reads the
 * open flags asked for, and the query methods answer from the reader's pre-read fields.
 * ParseReadOptions may lend the reader another file for one call. The destructor closes a file
 * that is still open.
 */
#include "readers/legacy/Fbx6Reader.h"

#include "fileio/FbxIOSettings.h"
#include "fileio/FbxImporter.h"
#include "fileio/FieldFile.h"
#include "fileio/FileHeaderInfo.h"
#include "foundation/KitMemory.h"
#include "foundation/KitStatus.h"
#include "foundation/ObjectTypeStatistics.h"
#include "foundation/ProgressReport.h"
#include "objects/FbxDocument.h"
#include "objects/ObjectCast.h"
#include "scene/FbxScene.h"

namespace kit
{

Fbx6Reader::Fbx6Reader(FbxObjectManager* manager, FbxImporter* importer, int formatId,
                       KitStatus* status)
    : LegacyFbxReader(manager, importer, formatId, status)
{
}

Fbx6Reader::~Fbx6Reader()
{
    // The statistics belong to the reader, which frees them, and a file still open is closed here
    // so its file object does not outlive the reader.
    KitDelete(statistics_);
    if (file_)
        ClosePath();
}

FileReader* Fbx6Reader::Make(FbxObjectManager* manager, FbxImporter* importer, int formatId,
                             KitStatus* status)
{
    return KitNew<Fbx6Reader>(manager, importer, formatId, status);
}

void Fbx6Reader::FileOpened()
{
    // A version probe reads ahead only what may write into the importer's settings: a header
    // summary, which lives in an extra section.
    if (IsVersionProbe() && file_->ExtraSectionCount() == 0)
        return;
    // Nothing of a protected file is read before its password is known to unlock it.
    if (!ContentUnlocked())
        return;
    if (preReadGlobalSettings_)
        PreReadGlobalSettings();
    if (preReadDefinitions_)
        PreReadDefinitions();
}

bool Fbx6Reader::OpenStreamObject(KitFile* stream)
{
    FileHeaderInfo* info = importer_ ? importer_->HeaderInfo() : nullptr;
    return OpenFile([stream, info](FieldFile& file)
                    { return file.OpenKitFile(stream, nullptr, false, false, info); });
}

bool Fbx6Reader::OpenPathWithFlags(const char* path, int flags)
{
    // Flags 3 ask for both pre-reads and 0 for neither; FileOpened is where they are acted on.
    preReadGlobalSettings_ = (flags & 1) != 0;
    preReadDefinitions_ = (flags & 2) != 0;
    return OpenPath(path);
}

bool Fbx6Reader::OpenCallerStream(CallerStream* stream, void* userData)
{
    FileHeaderInfo* info = importer_ ? importer_->HeaderInfo() : nullptr;
    return OpenFile([stream, userData, info](FieldFile& file)
                    { return file.OpenStream(stream, userData, nullptr, false, false, info); });
}

bool Fbx6Reader::ClosePath()
{
    if (!file_)
    {
        Status()->SetFormatted(KitStatus::UnknownError, "File not opened");
        return false;
    }
    bool closed = file_->CloseFile();
    // The file object is freed and cleared even when closing fails, so a second call reports "File
    // not opened".
    KitDelete(file_);
    file_ = nullptr;
    return closed;
}

bool Fbx6Reader::ParseReadOptions(FieldFile* file, bool parse)
{
    // A file passed in stands in for the reader's own during the call, and own is put back before
    // the single return that follows.
    FieldFile* own = file_;
    if (!file && !own)
    {
        Status()->SetFormatted(KitStatus::UnknownError, "File not opened");
        return false;
    }
    if (file)
        file_ = file;

    bool result = false;
    if (!ContentUnlocked())
    {
        // All a locked file tells is that it is locked.
        if (IOSettings())
            IOSettings()->WriteBool("Import|AdvOptGrp|FileFormat|Fbx|Password_Enable", true);
    }
    else if (file_->CurrentSection() == -1)
    {
        // A header that reads settles the options; only when it does not, and parse is asked, is
        // section 0 opened for the options, closed again, and the summary written, whose false
        // answer on import does not change the result.
        if (ReadHeader())
            result = true;
        else if (parse && OpenFirstSectionUnlocked())
        {
            SetReadOptionsFromFile();
            file_->CloseCurrentSection();
            WriteHeaderSummary();
            result = true;
        }
    }
    else if (parse)
    {
        // A section already open is read where it stands and is left open.
        SetReadOptionsFromFile();
        result = true;
    }
    file_ = own;
    return result;
}

bool Fbx6Reader::ReadInto(FbxDocument* document)
{
    if (!document)
    {
        Status()->SetFormatted(KitStatus::UnknownError, "Invalid document handle");
        return false;
    }
    // Only a scene brings the plugin notifications, but the body is read either way, from the
    // reader's own file.
    bool scene = ObjectCast<FbxScene>(document) != nullptr;
    if (scene)
        NotifyPluginsBeforeRead(document);
    bool result = ReadBody(document, nullptr);
    if (scene)
        NotifyPluginsAfterRead(document);
    return result;
}

void Fbx6Reader::ReadPropertiesOf(FbxObject* object)
{
    if (object)
        ProgressStep(object->ReadName());
    ReadPropertyBlock(object, false);
}

bool Fbx6Reader::AxisAndUnit(AxisConvention* axis, UnitScale* unit)
{
    if (!axis || !unit)
        return false;
    *axis = preReadAxis_;
    *unit = preReadUnit_;
    return true;
}

bool Fbx6Reader::TypeStatistics(ObjectTypeStatistics* statistics)
{
    if (!statistics)
        return false;
    if (statistics_)
    {
        *statistics = *statistics_;
        return true;
    }
    // Without pre-read statistics the caller's are emptied, so no old counts remain in them.
    statistics->RemoveAll();
    return false;
}

bool Fbx6Reader::FileTimeMode(int32_t& mode)
{
    // Zero means no time mode was pre-read, so a caller's value stays as it was.
    if (preReadTimeMode_ == 0)
        return false;
    mode = preReadTimeMode_;
    return true;
}

void Fbx6Reader::ReportCorrupt()
{
    Status()->SetFormatted(KitStatus::InvalidFile, "File is corrupted %s", file_->ProjectName());
}

void Fbx6Reader::ProgressStep(const char* text)
{
    // Nothing is reported before a progress report is attached.
    if (progress_ && !outsideObjects_)
        progress_->Update(1.0f, text);
}

} // namespace kit
