/*
 * Maps array kinds to their type letters and sizes, and checks and decodes binary array payloads.
 * Check parses the 12-byte header and refuses sizes that contradict each other. ProveSize counts
 * the bytes an over-large zlib stream actually yields. DecodeInto inflates with a per-thread
 * libdeflate decompressor straight into the caller's buffer, then swaps bytes.
 */
#include "fileio/FieldArray.h"

#include "fileio/ByteOrder.h"
#include "foundation/AllocationFailures.h"
#include "foundation/KitMemory.h"

#include <cstring>
#include <libdeflate.h>
#include <zlib.h>

namespace kit
{

namespace
{
struct KindInfo
{
    char letter;
    uint8_t size;
};

// Indexed by the FieldArrayKind value, so rows must stay in enum order: Int (5) gives 'i' and 4
// bytes. Signed and unsigned kinds share a letter.
constexpr KindInfo kKinds[] = {
    {'b', 1}, {'c', 1}, {'c', 1}, {'h', 2}, {'h', 2}, {'i', 4},
    {'i', 4}, {'l', 8}, {'l', 8}, {'f', 4}, {'d', 8},
};

// One decompressor per thread, made on first use: arrays decode on any thread.
class ThreadInflater
{
public:
    ThreadInflater() : decompressor_(libdeflate_alloc_decompressor()) {}
    ~ThreadInflater() { libdeflate_free_decompressor(decompressor_); }
    ThreadInflater(const ThreadInflater&) = delete;
    ThreadInflater& operator=(const ThreadInflater&) = delete;

    // Null when memory ran out; the next call tries again.
    static libdeflate_decompressor* Get()
    {
        // Made on this thread's first call and freed when the thread ends.
        thread_local ThreadInflater inflater;
        if (!inflater.decompressor_)
            inflater.decompressor_ = libdeflate_alloc_decompressor();
        return inflater.decompressor_;
    }

private:
    libdeflate_decompressor* decompressor_;
};

// zlib takes its memory from the kit's heap, like every other allocation of a read.
voidpf ZlibAlloc(voidpf, uInt items, uInt size)
{
    return KitCalloc(items, size);
}

void ZlibFree(voidpf, voidpf block)
{
    KitFree(block);
}
} // namespace

char ArrayLetterOf(FieldArrayKind kind)
{
    return kKinds[unsigned(kind)].letter;
}

unsigned ArrayElementSize(FieldArrayKind kind)
{
    return kKinds[unsigned(kind)].size;
}

bool IsArrayLetter(char letter)
{
    switch (letter)
    {
    case 'b':
    case 'c':
    case 'd':
    case 'f':
    case 'h':
    case 'i':
    case 'l':
        return true;
    default:
        return false;
    }
}

ArrayStatus BinaryArray::Check(const uint8_t* payload, uint64_t payloadLength,
                               unsigned elementSizeBytes, bool swapBytes)
{
    if (payloadLength < 12)
        return ArrayStatus::Corrupt;
    // The fields are filled before any check, so they hold the parsed header even when Corrupt is
    // returned.
    count = ByteOrder::Load32(payload, swapBytes);
    // Only the first byte of the encoding word counts, and it is never byte-swapped.
    uint8_t encoding = payload[4];
    byteLength = ByteOrder::Load32(payload + 8, swapBytes);
    data = payload + 12;
    compressed = encoding == 1;
    swap = swapBytes;
    elementSize = uint8_t(elementSizeBytes);
    // The byte length must cover exactly the rest of the payload: a 4012-byte payload needs
    // byteLength 4000.
    if (encoding > 1 || byteLength != payloadLength - 12)
        return ArrayStatus::Corrupt;
    if (count == 0)
        return ArrayStatus::Empty;
    uint64_t bytes = DecodedBytes();
    if (bytes > kMaxBytes)
        return ArrayStatus::Corrupt;
    if (!compressed)
        return bytes == byteLength ? ArrayStatus::Decoded : ArrayStatus::Corrupt;
    // For example, 1000 ints are 4000 bytes. Stored in 3 compressed bytes they exceed 3 × 1032 =
    // 3096 and are refused; stored in 4 or more bytes they pass.
    if (byteLength == 0 || bytes > uint64_t(byteLength) * kMaxInflateRatio)
        return ArrayStatus::Corrupt;
    return ArrayStatus::Decoded;
}

ArrayStatus BinaryArray::ProveSize() const
{
    const uint64_t bytes = DecodedBytes();
    // 4000 announced bytes stored in 125 or more compressed bytes (125 × 32 = 4000) are believed
    // without inflating.
    if (!compressed || bytes <= uint64_t(byteLength) * kTrustedInflateRatio)
        return ArrayStatus::Decoded;
    z_stream stream{};
    stream.zalloc = ZlibAlloc;
    stream.zfree = ZlibFree;
    if (inflateInit(&stream) != Z_OK)
        return ArrayStatus::NoMemory;
    stream.next_in = const_cast<uint8_t*>(data);
    stream.avail_in = byteLength;
    // The window is overwritten each round and only counted, so proving an array needs no buffer
    // of its size.
    unsigned char window[16384];
    uint64_t produced = 0;
    int result = Z_OK;
    // Counting stops as soon as the stream passes the announced size.
    while (result == Z_OK && produced <= bytes)
    {
        stream.next_out = window;
        stream.avail_out = sizeof window;
        result = inflate(&stream, Z_NO_FLUSH);
        produced += sizeof window - stream.avail_out;
    }
    inflateEnd(&stream);
    if (result == Z_MEM_ERROR)
        return ArrayStatus::NoMemory;
    // A stream that stops early for overshooting still returns Z_OK from inflate, so it lands here
    // as Corrupt.
    return result == Z_STREAM_END && produced == bytes && stream.avail_in == 0
               ? ArrayStatus::Decoded
               : ArrayStatus::Corrupt;
}

// Expects a header that Check accepted as Decoded, and ProveSize for large compressed arrays;
// destination must hold DecodedBytes.
ArrayStatus BinaryArray::DecodeInto(void* destination) const
{
    uint64_t bytes = DecodedBytes();
    if (compressed)
    {
        libdeflate_decompressor* decompressor = ThreadInflater::Get();
        if (!decompressor)
        {
            KitNoteAllocationFailure();
            return ArrayStatus::NoMemory;
        }
        size_t consumed = 0;
        size_t produced = 0;
        libdeflate_result result = libdeflate_zlib_decompress_ex(
            decompressor, data, byteLength, destination, bytes, &consumed, &produced);
        // The stream must end exactly at the end of the payload and fill the array exactly.
        if (result != LIBDEFLATE_SUCCESS || consumed != byteLength || produced != bytes)
            return ArrayStatus::Corrupt;
    }
    else
    {
        std::memcpy(destination, data, bytes);
    }
    // Runs after decoding, in place on the caller's buffer, one element of elementSize bytes at a
    // time.
    if (swap)
        ByteOrder::SwapElements(destination, count, elementSize);
    return ArrayStatus::Decoded;
}

} // namespace kit
