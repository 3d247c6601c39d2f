/*
 * Reads and writes little-endian int32 values, length-prefixed texts and counted array records on
 * a CallerStream. Transfers are split into pieces of at most INT32_MAX bytes, because the stream
 * takes int32 sizes. Every function returns false at the first short transfer. The text and array
 * readers grow their target in doubling steps as bytes arrive, so a corrupt length costs memory of
 * at most about twice the data actually present, beyond the first step.
 */
#include "geometry/LayerStreamIO.h"

#include "foundation/CallerStream.h"
#include "foundation/KitArray.h"
#include "foundation/KitString.h"
#include "geometry/LayerDataArray.h"

#include <cstring>

namespace kit
{

namespace
{
// The first step of reading an array, in bytes; later steps double what has arrived.
constexpr size_t kFirstReadBytes = size_t(1) << 20;
} // namespace

bool WriteStreamBytes(CallerStream& stream, const void* bytes, size_t size)
{
    const uint8_t* next = static_cast<const uint8_t*>(bytes);
    while (size > 0)
    {
        // A 5 GiB transfer goes as two INT32_MAX pieces and a remainder of 1073741826 bytes.
        const int32_t part = size > size_t(INT32_MAX) ? INT32_MAX : int32_t(size);
        if (stream.WriteBytes(next, part) != part)
            return false;
        next += part;
        size -= size_t(part);
    }
    return true;
}

bool ReadStreamBytes(CallerStream& stream, void* bytes, size_t size)
{
    uint8_t* next = static_cast<uint8_t*>(bytes);
    while (size > 0)
    {
        const int32_t part = size > size_t(INT32_MAX) ? INT32_MAX : int32_t(size);
        if (stream.ReadBytes(next, part) != part)
            return false;
        next += part;
        size -= size_t(part);
    }
    return true;
}

bool WriteStreamInt(CallerStream& stream, int32_t value)
{
    uint8_t bytes[4];
    // Low byte first, whatever the host's byte order.
    for (int i = 0; i < 4; ++i)
        bytes[i] = uint8_t(uint32_t(value) >> (8 * i));
    return WriteStreamBytes(stream, bytes, 4);
}

bool ReadStreamInt(CallerStream& stream, int32_t& value)
{
    uint8_t bytes[4];
    if (!ReadStreamBytes(stream, bytes, 4))
        return false;
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= uint32_t(bytes[i]) << (8 * i);
    // Going through uint32 restores negatives: bytes FF FF FF FF read back as -1.
    value = int32_t(bits);
    return true;
}

bool WriteStreamText(CallerStream& stream, const KitString& text)
{
    const size_t length = text.Length();
    // Length first, then the letters without a terminator.
    return length <= size_t(INT32_MAX) && WriteStreamInt(stream, int32_t(length)) &&
           WriteStreamBytes(stream, text.ConstChars(), length);
}

bool ReadStreamText(CallerStream& stream, KitString& text)
{
    int32_t length;
    if (!ReadStreamInt(stream, length))
        return false;
    // A zero or negative length reads nothing and leaves text unchanged.
    if (length <= 0)
        return true;
    KitArray<char> bytes;
    int32_t filled = 0;
    while (filled < length)
    {
        // The first step is 4096 bytes, then as many as have arrived: a 10000-byte text reads
        // 4096, 4096, then 1808.
        const int32_t step = filled == 0 ? 4096 : filled;
        const int32_t part = step < length - filled ? step : length - filled;
        // One byte beyond the letters is kept for the terminator written after the loop.
        if (!bytes.SetSize(filled + part + 1) ||
            !ReadStreamBytes(stream, bytes.Items() + filled, size_t(part)))
            return false;
        filled += part;
    }
    bytes[filled] = '\0';
    text = bytes.Items();
    return true;
}

bool WriteArrayRecord(CallerStream& stream, LayerDataArray& array)
{
    const int32_t count = array.Count();
    // A zero count writes only the count, without locking the array.
    if (count < 0 || !WriteStreamInt(stream, count))
        return false;
    if (count == 0)
        return true;
    void* values = array.LockData(kReadWriteAccess, array.DataType());
    if (!values)
        return false;
    const bool written =
        WriteStreamBytes(stream, values, size_t(count) * size_t(array.ElementSize()));
    // Released whether or not the write succeeded.
    array.ReleaseData(values, array.DataType());
    return written;
}

bool ReadArrayRecord(CallerStream& stream, LayerDataArray& array)
{
    int32_t count;
    // The array is emptied first; a later failure leaves it holding the values read so far.
    if (!ReadStreamInt(stream, count) || count < 0 || !array.ResizeExact(0))
        return false;
    const size_t elementSize = size_t(array.ElementSize());
    int32_t filled = 0;
    while (filled < count)
    {
        // The first step is 1 MiB worth of elements, then the count already read: with 8-byte
        // elements, 131072, then 131072, then 262144.
        size_t step = filled == 0 ? kFirstReadBytes / elementSize : size_t(filled);
        // An element larger than 1 MiB makes the first step 0, so one element at a time is the
        // floor.
        if (step == 0)
            step = 1;
        const int32_t part = step < size_t(count - filled) ? int32_t(step) : count - filled;
        if (!array.ResizeExact(filled + part))
            return false;
        // Locked again each step, because the resize may move the block.
        void* values = array.LockData(kReadWriteAccess, array.DataType());
        if (!values)
            return false;
        const bool read =
            ReadStreamBytes(stream, static_cast<uint8_t*>(values) + size_t(filled) * elementSize,
                            size_t(part) * elementSize);
        array.ReleaseData(values, array.DataType());
        if (!read)
            return false;
        filled += part;
    }
    return true;
}

} // namespace kit
