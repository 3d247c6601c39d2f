/*
 * Checks a two-sided weighted mapping between source and destination indices. Each added pair
 * appears in its source's row (side 0) and its destination's row (side 1). The tests cover
 * normalizing one side, copying, and refusing indices outside the rows. `RowOf` and `RowsOf`
 * flatten the rows into vectors so whole mappings compare at once.
 */
#include "geometry/WeightedIndexMapping.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace kit;

namespace
{

using Row = std::vector<std::pair<int32_t, double>>;

// Entries are listed in the order the row holds them, as index and weight pairs.
Row RowOf(const WeightedIndexMapping& mapping, int side, int32_t row)
{
    Row entries;
    for (int32_t k = 0; k < mapping.EntryCount(side, row); ++k)
        entries.emplace_back(mapping.EntryAt(side, row, k).index,
                             mapping.EntryAt(side, row, k).weight);
    return entries;
}

// Every row of both sides, side 0 first.
std::vector<Row> RowsOf(const WeightedIndexMapping& mapping)
{
    std::vector<Row> rows;
    for (int side = 0; side < 2; ++side)
        for (int32_t row = 0; row < mapping.RowCount(side); ++row)
            rows.push_back(RowOf(mapping, side, row));
    return rows;
}

// The mapping (2 sources, 3 destinations) with (0, 1, 0.25), (1, 1, 0.75), (1, 2, -2).
void AddExamplePairs(WeightedIndexMapping& mapping)
{
    EXPECT_TRUE(mapping.AddPair(0, 1, 0.25));
    EXPECT_TRUE(mapping.AddPair(1, 1, 0.75));
    EXPECT_TRUE(mapping.AddPair(1, 2, -2));
}

} // namespace

TEST(WeightedIndexMappingTest, PairsNormalisingAndCopying)
{
    WeightedIndexMapping mapping(2, 3);
    AddExamplePairs(mapping);
    EXPECT_EQ(mapping.RowCount(0), 2);
    EXPECT_EQ(mapping.RowCount(1), 3);
    // Source rows 0 and 1, then destination rows 0 to 2.
    EXPECT_EQ(RowsOf(mapping), (std::vector<Row>{{{1, 0.25}},
                                                 {{1, 0.75}, {2, -2}},
                                                 {},
                                                 {{0, 0.25}, {1, 0.75}},
                                                 {{1, -2}}}));

    // Each destination row is scaled to sum 1, and the scaled weights also appear on the source
    // side. Destination row 2 holds only -2, so it becomes 1, and source row 1's entry for 2
    // becomes 1; destination row 1 already sums 0.25 + 0.75 = 1 and is unchanged.
    mapping.NormalizeSide(1, true);
    EXPECT_EQ(RowsOf(mapping), (std::vector<Row>{{{1, 0.25}},
                                                 {{1, 0.75}, {2, 1}},
                                                 {},
                                                 {{0, 0.25}, {1, 0.75}},
                                                 {{1, 1}}}));

    // Rows summing to 0 give weights 0.
    WeightedIndexMapping zero(1, 2);
    zero.AddPair(0, 0, 1);
    zero.AddPair(0, 1, -1);
    // Source row 0 sums 1 + (-1) = 0, so both its weights become 0 on both sides rather than being
    // divided by zero.
    zero.NormalizeSide(0, false);
    EXPECT_EQ(RowsOf(zero), (std::vector<Row>{{{0, 0}, {1, 0}}, {{0, 0}}, {{0, 0}}}));

    // A copy replaces what the rows held; a pair added twice appears twice.
    WeightedIndexMapping copy(2, 3);
    copy.AddPair(1, 0, 9);
    copy.AddPair(1, 0, 9);
    EXPECT_EQ(RowOf(copy, 0, 1), (Row{{0, 9}, {0, 9}}));
    EXPECT_EQ(RowOf(copy, 1, 0), (Row{{1, 9}, {1, 9}}));
    WeightedIndexMapping source(2, 3);
    AddExamplePairs(source);
    // `AssignFrom` returns the mapping it was called on, and the duplicated 9s are gone
    // afterwards.
    EXPECT_EQ(&copy.AssignFrom(source), &copy);
    EXPECT_EQ(RowsOf(copy), RowsOf(source));
}

TEST(WeightedIndexMappingTest, PairsOutsideTheRowsAreRefused)
{
    // Cluster indices come from files: such a pair must not touch memory past the rows.
    const struct
    {
        int32_t source, destination;
    } cases[] = {{2, 0}, {-1, 0}, {0, 3}, {0, -1}, {INT32_MAX, INT32_MAX}};
    WeightedIndexMapping mapping(2, 3);
    for (const auto& c : cases)
        EXPECT_FALSE(mapping.AddPair(c.source, c.destination, 1)) << c.source << " " << c.destination;
    // Five empty rows (2 sources + 3 destinations) show that no refused pair left a partial entry
    // on either side.
    EXPECT_EQ(RowsOf(mapping), std::vector<Row>(5));
}
