// How evenly hashes spread: the most keys that fall into one slot of a table of at least twice
// as many slots as keys. Hashes as good as random put a handful in a slot at most (12 is far above
// chance for the few thousand keys the tests use); a hash that chosen keys defeat puts them all
// in one.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace kit
{

inline size_t MostKeysInOneSlot(const std::vector<uint64_t>& hashes)
{
    uint64_t slotCount = 1;
    while (slotCount < 2 * hashes.size())
        slotCount *= 2;
    const uint64_t mask = slotCount - 1;
    std::vector<uint64_t> slots;
    for (uint64_t hash : hashes)
        slots.push_back(hash & mask);
    std::sort(slots.begin(), slots.end());
    size_t most = 0;
    for (size_t i = 0; i < slots.size();)
    {
        size_t j = i;
        while (j < slots.size() && slots[j] == slots[i])
            ++j;
        most = std::max(most, j - i);
        i = j;
    }
    return most;
}

constexpr size_t kMostKeysInOneSlotByChance = 12;

} // namespace kit
