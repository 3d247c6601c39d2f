/*
 * Copies the "BinaryData" records under the selected record into a sink, in two passes. The first
 * pass sums the chunk lengths and stops once it reaches total. The sink's Begin then gets the
 * smaller of total and that sum, and the second pass writes the chunks in order. For example, with
 * total 100 and chunks of 40 and 30, Begin gets 70 and both chunks are written whole.
 */
#include "fileio/BinaryDataSink.h"
#include "fileio/FieldFile.h"
#include "foundation/KitStatus.h"

#include <algorithm>

namespace kit
{

bool ReadBinaryDataChunks(FieldFile& file, int64_t total, BinaryDataSink& sink, KitStatus& status)
{
    if (total < 0)
    {
        status.SetFormatted(KitStatus::UnknownError,
                            "Error decoding binary data chunk. Cannot write data.");
        return false;
    }
    if (!file.EnterChildren())
        return false;
    // A total is only a claim: never make room for more than the chunks hold.
    int chunks = file.RecordCountOf("BinaryData");
    int64_t present = 0;
    for (int i = 0; i < chunks && present < total; ++i)
    {
        if (!file.SelectRecordOf("BinaryData", i))
            continue;
        for (int32_t length = 0; file.ValuesLeft() > 0 && present < total;)
        {
            file.NextBytes(&length);
            // A negative length counts as zero, so it cannot shrink the sum.
            present += std::max(length, 0);
        }
        file.ReleaseField();
    }
    int64_t remaining = std::min(total, present);
    bool failed = !sink.Begin(remaining);
    if (failed)
        status.SetFormatted(KitStatus::UnknownError,
                            "Error decoding binary data chunk. Cannot write data.");
    // If Begin fails, this loop does not run, but LeaveChildren below still balances the
    // EnterChildren above.
    for (int i = 0; i < chunks && remaining > 0 && !failed; ++i)
    {
        if (!file.SelectRecordOf("BinaryData", i))
            continue;
        while (file.ValuesLeft() > 0 && remaining > 0 && !failed)
        {
            int32_t length = 0;
            const uint8_t* bytes = file.NextBytes(&length);
            // The last chunk is cut to what remains; a zero or negative length fails the whole
            // read.
            int64_t take = std::min<int64_t>(length, remaining);
            if (length > 0 && sink.Write(bytes, take))
                remaining -= take;
            else
            {
                status.SetFormatted(KitStatus::UnknownError,
                                    "Error decoding binary data chunk. The file may be corrupted.");
                failed = true;
            }
        }
        file.ReleaseField();
    }
    file.LeaveChildren();
    return !failed;
}

} // namespace kit
