// The reader of an FBX major version whose reader the kit does not have yet. It opens files of
// its version through a FieldFile, so that the reader factory can probe with it and the importer
// learns the file's version, and refuses to read them: loading the read options and reading
// fail with code 6.
#pragma once

#include "fileio/FileReader.h"

namespace kit
{

class FieldFile;

class UnsupportedFbxReader : public FileReader
{
public:
    // major is 5, 6 or 7: the files it opens, as the FieldFile's version gate decides.
    UnsupportedFbxReader(FbxObjectManager* manager, int formatId, KitStatus* status, int major);
    ~UnsupportedFbxReader() override;

    bool FileVersion(int& major, int& minor, int& revision) override;
    bool OpenStreamObject(KitFile* stream) override;
    bool OpenCallerStream(CallerStream* stream, void* userData) override;
    bool OpenPath(const char* path) override;
    bool ClosePath() override;
    bool HasOpenPath() override { return file_ != nullptr; }
    bool LoadReadOptions(bool parse) override;
    bool ReadInto(FbxDocument* document) override;
    bool AcceptsStreams() override { return true; }

private:
    // Opens through a fresh FieldFile: 64-bit records first for major 7, then 32-bit ones.
    template <class Open> bool OpenWith(Open open);
    bool RefuseToRead();

    int major_;
    FieldFile* file_ = nullptr;
};

} // namespace kit
