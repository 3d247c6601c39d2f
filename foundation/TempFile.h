// A CallerStream over a temporary file of its own: OpenWith creates the file (prefix "tolp",
// owner-only, made in one exclusive step) in the kit's temporary folder; CloseAndRemove deletes
// it. Positions are 32-bit: Offset gives -1 where the position does not fit.
#pragma once

#include "foundation/CallerStream.h"
#include "foundation/KitString.h"

#include <cstdio>

namespace kit
{

class TempFile : public CallerStream
{
public:
    TempFile() = default;
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    // A file still open is closed and removed.
    ~TempFile() override;

    // 1 open, 2 removed, 0 otherwise.
    int32_t StateCode() override;
    // True when already open; otherwise creates a fresh file. The user data is not used.
    bool OpenWith(void* userData) override;
    bool CloseStream() override;
    bool CloseAndRemove() override;
    int32_t WriteBytes(const void* data, int32_t count) override;
    int32_t ReadBytes(void* buffer, int32_t count) override;
    int32_t ReadFormatId() override { return -1; }
    int32_t WriteFormatId() override { return -1; }
    // Seeks by the offset's low 32 bits; origins other than 0, 1 and 2 do nothing.
    void MoveTo(int64_t offset, int32_t origin) override;
    int32_t Offset() override;
    void JumpTo(int32_t position) override;
    int32_t ErrorCode() override { return 0; }
    void ClearErrorCode() override {}

    bool Flush();
    const KitString& Path() const { return path_; }

private:
    FILE* stream_ = nullptr;
    bool open_ = false;
    bool removed_ = false;
    KitString path_;
};

} // namespace kit
