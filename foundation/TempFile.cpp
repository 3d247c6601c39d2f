/*
 * Wraps a stdio stream on a file it creates itself. OpenWith makes the file once and sets open_;
 * the read, write and seek calls act only while open_ is set; CloseAndRemove closes the stream,
 * deletes the file and forgets its path. CloseStream alone closes without deleting, and the
 * destructor removes only a file that is still open.
 */
#include "foundation/TempFile.h"

#include "foundation/KitFileUtil.h"
#include "foundation/KitPath.h"

#include <cstdint>
#include <sys/types.h>

namespace kit
{

TempFile::~TempFile()
{
    if (open_)
        CloseAndRemove();
}

int32_t TempFile::StateCode()
{
    if (open_)
        return 1;
    // A file closed by CloseStream but never removed reports 0, as does one never opened.
    return removed_ ? 2 : 0;
}

bool TempFile::OpenWith(void*)
{
    if (open_)
        return true;
    KitString folder = KitPath::TempFolder();
    if (folder.IsEmptyText())
        return false;
    // The name is chosen and the file created in one step, so no other file can take its place.
    stream_ = KitFileUtil::CreateTempFile(folder, "tolp", path_);
    open_ = stream_ != nullptr;
    return open_;
}

bool TempFile::CloseStream()
{
    if (open_ && stream_)
        std::fclose(stream_);
    stream_ = nullptr;
    open_ = false;
    return true;
}

bool TempFile::CloseAndRemove()
{
    CloseStream();
    if (!path_.IsEmptyText())
        KitFileUtil::DeleteFile(path_);
    path_ = KitString();
    open_ = false;
    removed_ = true;
    return true;
}

int32_t TempFile::WriteBytes(const void* data, int32_t count)
{
    if (!open_ || !data || count <= 0)
        return 0;
    return int32_t(std::fwrite(data, 1, size_t(count), stream_));
}

int32_t TempFile::ReadBytes(void* buffer, int32_t count)
{
    if (!open_ || !buffer || count <= 0)
        return 0;
    return int32_t(std::fread(buffer, 1, size_t(count), stream_));
}

void TempFile::MoveTo(int64_t offset, int32_t origin)
{
    if (!open_ || origin < 0 || origin > 2)
        return;
    static const int kOrigins[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    // The low 32 bits are taken as a signed value: an offset of 0x100000005 seeks by 5, and one of
    // 0xFFFFFFFF seeks by -1.
    fseeko(stream_, off_t(int32_t(uint32_t(uint64_t(offset)))), kOrigins[origin]);
}

int32_t TempFile::Offset()
{
    if (!open_)
        return -1;
    off_t position = ftello(stream_);
    // A position past INT32_MAX, or a failed ftello, gives -1.
    return position >= 0 && position <= INT32_MAX ? int32_t(position) : -1;
}

void TempFile::JumpTo(int32_t position)
{
    if (open_)
        fseeko(stream_, off_t(position), SEEK_SET);
}

bool TempFile::Flush()
{
    return open_ && std::fflush(stream_) == 0;
}

} // namespace kit
