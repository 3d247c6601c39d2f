// A random key drawn once per process. Hashes of keys that a file chooses (object ids, record
// names) mix it in, so that a file cannot aim its keys at one probe run of a hash table. Nothing
// may depend on the order such a table keeps: it changes from run to run.
#pragma once

#include <cstdint>

namespace kit
{

uint64_t DrawProcessHashKey();

inline uint64_t ProcessHashKey()
{
    static const uint64_t key = DrawProcessHashKey();
    return key;
}

} // namespace kit
