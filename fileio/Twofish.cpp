/*
 * Forwards each call to nettle's Twofish: the key schedule fills the context once, and the block
 * calls pass nettle a length of blocks times 16 bytes.
 */
#include "fileio/Twofish.h"

namespace kit
{

void Twofish::ScheduleKey(const uint8_t* key)
{
    twofish128_set_key(&context_, key);
}

void Twofish::EncryptBlocks(const uint8_t* in, uint8_t* out, int blocks) const
{
    twofish_encrypt(&context_, size_t(blocks) * kBlockSize, out, in);
}

void Twofish::DecryptBlocks(const uint8_t* in, uint8_t* out, int blocks) const
{
    twofish_decrypt(&context_, size_t(blocks) * kBlockSize, out, in);
}

} // namespace kit
