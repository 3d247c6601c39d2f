// The "BinaryData" chunks of an embedded file written into a file on disk. Begin makes the
// missing folders of the path and opens it for writing; the file closes with the sink.
#pragma once

#include "foundation/KitFile.h"
#include "foundation/KitString.h"
#include "readers/fbx7/BinaryDataSink.h"

namespace kit
{

class FileDataSink : public BinaryDataSink
{
public:
    explicit FileDataSink(const char* path) : path_(path) {}
    bool Begin(int64_t total) override;
    bool Write(const uint8_t* bytes, int64_t length) override;

private:
    KitString path_;
    KitFile file_;
    bool open_ = false;
};

} // namespace kit
