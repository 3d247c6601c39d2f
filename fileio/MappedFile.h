// A regular disk file mapped read-only into memory (a small one copied whole instead): reads copy out of the mapping, and
// KitStream::MemoryView hands the whole file to the parser without any copy. Only mode 1
// ("r") opens; empty files, folders and special files are refused, so the caller falls back
// to a buffered file. A file cut short while it is mapped reads as zeros past its new end and
// tells the FileChangeWatch current when it was opened (see FileChangeWatch.h); a file whose
// mapping cannot be watched so is refused too.
#pragma once

#include "foundation/MemoryStream.h"

namespace kit
{

class MappedFile : public MemoryStream
{
public:
    MappedFile() = default;
    ~MappedFile() override;

    bool OpenPath(const char* path, int mode, bool binary) override;
    bool CloseFile() override;
    // The mapping is read-only.
    uint64_t WriteBytes(const void* data, uint64_t count) override;
    bool WriteFormattedV(const char* format, va_list arguments) override KIT_PRINTF_FORMAT(2, 0);
    bool Resize(uint64_t size) override;
    // The whole pages inside [offset, offset + length) leave resident memory; the mapping stays
    // and reads them from the file again when they are touched.
    void ForgetRange(uint64_t offset, uint64_t length);
    // A small file is read whole into the heap rather than mapped.
    bool IsHeapCopy() const { return copied_; }

private:
    void Unmap();

    void* mapping_ = nullptr;
    uint64_t mappedSize_ = 0;
    // The bytes are a heap copy (a small file) rather than a mapping.
    bool copied_ = false;
    // The mapping's registration with the fault handler, -1 for none.
    int registration_ = -1;
};

} // namespace kit
