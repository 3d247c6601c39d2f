/*
 * Checks that copying a TakeRecord, by constructor or by assignment, duplicates its layers as
 * separate objects, and that an ObjectTypeStatistics copy keeps its name-count pairs after the
 * source is deleted.
 */
#include "foundation/KitMemory.h"
#include "foundation/ObjectTypeStatistics.h"
#include "foundation/TakeRecord.h"

#include <gtest/gtest.h>

using namespace kit;

TEST(TakeRecord, CopiesAreDeep)
{
    TakeRecord take;
    EXPECT_EQ(take.selectFlag, 1);
    EXPECT_EQ(take.secondFlag, 1);
    EXPECT_EQ(take.currentLayer, -1);
    take.name = "Take 001";
    take.importName = "Take 001";
    take.comments = "walk";
    take.localSpan = TimeSpan(TimeValue(10), TimeValue(20));
    take.referenceSpan = TimeSpan(TimeValue(0), TimeValue(30));
    take.offset = 7;
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(take.AppendLayer(("Layer" + std::to_string(i)).c_str(), i * 10), i);
    take.currentLayer = 2;

    TakeRecord copy(take);
    ASSERT_EQ(copy.LayerCount(), 3);
    for (int i = 0; i < 3; ++i)
    {
        // Distinct pointers with equal name and value show that each copied layer is a new object,
        // not one shared with the source.
        EXPECT_NE(copy.LayerAt(i), take.LayerAt(i));
        EXPECT_EQ(copy.LayerAt(i)->name, take.LayerAt(i)->name);
        EXPECT_EQ(copy.LayerAt(i)->value, take.LayerAt(i)->value);
    }
    EXPECT_EQ(copy.currentLayer, 2);
    EXPECT_EQ(copy.comments, "walk");
    EXPECT_EQ(copy.localSpan, take.localSpan);
    EXPECT_EQ(copy.referenceSpan, take.referenceSpan);
    EXPECT_EQ(copy.offset, 7);

    TakeRecord other;
    other.AppendLayer("old", 1);
    // Assignment drops the target's own layer "old": the count is 3, not 4, and layer 0 is the
    // source's.
    other = take;
    EXPECT_EQ(other.LayerCount(), 3);
    EXPECT_EQ(other.LayerAt(0)->name, "Layer0");
    TakeRecord& self = other;
    // Self-assignment must leave the layers intact, here still 3.
    other = self;
    EXPECT_EQ(other.LayerCount(), 3);
}

TEST(ObjectTypeStatistics, PairsAndCopies)
{
    ObjectTypeStatistics plain;
    // A default-constructed instance refuses pairs; in this test only the instance from Create
    // accepts them.
    EXPECT_FALSE(plain.AddPair("Model", 3));
    EXPECT_EQ(plain.PairCount(), 0);

    ObjectTypeStatistics* collected = ObjectTypeStatistics::Create();
    ASSERT_NE(collected, nullptr);
    EXPECT_TRUE(collected->AddPair("Model", 3));
    EXPECT_TRUE(collected->AddPair("Geometry", 2));
    EXPECT_EQ(collected->PairCount(), 2);

    KitString name("untouched");
    int32_t count = -5;
    // With two pairs the valid indexes are 0 and 1, so -1 and 2 return false and leave name and
    // count unchanged.
    EXPECT_FALSE(collected->PairAt(-1, name, count));
    EXPECT_FALSE(collected->PairAt(2, name, count));
    EXPECT_EQ(name, "untouched");
    EXPECT_EQ(count, -5);
    ASSERT_TRUE(collected->PairAt(1, name, count));
    EXPECT_EQ(name, "Geometry");
    EXPECT_EQ(count, 2);

    plain = *collected;
    // Deleting the source after the assignment checks that plain holds its own copy of the pairs.
    KitDelete(collected);
    ASSERT_EQ(plain.PairCount(), 2);
    ASSERT_TRUE(plain.PairAt(0, name, count));
    EXPECT_EQ(name, "Model");
    EXPECT_EQ(count, 3);
    ObjectTypeStatistics& self = plain;
    plain = self;
    EXPECT_EQ(plain.PairCount(), 2);
    plain.RemoveAll();
    EXPECT_EQ(plain.PairCount(), 0);
}
