#pragma once
// A KitFile over a byte block in memory, readable and writable (mode 4). The block is not
// owned and never released, but a write past its end grows it with KitRealloc: a block that
// may grow must come from KitMalloc, and its holder fetches the new address with
// BlockAddress. Positions past the end are clamped to the end.

#include "foundation/KitFile.h"

namespace kit
{

class MemoryStream : public KitFile
{
public:
    MemoryStream() = default;
    ~MemoryStream() override;

    // False for a null block.
    bool AttachBuffer(void* block, uint64_t size);

    bool AttachStream(CallerStream* stream, void* userData) override;
    bool OpenPath(const char* path, int mode, bool binary) override;
    bool CloseFile() override;
    bool SetPosition(int64_t offset, int origin) override;
    int64_t Position() override;
    uint64_t ReadBytes(void* buffer, uint64_t count) override;
    // Ends after a line feed (copied) or, in word mode, at a space (consumed, not copied).
    char* ReadText(char* buffer, int size, bool wordMode) override;
    uint64_t WriteBytes(const void* data, uint64_t count) override;
    bool WriteFormattedV(const char* format, va_list arguments) override KIT_PRINTF_FORMAT(2, 0);
    bool Resize(uint64_t size) override;
    bool AtEnd() override;
    int64_t ByteSize() override;
    void BlockAddress(void** block) override;

private:
    unsigned char* block_ = nullptr;
    uint64_t size_ = 0;
    uint64_t position_ = 0;
};

} // namespace kit
