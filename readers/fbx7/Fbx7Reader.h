// The reader of FBX files of major version 7. The reader factory makes one per file; the
// importer opens the file through it (64-bit records first, then 32-bit ones), asks about the
// file, has it load the read options and read the file into a document, and destroys it.
// Everything of one reader lives in its Fbx7ReaderImpl; the reader's status is the importer's.
#pragma once

#include "fileio/FileReader.h"

namespace kit
{

class FbxImporter;
class FieldFile;
class Fbx7ReaderImpl;

class Fbx7Reader : public FileReader
{
public:
    Fbx7Reader(FbxObjectManager* manager, FbxImporter* importer, int formatId, KitStatus* status);
    ~Fbx7Reader() override;

    // The maker the reader factory calls for major version 7.
    static FileReader* Make(FbxObjectManager* manager, FbxImporter* importer, int formatId,
                            KitStatus* status);

    bool FileVersion(int& major, int& minor, int& revision) override;
    bool OpenStreamObject(KitFile* stream) override;
    // Bit 0 of the flags pre-reads the global settings, bit 1 the definitions.
    bool OpenPathWithFlags(const char* path, int flags) override;
    bool OpenCallerStream(CallerStream* stream, void* userData) override;
    bool OpenPath(const char* path) override;
    bool ClosePath() override;
    bool HasOpenPath() override;
    bool LoadReadOptions(bool parse) override;
    // The read runs with the "C" numeric locale, put back on every exit.
    bool ReadInto(FbxDocument* document) override;
    void ReadPropertiesOf(FbxObject* object) override;
    bool AxisAndUnit(AxisConvention* axis, UnitScale* unit) override;
    bool TypeStatistics(ObjectTypeStatistics* statistics) override;
    // The pre-read time mode; false for mode 0.
    bool FileTimeMode(int32_t& mode) override;
    FbxDocumentInfo* HeaderSceneInfo() override;
    KitArray<TakeRecord*>* TakeInfos() override;
    void AttachProgress(ProgressReport* progress) override;
    void SetMediaFolder(const char* path) override;
    bool AcceptsStreams() override { return true; }

    // With a file, that file stands in for the reader's own for the call.
    bool ParseReadOptions(FieldFile* file, bool parse);
    // The read itself; with a file, that file is read in place of the reader's own.
    bool ReadBody(FbxDocument* document, FieldFile* file);

    Fbx7ReaderImpl& State() { return *impl_; }

private:
    template <class Open> bool OpenWith(Open open);

    Fbx7ReaderImpl* impl_;
};

} // namespace kit
