#include "foundation/TempFile.h"

#include "foundation/KitFileUtil.h"
#include "foundation/KitPath.h"

#include <cstdint>
#include <sys/types.h>

namespace kit
{

TempFile::~TempFile()
{
    if (mOpen)
        CloseAndRemove();
}

int32_t TempFile::StateCode()
{
    if (mOpen)
        return 1;
    return mRemoved ? 2 : 0;
}

bool TempFile::OpenWith(void*)
{
    if (mOpen)
        return true;
    KitString folder = KitPath::TempFolder();
    if (folder.IsEmptyText())
        return false;
    // The name is chosen and the file created in one step, so no other file can take its place.
    mStream = KitFileUtil::CreateTempFile(folder, "tolp", mPath);
    mOpen = mStream != nullptr;
    return mOpen;
}

bool TempFile::CloseStream()
{
    if (mOpen && mStream)
        std::fclose(mStream);
    mStream = nullptr;
    mOpen = false;
    return true;
}

bool TempFile::CloseAndRemove()
{
    CloseStream();
    if (!mPath.IsEmptyText())
        KitFileUtil::DeleteFile(mPath);
    mPath = KitString();
    mOpen = false;
    mRemoved = true;
    return true;
}

int32_t TempFile::WriteBytes(const void* data, int32_t count)
{
    if (!mOpen || !data || count <= 0)
        return 0;
    return int32_t(std::fwrite(data, 1, size_t(count), mStream));
}

int32_t TempFile::ReadBytes(void* buffer, int32_t count)
{
    if (!mOpen || !buffer || count <= 0)
        return 0;
    return int32_t(std::fread(buffer, 1, size_t(count), mStream));
}

void TempFile::MoveTo(int64_t offset, int32_t origin)
{
    if (!mOpen || origin < 0 || origin > 2)
        return;
    static const int kOrigins[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    fseeko(mStream, off_t(int32_t(uint32_t(uint64_t(offset)))), kOrigins[origin]);
}

int32_t TempFile::Offset()
{
    if (!mOpen)
        return -1;
    off_t position = ftello(mStream);
    return position >= 0 && position <= INT32_MAX ? int32_t(position) : -1;
}

void TempFile::JumpTo(int32_t position)
{
    if (mOpen)
        fseeko(mStream, off_t(position), SEEK_SET);
}

bool TempFile::Flush()
{
    return mOpen && std::fflush(mStream) == 0;
}

} // namespace kit
