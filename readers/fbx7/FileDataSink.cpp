/*
 * Keeps only the first ReplacingFile failure in error_; after it, Write and Commit no longer touch
 * the file.
 */
#include "readers/fbx7/FileDataSink.h"

namespace kit
{

bool FileDataSink::Begin(int64_t)
{
    error_ = file_.Begin() ? 0 : file_.Error();
    return true;
}

bool FileDataSink::Write(const uint8_t* bytes, int64_t length)
{
    // A negative length is the only input Write refuses.
    if (length < 0)
        return false;
    if (error_ == 0 && !file_.Write(bytes, size_t(length)))
        error_ = file_.Error();
    return true;
}

bool FileDataSink::Commit()
{
    if (error_ == 0 && !file_.Commit())
        error_ = file_.Error();
    return error_ == 0;
}

} // namespace kit
