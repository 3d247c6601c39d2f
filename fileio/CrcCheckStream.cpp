/*
 * Computes a CRC-32 register over a whole stream, using a byte table built per stream. It checks a
 * read file's trailing checksum, or appends a checksum when a written file is closed.
 */
#include "fileio/CrcCheckStream.h"

namespace kit
{

namespace
{
constexpr uint32_t kPolynomial = 0x04C11DB7;
constexpr uint64_t kChunk = 16 * 1024;
} // namespace

CrcCheckStream::CrcCheckStream(uint64_t userValue, KitStream* wrapped, int mode, bool ownsWrapped)
    : KitStream(userValue, wrapped, mode, ownsWrapped)
{
    for (uint32_t i = 0; i < 256; ++i)
    {
        // Each entry is byte i shifted MSB first through the register eight times. For i = 1, the
        // set bit reaches the top after seven shifts and the eighth yields kPolynomial.
        uint32_t crc = i << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 0x80000000u ? (crc << 1) ^ kPolynomial : crc << 1;
        table_[i] = crc;
    }
}

uint32_t CrcCheckStream::ComputeCrc()
{
    const int64_t position = Tell();
    uint32_t crc = 0xFFFFFFFF;
    if (Seek(0, 0) == 0)
    {
        // Read in chunks, not byte by byte: files reach hundreds of megabytes.
        uint8_t chunk[kChunk];
        for (uint64_t got; (got = Read(chunk, kChunk)) > 0;)
        {
            for (uint64_t i = 0; i < got; ++i)
                crc = (crc << 8) ^ table_[chunk[i] ^ (crc >> 24)];
        }
    }
    Seek(position, 0);
    return crc;
}

bool CrcCheckStream::Matches()
{
    return mode_ == kReading && ComputeCrc() == kResidue;
}

bool CrcCheckStream::Close()
{
    if (mode_ == kWriting)
    {
        // The complement of the register is stored, so the register over the file plus these four
        // bytes comes out as kResidue, which Matches tests.
        const uint32_t crc = ~ComputeCrc();
        const uint8_t bytes[4] = {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8),
                                  uint8_t(crc)};
        Seek(0, 2);
        Write(bytes, sizeof bytes);
    }
    return KitStream::Close();
}

} // namespace kit
