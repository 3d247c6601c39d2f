/*
 * Unscrambles a stored password with the process-wide setting and accepts a given password when
 * the SHA-256 digests of both texts match, compared with nettle's memeql_sec. The setting is a
 * function-local static, and SetPasswordScrambleSetting overwrites it in place.
 */
#include "fileio/PasswordScramble.h"

#include <nettle/memops.h>
#include <nettle/sha2.h>

#include <cstring>
#include <vector>

namespace kit
{

namespace
{

PasswordScramble& Setting()
{
    static PasswordScramble setting{0x6D, {'k', 'v', 'r', 's', 't'}};
    return setting;
}

void Unscramble(const char* stored, size_t length, char* plain)
{
    const PasswordScramble& setting = Setting();
    // Each byte undoes its XOR with the stored byte before it, not the plain one, so the loop
    // needs no state: plain[6] = stored[6] ^ stored[5] ^ key[1].
    for (size_t i = 0; i < length; ++i)
        plain[i] = i == 0 ? char(stored[0] ^ setting.firstByte)
                          : char(stored[i] ^ stored[i - 1] ^ setting.key[i % 5]);
}

void Digest(const void* text, size_t length, uint8_t* digest)
{
    sha256_ctx context;
    sha256_init(&context);
    sha256_update(&context, length, static_cast<const uint8_t*>(text));
    sha256_digest(&context, SHA256_DIGEST_SIZE, digest);
}

} // namespace

const PasswordScramble& PasswordScrambleSetting()
{
    return Setting();
}

void SetPasswordScrambleSetting(const PasswordScramble& setting)
{
    Setting() = setting;
}

bool StoredPasswordAccepts(const char* stored, size_t length, const char* given)
{
    std::vector<char> plain(length);
    Unscramble(stored, length, plain.data());
    uint8_t expected[SHA256_DIGEST_SIZE];
    uint8_t offered[SHA256_DIGEST_SIZE];
    Digest(plain.data(), length, expected);
    explicit_bzero(plain.data(), length);
    // A null given password is hashed as the empty text.
    Digest(given ? given : "", given ? std::strlen(given) : 0, offered);
    return memeql_sec(expected, offered, SHA256_DIGEST_SIZE) != 0;
}

} // namespace kit
