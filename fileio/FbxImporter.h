// Reads one file into a document. PrepareFile picks the reader through the format registry (an
// unknown or missing extension gives the native FBX reader), opens the file and learns its
// version and facts; RunImport has the reader load its read options and read the file into the
// document, then records in the document's information the file's path ("SrcDocumentUrl") and
// the creator and encoding its header told. The importer owns its reader and, unless the caller
// gives one, its own default settings "IOSRoot". Every failure is a false result with the reason
// in Status(); a file that changes while it is read (cut short, written over, replaced: see
// FileChangeWatch), checked after each step whether the step succeeded or not, fails it with
// "File changed while it was read". Imports run on the caller's thread.
// Embedded media that could be extracted nowhere else (no folder beside the file could be made)
// go to private temporary folders, which the importer owns and removes when it is destroyed,
// unless the caller takes them over first (TakeTempFolders).
#pragma once

#include "fileio/FbxIOBase.h"
#include "fileio/FileChangeWatch.h"
#include "fileio/FileReader.h"
#include "foundation/KitArray.h"
#include "foundation/ProgressReport.h"
#include "foundation/TempFolderList.h"
#include "foundation/UnitScale.h"

#include <cstdint>

namespace kit
{

class CallerStream;
class FbxDocument;
class FbxDocumentInfo;
class FileHeaderInfo;
class KitFile;
class ObjectTypeStatistics;
class TakeRecord;

class FbxImporter : public ObjectClass<FbxImporter, FbxIOBase>
{
public:
    static FbxImporter* MakeInstance(FbxObjectManager* manager, const char* name)
    {
        return MakeInManager(manager, name);
    }

    // --- Preparing (each releases what an earlier preparation left) ---
    // A negative format id is taken from the name's extension; null settings make (or keep)
    // the importer's own. The file is opened and its facts read.
    bool PrepareFile(const char* name, int formatId, FbxIOSettings* settings);
    // The same as PrepareFile, so that code holding an FbxIOBase prepares an importer.
    bool SetFileName(const char* name, int formatId, FbxIOSettings* settings) override
    {
        return PrepareFile(name, formatId, settings);
    }
    // From a caller stream (not owned); a negative format id is asked from the stream, and
    // one the stream does not know is the native format.
    bool PrepareStreamInput(CallerStream* stream, void* userData, int formatId,
                            FbxIOSettings* settings);
    // From a stream object made with KitNew, which the importer takes over; native format.
    bool PrepareNativeStreamObject(KitFile* stream, FbxIOSettings* settings);

    // Given settings are held, not owned, and the importer's own are dropped. Without settings:
    // a caller's are forgotten; with keep, the importer's own are dropped; without keep, the
    // importer makes its own when it holds none.
    void AttachIOSettings(FbxIOSettings* settings, bool keep);
    void UseIOSettings(FbxIOSettings* settings) { AttachIOSettings(settings, true); }
    FbxIOSettings* IOSettingsOf() const { return settings_; }

    void SetMediaFolderPath(const char* path) { mediaFolder_ = path; }
    const KitString& MediaFolderPath() const { return mediaFolder_; }
    // Passed to the reader when it opens a file by name (bit 0 and bit 1 of its flags).
    void SetPreReadGlobalSettings(bool on) { preReadGlobalSettings_ = on; }
    void SetPreReadDefinitions(bool on) { preReadDefinitions_ = on; }

    // --- Reading ---
    // Prepares again by name when no reader is open (an earlier failure), then reads.
    bool RunImport(FbxDocument* document);
    // The private temporary folders that this importer's reads extracted embedded media into,
    // handed to the caller: the document's texture and video names may lead into them, so a
    // caller that uses those files after destroying the importer keeps the list until it is
    // done with them. Destroying the list removes the folders.
    TempFolderList TakeTempFolders();
    // Loads the reader's read options and collects the takes and scene information again;
    // LoadReadOptions receives !flag, and a failure is reported only when flag is clear.
    bool LoadImportOptions(bool flag);

