// Texts a file chooses to collide under the standard library's string hash spread over a table
// under the keyed one.
#include "foundation/ProcessHashKey.h"

#include "foundation/HashSpread.h"
#include "foundation/StandardHashCollisions.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

using namespace kit;

TEST(KeyedTextHash, TextsCollidingUnderTheStandardHashSpreadOut)
{
    const std::vector<std::string> texts = LabelsCollidingUnderTheStandardHash(12);
    std::vector<uint64_t> standard, keyed;
    for (const std::string& text : texts)
    {
        standard.push_back(std::hash<std::string_view>{}(text));
        keyed.push_back(KeyedTextHash{}(text));
    }
    ASSERT_EQ(MostKeysInOneSlot(standard), texts.size());
    EXPECT_LE(MostKeysInOneSlot(keyed), kMostKeysInOneSlotByChance);
}
