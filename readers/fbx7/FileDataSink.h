// The "BinaryData" chunks of an embedded file written into a file of an opened folder: under a
// temporary name, renamed over the file's name by Commit once every chunk is in, so that a file
// already there is replaced, never written into. A file not committed leaves nothing behind.
// The file's own failures (no room, a name too long) do not refuse the data, which is still
// read and checked: they fail Commit, with the system's reason in Error.
#pragma once

#include "fileio/BinaryDataSink.h"
#include "foundation/ReplacingFile.h"

namespace kit
{

class FolderHandle;

class FileDataSink : public BinaryDataSink
{
public:
    // name: one path component of the folder, which stays open while the sink lives.
    FileDataSink(const FolderHandle& folder, const char* name) : file_(folder, name) {}

    bool Begin(int64_t total) override;
    bool Write(const uint8_t* bytes, int64_t length) override;
    bool Commit();
    // The system's error number of the first failure of the file, 0 while there is none.
    int Error() const { return error_; }

private:
    ReplacingFile file_;
    int error_ = 0;
};

} // namespace kit
