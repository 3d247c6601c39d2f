#include "foundation/ProcessHashKey.h"

#include <chrono>
#include <sys/random.h>

namespace kit
{

namespace
{
// Fills words with random bits; without entropy yet (early boot), the clock and a stack address
// still differ between runs.
void DrawRandomWords(uint64_t* words, size_t count)
{
    const size_t bytes = count * sizeof(uint64_t);
    if (::getrandom(words, bytes, GRND_NONBLOCK) == ssize_t(bytes))
        return;
    uint64_t seed = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                    uint64_t(reinterpret_cast<uintptr_t>(&seed));
    for (size_t i = 0; i < count; ++i)
    {
        // One step of splitmix64 per word, so that the words differ.
        seed += 0x9e3779b97f4a7c15ull;
        uint64_t z = seed;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        words[i] = z ^ (z >> 31);
    }
}
} // namespace

SipKey DrawProcessSipKey()
{
    uint64_t words[2] = {0, 0};
    DrawRandomWords(words, 2);
    return SipKey{words[0], words[1]};
}

} // namespace kit
