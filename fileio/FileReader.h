// The interface of every file reader, and the base behaviour of each operation. The importer
// makes a reader through the format registry, opens the file through it (by path, by a stream
// object it hands over, or by a caller stream), asks it about the file, has it load its read
// options and read the file into a document, and destroys it. A reader reports failures in the
// KitStatus it was given (the importer's) and by false results.
#pragma once

#include "foundation/KitArray.h"
#include "foundation/KitString.h"

#include <cstdint>

namespace kit
{

class AxisConvention;
class CallerStream;
class FbxDocument;
class FbxDocumentInfo;
class FbxIOSettings;
class FbxObject;
class FbxObjectManager;
class KitFile;
class KitStatus;
class ObjectTypeStatistics;
class ProgressReport;
class TakeRecord;
class UnitScale;

// A plug-in extension that an open file needs: its name, version text, a number and an object.
struct PluginExtensionInfo
{
    bool present = false;
    KitString name;
    KitString version;
    double number = 0.0;
    void* object = nullptr;

    // Copies the four values out; false, copying nothing, when no extension is present.
    bool CopyTo(KitString& nameOut, KitString& versionOut, double& numberOut,
                void*& objectOut) const;
};

class FileReader
{
public:
    FileReader(FbxObjectManager* manager, int formatId, KitStatus* status);
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;
    // Removes the temporary copy of a stream object, if one was made.
    virtual ~FileReader();

    // Zeros and false here.
    virtual bool FileVersion(int& major, int& minor, int& revision);
    // The stream object stays its owner's (the importer's). Here a file with a path is opened by
    // that path, and any other stream is first copied to a temporary file.
    virtual bool OpenStreamObject(KitFile* stream);
    // The flags are the reader's own; here they are ignored.
    virtual bool OpenPathWithFlags(const char* path, int flags);
    virtual bool OpenCallerStream(CallerStream* stream, void* userData);
    virtual bool OpenPath(const char* path) = 0;
    virtual bool ClosePath() = 0;
    virtual bool HasOpenPath() = 0;
    virtual bool LoadReadOptions(bool parse) = 0;
    virtual bool ReadInto(FbxDocument* document) = 0;
    // Reads the property block of the record at hand into the object; nothing here.
    virtual void ReadPropertiesOf(FbxObject* object);
    virtual bool AxisAndUnit(AxisConvention* axis, UnitScale* unit);
    virtual bool TypeStatistics(ObjectTypeStatistics* statistics);
    // Sets 0 (no time mode) and answers false here.
    virtual bool FileTimeMode(int32_t& mode);
    virtual FbxDocumentInfo* HeaderSceneInfo();
    virtual KitArray<TakeRecord*>* TakeInfos();
    // The extension noted while opening; false when none was.
    virtual bool PluginExtension(KitString& name, KitString& version, double& number,
                                 void*& object);
    virtual FbxIOSettings* IOSettings() { return settings_; }
    virtual void SetIOSettings(FbxIOSettings* settings) { settings_ = settings; }
    virtual void AttachProgress(ProgressReport* progress);
    virtual void SetMediaFolder(const char* path);
    virtual bool AcceptsStreams();

    // Records the first plug-in extension that the open file needs; later notes change nothing.
    void NoteMissingExtension(const char* name, const char* version, double number,
                              void* object);
    // Hands the parameters of the record at hand to the manager's handler of the extension;
    // without one, tells the user-notification log that the extension is missing.
    void ReportMissingExtension(const char* name, const char* version);
    // Every handler of the manager, before and after the body of a read.
    void NotifyPluginsBeforeRead(FbxDocument* document);
    void NotifyPluginsAfterRead(FbxDocument* document);
    bool IsBuiltInFormat() const;

    // A reader opened only to tell the file's version (the reader factory's probe): its opens
    // may leave out what they read ahead for an import, never a check that can fail them.
    void MarkVersionProbe() { versionProbe_ = true; }
    bool IsVersionProbe() const { return versionProbe_; }

    FbxObjectManager* Manager() const { return manager_; }
    KitStatus* Status() const { return status_; }
    int FormatId() const { return formatId_; }

    // The chunk in which a stream object is copied.
    static constexpr uint64_t kStreamCopyChunk = 32768;

protected:
    // OpenStreamObject's base body.
    bool CopyStreamToTempFile(KitFile* stream);

private:
    void RemoveTempCopy();

    KitStatus* status_;
    FbxObjectManager* manager_;
    PluginExtensionInfo extension_;
    int formatId_;
    FbxIOSettings* settings_ = nullptr;
    bool versionProbe_ = false;
    // The temporary copy of a stream object, removed with the reader.
    KitString tempCopyPath_;
};

} // namespace kit
