// Typed arrays of FBX records: the element kinds a reader asks for, and the checks and decoding
// of a binary array value (uint32 count, encoding word, uint32 byte length, then raw elements or
// a zlib stream of them). Decoding writes straight into the caller's buffer: compressed arrays
// are inflated whole by libdeflate, big-endian elements reversed in the same step. Decoding is
// safe on several threads at once (each thread inflates with its own decompressor).
// A count is a claim of the file: before a caller sizes a buffer by it, ProveSize shows that the
// stored bytes hold that many elements.
#pragma once

#include <cstdint>

namespace kit
{

enum class FieldArrayKind : uint8_t
{
    Bool,
    Char,
    UChar,
    Short,
    UShort,
    Int,
    UInt,
    Int64,
    UInt64,
    Float,
    Double,
};

// The binary type letter of a kind ('b', 'c', 'h', 'i', 'l', 'f', 'd') and its element size.
char ArrayLetterOf(FieldArrayKind kind);
unsigned ArrayElementSize(FieldArrayKind kind);
// Whether a binary type letter is one of the array letters.
bool IsArrayLetter(char letter);

// What an array read found.
enum class ArrayStatus : uint8_t
{
    Decoded,
    // The value is missing or not an array: nothing was read.
    NotArray,
    // The array holds no element.
    Empty,
    // Its count, sizes, encoding or stream contradict each other: the file is corrupt.
    Corrupt,
    // The decoded array could not be allocated.
    NoMemory,
};

// A checked binary array value, ready to decode; it points into the file's bytes.
struct BinaryArray
{
    // A zlib-compressed array inflates to at most this many times its compressed bytes (the
    // most that deflate can express); a larger announced size is refused outright.
    static constexpr uint64_t kMaxInflateRatio = 1032;
    // Up to this many times its compressed bytes an announced size is believed (the arrays of
    // real files rarely compress further), so what a file can make us allocate unproven stays
    // proportional to its size; beyond, ProveSize inflates the stream to count its bytes.
    static constexpr uint64_t kTrustedInflateRatio = 32;
    // Arrays whose decoded bytes do not fit a signed 32-bit size are refused.
    static constexpr uint64_t kMaxBytes = INT32_MAX;

    const uint8_t* data = nullptr;
    uint32_t count = 0;
    uint32_t byteLength = 0;
    bool compressed = false;
    bool swap = false;
    uint8_t elementSize = 0;

    // Checks the header of an array payload of payloadLength bytes (count, encoding, byte
    // length) for elements of elementSize bytes: Decoded, Empty or Corrupt.
    ArrayStatus Check(const uint8_t* payload, uint64_t payloadLength, unsigned elementSize,
                      bool swap);
    // Shows, before anything is allocated for them, that the stored bytes hold the announced
    // elements: raw bytes do by Check; a stream announced beyond kTrustedInflateRatio times its
    // bytes is inflated once without keeping the output. Decoded, Corrupt, or NoMemory when
    // the inflater cannot be set up.
    ArrayStatus ProveSize() const;
    // Decoded bytes: count x element size.
    uint64_t DecodedBytes() const { return uint64_t(count) * elementSize; }
    // Writes the count elements into destination (DecodedBytes long): Decoded, Corrupt, or
    // NoMemory when this thread's decompressor cannot be made.
    ArrayStatus DecodeInto(void* destination) const;
};

} // namespace kit
