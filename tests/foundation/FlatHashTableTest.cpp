#include "foundation/FlatHashTable.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace kit;

namespace
{

struct Slot
{
    uint64_t key; // 0 marks an empty slot
    int value;
};

// Few distinct hashes, so that keys share probe runs.
uint64_t HashOfKey(uint64_t key)
{
    return key % 5;
}

struct Traits
{
    static bool IsEmpty(const Slot& slot) { return slot.key == 0; }
    static Slot Empty() { return Slot{0, 0}; }
    static uint64_t HashOf(const Slot& slot) { return HashOfKey(slot.key); }
};

using Table = FlatHashTable<Slot, Traits>;

Slot* FindOrInsert(Table& table, uint64_t key, int value)
{
    return table.FindOrInsert(HashOfKey(key), Slot{key, value},
                              [key](const Slot& slot) { return slot.key == key; });
}

const Slot* Find(const Table& table, uint64_t key)
{
    return table.Find(HashOfKey(key), [key](const Slot& slot) { return slot.key == key; });
}

} // namespace

TEST(FlatHashTable, FindOrInsertKeepsTheFirstSlotOfAKey)
{
    // Through several growths, with and without room reserved ahead.
    for (const int32_t reserved : {0, 64})
    {
        Table table;
        ASSERT_TRUE(table.Reserve(reserved));
        constexpr int kKeys = 40;
        for (int i = 1; i <= kKeys; ++i)
        {
            Slot* slot = FindOrInsert(table, uint64_t(i), i);
            ASSERT_NE(slot, nullptr);
            EXPECT_EQ(slot->key, uint64_t(i));
            EXPECT_EQ(slot->value, i);
            // Asked again, the key gives back its slot, the first value and no new slot.
            EXPECT_EQ(FindOrInsert(table, uint64_t(i), -i), slot);
            EXPECT_EQ(slot->value, i);
            EXPECT_EQ(table.Count(), i);
        }
        for (int i = 1; i <= kKeys; ++i)
        {
            const Slot* found = Find(table, uint64_t(i));
            ASSERT_NE(found, nullptr) << i;
            EXPECT_EQ(found->value, i);
        }
        EXPECT_EQ(Find(table, kKeys + 1), nullptr);
    }
}

TEST(FlatHashTable, FindOrInsertAfterEraseStoresAgain)
{
    Table table;
    for (uint64_t key = 1; key <= 12; ++key)
        FindOrInsert(table, key, int(key));
    table.Erase(const_cast<Slot*>(Find(table, 6)));
    EXPECT_EQ(Find(table, 6), nullptr);
    // Keys further along the erased key's probe run stay reachable, and the key comes back new.
    EXPECT_EQ(Find(table, 11)->value, 11);
    EXPECT_EQ(FindOrInsert(table, 6, 60)->value, 60);
    EXPECT_EQ(table.Count(), 12);
}
