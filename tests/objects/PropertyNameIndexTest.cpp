// The index of a page's properties by (parent id, pooled name): the first id inserted under a
// key stays, a repeated key is remembered as a duplicate, and the version moves only when a key
// comes or goes.
#include "objects/PropertyNameIndex.h"

#include <gtest/gtest.h>

#include <string>

using namespace kit;

TEST(PropertyNameIndex, KeepsTheFirstIdOfAKeyAndNotesRepeats)
{
    ASSERT_TRUE(PropertyNamePool::Create());
    const PooledName a = PropertyNamePool::Intern("IndexKeyA");
    const PooledName b = PropertyNamePool::Intern("IndexKeyB");
    struct Step
    {
        int32_t parentId;
        PooledName name;
        int32_t id;
        int32_t found; // what Find gives for the key afterwards
        bool versionMoves;
        bool duplicateSeen;
    };
    const Step steps[] = {
        {0, a, 1, 1, true, false}, {0, b, 2, 2, true, false}, {1, a, 3, 3, true, false},
        {0, a, 4, 1, false, true}, {1, a, 5, 3, false, true}, {2, b, 6, 6, true, true},
    };
    PropertyNameIndex index;
    int32_t count = 0;
    for (const Step& step : steps)
    {
        const uint32_t version = index.Version();
        ASSERT_TRUE(index.Insert(step.parentId, step.name, step.id));
        count += step.versionMoves ? 1 : 0;
        EXPECT_EQ(index.Find(step.parentId, step.name), step.found);
        EXPECT_EQ(index.Version() != version, step.versionMoves);
        EXPECT_EQ(index.SawDuplicate(), step.duplicateSeen);
        EXPECT_EQ(index.Count(), count);
    }
    EXPECT_EQ(index.Find(2, a), -1);
    EXPECT_FALSE(index.Erase(0, a, 4));
    EXPECT_TRUE(index.Erase(0, a, 1));
    EXPECT_EQ(index.Find(0, a), -1);
    index.Clear();
    PropertyNamePool::Destroy();
}

TEST(PropertyNameIndex, FindsEveryKeyAcrossGrowth)
{
    ASSERT_TRUE(PropertyNamePool::Create());
    PropertyNameIndex index;
    const int32_t kKeys = 300;
    for (int32_t i = 0; i < kKeys; ++i)
    {
        const std::string name = "GrowthKey" + std::to_string(i % 50);
        ASSERT_TRUE(index.Insert(i / 50, PropertyNamePool::Intern(name.c_str()), i));
    }
    EXPECT_EQ(index.Count(), kKeys);
    EXPECT_FALSE(index.SawDuplicate());
    for (int32_t i = 0; i < kKeys; ++i)
    {
        const std::string name = "GrowthKey" + std::to_string(i % 50);
        EXPECT_EQ(index.Find(i / 50, PropertyNamePool::Find(name.c_str())), i);
    }
    index.Clear();
    PropertyNamePool::Destroy();
}
