#pragma once
// A disk file read (mode 1; mode 2 opens read-only too) or written (modes 3 and 4) through a
// buffer of its own; every input file is read through one. Set the capacity before opening:
// 0 means 8192 bytes and anything above 32768 is held to 32768. Text reads bypass the buffer
// and may be mixed with byte reads. Writes report the bytes that were accepted: a failed
// flush or direct write gives a short count. After CloseFile the object is only destroyed.

#include "foundation/KitFile.h"

namespace kit
{

class BufferedFileStream : public KitFile
{
public:
    static constexpr int64_t kDefaultCapacity = 8192;
    static constexpr int64_t kMaxCapacity = 32768;

    BufferedFileStream() = default;
    ~BufferedFileStream() override;

    void SetCapacity(int64_t bytes) { capacity_ = bytes; }
    int64_t Capacity() const { return capacity_; }

    bool OpenPath(const char* path, int mode, bool binary) override;
    // Writes pending bytes and releases the buffer; false when pending bytes were lost.
    bool CloseFile() override;
    bool SetPosition(int64_t offset, int origin) override;
    int64_t Position() override;
    uint64_t ReadBytes(void* buffer, uint64_t count) override;
    char* ReadText(char* buffer, int size, bool wordMode) override;
    uint64_t WriteBytes(const void* data, uint64_t count) override;
    bool WriteFormattedV(const char* format, va_list arguments) override KIT_PRINTF_FORMAT(2, 0);
    bool Resize(uint64_t size) override;
    bool AtEnd() override;
    int64_t ByteSize() override;

private:
    bool IsWriting() const { return mode_ == 3 || mode_ == 4; }
    // Writes the filled part of the buffer at base; the bytes that reached the file.
    uint64_t FlushBuffer();
    // The file offset at the end of the buffered bytes, asked of the C stream after text reads.
    int64_t Base();
    void ReleaseBuffer();

    int64_t capacity_ = kDefaultCapacity;
    unsigned char* buffer_ = nullptr;
    bool buffered_ = false;
    int64_t cursor_ = 0;
    int64_t fill_ = 0;
    int64_t base_ = 0;
    // After a text read only the C stream knows the offset; asking it costs a system call, so
    // it is asked only when the offset is needed, not once per line.
    bool baseInStream_ = false;
};

} // namespace kit
