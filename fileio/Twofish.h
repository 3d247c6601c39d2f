// The Twofish block cipher with a 128-bit key, one 16-byte block at a time (the ECB use that
// encrypted FBX files make of it). The cipher itself is nettle's.
#pragma once

#include <nettle/twofish.h>

#include <cstdint>

namespace kit
{

class Twofish
{
public:
    static constexpr int kBlockSize = 16;
    static constexpr int kKeySize = 16;

    void ScheduleKey(const uint8_t* key);
    // A whole number of blocks; in and out may be the same buffer.
    void EncryptBlocks(const uint8_t* in, uint8_t* out, int blocks) const;
    void DecryptBlocks(const uint8_t* in, uint8_t* out, int blocks) const;

private:
    twofish_ctx context_{};
};

} // namespace kit
