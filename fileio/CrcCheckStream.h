// A stream that checks or appends the CRC-32 (BZIP2 form: MSB first, polynomial 0x04C11DB7, no
// final XOR in the register) that may close a binary file. A file ends with a valid checksum
// when its last 4 bytes hold the CRC of all bytes before them, most significant byte first; the
// register over the whole file is then the residue 0xC704DD7B. It wraps the stream that reads
// or writes the file.
#pragma once

#include "fileio/KitStream.h"

namespace kit
{

class CrcCheckStream : public KitStream
{
public:
    static constexpr uint32_t kResidue = 0xC704DD7B;

    CrcCheckStream(uint64_t userValue, KitStream* wrapped, int mode, bool ownsWrapped);

    // The register over every byte of the stream; the position is kept.
    uint32_t ComputeCrc();
    // True when the stream is open for reading and ends with a valid checksum.
    bool Matches();
    // A stream open for writing first gets its checksum appended.
    bool Close() override;

private:
    uint32_t table_[256];
};

} // namespace kit
