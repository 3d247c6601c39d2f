#include "readers/fbx7/FileDataSink.h"

namespace kit
{

bool FileDataSink::Begin(int64_t)
{
    return file_.Begin();
}

bool FileDataSink::Write(const uint8_t* bytes, int64_t length)
{
    return length >= 0 && file_.Write(bytes, size_t(length));
}

} // namespace kit
