// The "BinaryData" chunks of an embedded file written into a file on disk. Begin makes the
// missing folders of the path and opens it for writing, never through a link; the file closes
// with the sink.
#pragma once

#include "foundation/KitString.h"
#include "fileio/BinaryDataSink.h"

namespace kit
{

class FileDataSink : public BinaryDataSink
{
public:
    explicit FileDataSink(const char* path) : path_(path) {}
    ~FileDataSink() override;
    FileDataSink(const FileDataSink&) = delete;
    FileDataSink& operator=(const FileDataSink&) = delete;

    bool Begin(int64_t total) override;
    bool Write(const uint8_t* bytes, int64_t length) override;
    // Whether Begin opened the file: only then is a failed write this sink's to clean up.
    bool Opened() const { return descriptor_ >= 0; }

private:
    KitString path_;
    int descriptor_ = -1;
};

} // namespace kit
