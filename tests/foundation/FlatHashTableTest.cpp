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

TEST(FlatHashTable, ClearForEmptiesAndGivesBackOnlyAFarLargerBlock)
{
    // Slots of 16 bytes: up to 64 slots sit in a pooled block, a larger table's comes from the
    // heap.
    struct Case
    {
        int32_t keys;
        int32_t clearedFor;
        bool pooledAfter;
    };
    const Case cases[] = {
        {20, 20, true},    // 64 slots, kept
        {200, 100, false}, // 512 slots, kept for 100 (200 needed)
        {200, 10, true},   // 512 slots, more than four times what 10 need: given back
    };
    for (const Case& c : cases)
    {
        Table table;
        for (int32_t key = 1; key <= c.keys; ++key)
            FindOrInsert(table, uint64_t(key), key);
        ASSERT_TRUE(table.ClearFor(c.clearedFor));
        EXPECT_EQ(table.Count(), 0);
        EXPECT_EQ(table.InPooledBlock(), c.pooledAfter)
            << c.keys << " cleared for " << c.clearedFor;
        for (int32_t key = 1; key <= c.keys; ++key)
            EXPECT_EQ(Find(table, uint64_t(key)), nullptr);
        for (int32_t key = 1; key <= c.clearedFor; ++key)
            FindOrInsert(table, uint64_t(key), -key);
        EXPECT_EQ(table.Count(), c.clearedFor);
        EXPECT_EQ(Find(table, uint64_t(c.clearedFor))->value, -c.clearedFor);
    }
}
