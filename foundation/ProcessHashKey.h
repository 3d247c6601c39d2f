// Random keys drawn once per process. Hashes of keys that a file chooses (object ids, record
// names, labels) mix them in, so that a file cannot aim its keys at one probe run of a hash
// table. Nothing may depend on the order such a table keeps: it changes from run to run.
#pragma once

#include "foundation/SipHash.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kit
{

SipKey DrawProcessSipKey();

inline const SipKey& ProcessSipKey()
{
    static const SipKey key = DrawProcessSipKey();
    return key;
}

// For std::unordered_set/map keyed by text a file chose: SipHash-2-4 under the process's key.
struct KeyedTextHash
{
    size_t operator()(std::string_view text) const
    {
        return size_t(SipHash24(ProcessSipKey(), text.data(), text.size()));
    }
};

} // namespace kit
