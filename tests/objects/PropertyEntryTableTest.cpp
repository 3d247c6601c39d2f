#include "objects/PropertyEntry.h"

#include "foundation/SmallBlockPool.h"

#include <gtest/gtest.h>

#include <vector>

namespace kit
{
namespace
{

using Arena = SmallBlockPool::Arena;

// Fills a table with ids count-1 down to 0 (each insertion at the front), then erases and
// re-inserts every other id, so the entries come from every block the growth rule makes and from
// the free list.
void FillAndChurn(PropertyEntryTable& table, int32_t count)
{
    std::vector<PropertyEntry*> entries(static_cast<size_t>(count));
    for (int32_t id = count - 1; id >= 0; --id)
    {
        entries[static_cast<size_t>(id)] = table.Insert(id);
        ASSERT_NE(entries[static_cast<size_t>(id)], nullptr);
        entries[static_cast<size_t>(id)]->parentId = id;
    }
    for (int32_t id = 0; id < count; id += 2)
        ASSERT_TRUE(table.Erase(id));
    for (int32_t id = 0; id < count; id += 2)
    {
        PropertyEntry* entry = table.Insert(id);
        ASSERT_NE(entry, nullptr);
        entry->parentId = id;
    }
    ASSERT_EQ(table.Count(), count);
    for (int32_t id = 0; id < count; ++id)
    {
        PropertyEntry* entry = table.Find(id);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->id, id);
        EXPECT_EQ(entry->parentId, id);
        if (id % 2)
        {
            EXPECT_EQ(entry, entries[static_cast<size_t>(id)]);
        }
    }
    EXPECT_EQ(table.IdBound(), count);
}

class PropertyEntryTableSizes : public testing::TestWithParam<int32_t>
{
};

TEST_P(PropertyEntryTableSizes, FreeingGivesBackEveryBlockAndTheyServeAgain)
{
    const int64_t outBefore = SmallBlockPool::BlocksOut(Arena::Objects);
    for (int round = 0; round < 2; ++round)
    {
        PropertyEntryTable table;
        FillAndChurn(table, GetParam());
        EXPECT_GT(SmallBlockPool::BlocksOut(Arena::Objects), outBefore);
        table.FreeAll();
        EXPECT_EQ(table.Count(), 0);
        EXPECT_EQ(table.Find(0), nullptr);
        EXPECT_EQ(SmallBlockPool::BlocksOut(Arena::Objects), outBefore);
    }
}

// One entry, the small growth steps, the pooled limit and blocks from the heap.
INSTANTIATE_TEST_SUITE_P(GrowthSteps, PropertyEntryTableSizes,
                         testing::Values(1, 3, 4, 9, 17, 26, 101, 3000));

} // namespace
} // namespace kit