    // --- Facts about the prepared file ---
    // Majors 1 to 4 are reported as 5.0.0.
    void FormatVersion(int& major, int& minor, int& revision) const;
    // What the reader learnt from the file's header while opening it; null only when it could
    // not be allocated.
    FileHeaderInfo* HeaderInfo() const { return headerInfo_; }
    // The plug-in extension the native reader noted in the file's header; false when none.
    bool PluginExtensionOf(KitString& name, KitString& version, double& number,
                           void*& object) const;
    // False when the out pointer is null.
    bool UnitOf(UnitScale* unit) const;
    bool StatisticsOf(ObjectTypeStatistics* statistics) const;
    // False when the file names no time mode.
    bool FileTimeModeOf(int32_t& mode) const;
    // The take and scene-information getters collect the read options on first use and give
    // 0, null or "" when that fails.
    int TakeCount();
    // Null outside 0 to TakeCount() - 1.
    const TakeRecord* TakeAt(int index);
    KitString CurrentTakeName();
    FbxDocumentInfo* SceneInfo();

    int FormatId() const { return formatId_; }
    bool IsNativeFormat() const;
    // The file name's extension equals the native reader's, letter case ignored.
    bool HasNativeExtension() const;

    // What the reader factory probes with.
    KitFile* StreamObject() const { return streamObject_; }
    CallerStream* CallerStreamOf() const { return callerStream_; }
    void* CallerStreamData() const { return callerStreamData_; }

    float ProgressPercent() { return progress_.Percent(); }
    void SetProgressListener(ProgressCallback callback, void* userData)
    {
        progress_.SetListener(callback, userData);
    }

    // Destroys the reader and forgets what it told about the file.
    void ReleaseReader();
    // Whether a step of this preparation failed because a file it read changed meanwhile.
    bool FileChanged() const { return fileChanged_; }

    // Only for allocators.
    FbxImporter(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}

    void InitProperties(FbxObject* source) override;
    // Releases the reader and the file's facts, and drops the importer's own settings.
    void TearDown(bool recursive) override;

private:
    void ResetForPrepare();
    // Shared preparation: settings, format id, name.
    void BeginPrepare(const char* name, int formatId, FbxIOSettings* settings);
    bool PrepareFromPath(KitFile* stream);
    bool PrepareFromStream(CallerStream* stream, void* userData);
    // Runs a step of an open or an import. A block the kit's heap refused meanwhile, or a
    // std::bad_alloc, fails it with code 2: the kit reports by status, never by exception, and
    // nothing half-read passes for a success. A file of the import found changed since it was
    // opened (cut short, written over, replaced) fails it with code 1, whatever the step
    // returned: what was read need not be one file's content.
    template <class Step> bool CheckedStep(Step&& step);
    // Makes the reader of the format id; false with "Unexpected file type" when there is none.
    bool MakeReader();
    // The facts of step 5 and the native-format checks of an open.
    bool TakeFileFacts();
    bool DoImport(FbxDocument* document);
    bool ReadDocument(FbxDocument* document);
    void CopySceneInfoTo(FbxDocument* document) const;
    void CollectReadOptions();
    bool EnsureReadOptions();
    void DeleteTakes();
    void DropSceneInfo();

    int formatId_ = -1;
    FileReader* reader_ = nullptr;
    KitString mediaFolder_;
    bool preReadGlobalSettings_ = false;
    bool preReadDefinitions_ = true;
    UnitScale unit_;
    int32_t timeMode_ = 0;
    ObjectTypeStatistics* statistics_ = nullptr;
    ProgressReport progress_;
    KitFile* streamObject_ = nullptr;
    CallerStream* callerStream_ = nullptr;
    void* callerStreamData_ = nullptr;
    bool readOptionsCollected_ = false;
    PointerArray<TakeRecord> takes_;
    FbxDocumentInfo* sceneInfo_ = nullptr;
    KitString currentTakeName_;
    int versionMajor_ = 0;
    int versionMinor_ = 0;
    int versionRevision_ = 0;
    FileHeaderInfo* headerInfo_ = nullptr;
    PluginExtensionInfo pluginExtension_;
    FbxIOSettings* settings_ = nullptr;
    bool ownsSettings_ = false;
    TempFolderList tempFolders_;
    // The files this importer's reader opens report here.
    FileChangeWatch fileWatch_;
    bool fileChanged_ = false;
};

} // namespace kit
