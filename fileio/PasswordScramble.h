// How a protected file stores its password: scrambled with a fixed byte and a 5-character key.
// The first character is stored XOR the byte; every later character i is stored XOR the stored
// character before it and key[i mod 5]. The constants that other producers use are not known:
// the values here are this kit's own, a process-wide setting, so a protected file unlocks with
// its password only when it was scrambled with the same setting.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kit
{

struct PasswordScramble
{
    uint8_t firstByte;
    char key[5];
};

// The setting every file uses; it starts with the kit's own values.
const PasswordScramble& PasswordScrambleSetting();
void SetPasswordScrambleSetting(const PasswordScramble& setting);

// Whether the given password is the one a stored text stands for. Both are hashed before they
// are compared, so the time taken does not tell where they differ; the plain password is wiped
// from memory afterwards.
bool StoredPasswordAccepts(const char* stored, size_t length, const char* given);

} // namespace kit
