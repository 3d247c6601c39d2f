#pragma once
// A CallerStream over bytes in memory for the layer stream forms: writes append (up to an
// optional limit, to make short writes), reads consume from the front.

#include "foundation/CallerStream.h"

#include <cstring>
#include <vector>

namespace kit_test
{

class MemoryCallerStream : public kit::CallerStream
{
public:
    std::vector<uint8_t> bytes;
    size_t readPosition = 0;
    size_t writeLimit = SIZE_MAX;

    int32_t WriteBytes(const void* data, int32_t count) override
    {
        const size_t room = writeLimit > bytes.size() ? writeLimit - bytes.size() : 0;
        const size_t written = size_t(count) < room ? size_t(count) : room;
        const uint8_t* first = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), first, first + written);
        return int32_t(written);
    }
    int32_t ReadBytes(void* buffer, int32_t count) override
    {
        const size_t left = bytes.size() - readPosition;
        const size_t read = size_t(count) < left ? size_t(count) : left;
        if (read > 0) // an empty vector's data() may be null
            std::memcpy(buffer, bytes.data() + readPosition, read);
        readPosition += read;
        return int32_t(read);
    }

    int32_t StateCode() override { return 1; }
    bool OpenWith(void*) override { return true; }
    bool CloseStream() override { return true; }
    bool CloseAndRemove() override { return true; }
    int32_t ReadFormatId() override { return -1; }
    int32_t WriteFormatId() override { return -1; }
    void MoveTo(int64_t, int32_t) override {}
    int32_t Offset() override { return int32_t(readPosition); }
    void JumpTo(int32_t position) override { readPosition = size_t(position); }
    int32_t ErrorCode() override { return 0; }
    void ClearErrorCode() override {}
};

} // namespace kit_test
