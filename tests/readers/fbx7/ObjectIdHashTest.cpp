// Object ids that a file chooses to collide under a keyed fixed mix spread over the id map.
#include "readers/fbx7/ObjectIdHash.h"

#include "FixedMixCollisions.h"
#include "foundation/HashSpread.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kit;

TEST(ObjectIdHash, IdsChosenToCollideUnderAKeyedFixedMixSpreadOut)
{
    // A key xored into an invertible mix, FixedMix(id ^ key), is read back from one hash, and
    // with it every hash can be aimed: these ids, chosen for such a learned key, share one slot.
    const uint64_t key = 0x5be0cd19137e2179ull;
    std::vector<uint64_t> fixedMix, keyed;
    for (int64_t id : kit_test::IdsCollidingUnderAFixedMix(4096, key))
    {
        fixedMix.push_back(kit_test::FixedMix(uint64_t(id) ^ key));
        keyed.push_back(ObjectIdHash(id));
    }
    EXPECT_EQ(MostKeysInOneSlot(fixedMix), fixedMix.size());
    EXPECT_LE(MostKeysInOneSlot(keyed), kMostKeysInOneSlotByChance);
}
