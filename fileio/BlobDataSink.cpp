/*
 * A blob sink that allocates exactly total bytes up front and fills them in order, refusing any
 * write past that size.
 */
#include "fileio/BinaryDataSink.h"

#include <cstring>
#include <limits>

namespace kit
{

bool BlobDataSink::Begin(int64_t total)
{
    // Totals above the int32 range are refused before any allocation.
    if (total < 0 || total > std::numeric_limits<int32_t>::max())
        return false;
    blob_ = KitBlob(total);
    written_ = 0;
    return blob_.Size() == total;
}

bool BlobDataSink::Write(const uint8_t* bytes, int64_t length)
{
    if (length < 0 || length > blob_.Size() - written_)
        return false;
    if (length > 0)
        std::memcpy(static_cast<uint8_t*>(blob_.WritableData()) + written_, bytes, size_t(length));
    written_ += length;
    return true;
}

} // namespace kit
