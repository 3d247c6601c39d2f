// The hash under which the 7.x reader's id map keeps an object id. Ids come from the file, so
// they are hashed by a keyed pseudo-random function (SipHash-1-3 under the process's key): a key
// xored into a fixed mix can be recovered from the mix, and then ids chosen for it crowd one
// probe run; this one gives nothing away.
#pragma once

#include "foundation/ProcessHashKey.h"

#include <cstddef>
#include <cstdint>

namespace kit
{

inline uint64_t ObjectIdHash(int64_t id)
{
    // The id is the message's one 8-byte word.
    return SipHashWords<1, 3>(ProcessSipKey(), 8, [id](size_t, size_t) { return uint64_t(id); });
}

} // namespace kit
