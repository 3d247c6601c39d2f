#pragma once
// A stream that the caller supplies, on which a KitFile can work (KitFile::AttachStream).
// Counts and positions are 32-bit; MoveTo origins are 0 start, 1 current, 2 end.
// ReadText has a default that reads byte by byte through ReadBytes.

#include <cstdint>

namespace kit
{

class CallerStream
{
public:
    virtual ~CallerStream() = default;

    // 0 closed, 1 open, 2 closed and its backing store removed.
    virtual int32_t StateCode() = 0;
    virtual bool OpenWith(void* userData) = 0;
    virtual bool CloseStream() = 0;
    virtual bool CloseAndRemove() = 0;
    virtual int32_t WriteBytes(const void* data, int32_t count) = 0;
    // Bytes read, 0 at the end.
    virtual int32_t ReadBytes(void* buffer, int32_t count) = 0;
    // A line or a word into buffer (size bytes with the terminator); null when nothing was read.
    virtual char* ReadText(char* buffer, int32_t size, bool wordMode)
    {
        return ReadTextByBytes(buffer, size, wordMode);
    }
    // The file-format id to read or write the stream with, -1 when the stream does not say.
    virtual int32_t ReadFormatId() = 0;
    virtual int32_t WriteFormatId() = 0;
    virtual void MoveTo(int64_t offset, int32_t origin) = 0;
    virtual int32_t Offset() = 0;
    virtual void JumpTo(int32_t position) = 0;
    // 0 when there is no error.
    virtual int32_t ErrorCode() = 0;
    virtual void ClearErrorCode() = 0;

    // Line mode stores every byte and ends after a carriage return or a line feed (so CR LF
    // gives two reads); word mode ends at a space or a byte from 9 to 13, which is consumed
    // and not stored. A size below 2 gives the empty text.
    char* ReadTextByBytes(char* buffer, int32_t size, bool wordMode);
};

} // namespace kit
