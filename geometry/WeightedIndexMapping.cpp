/*
 * Writes every pair into a row on each side and normalises one side while keeping each twin equal
 * to its partner. Rows are allocated separately and held by pointer in each side's table. AddPair,
 * NormalizeSide and AssignFrom test for null rows. New entries go at a row's end, which keeps
 * insertion order.
 */
#include "geometry/WeightedIndexMapping.h"

#include <cmath>

namespace kit
{

WeightedIndexMapping::WeightedIndexMapping(int32_t sourceCount, int32_t destinationCount)
{
    Reset(sourceCount, destinationCount);
}

WeightedIndexMapping::~WeightedIndexMapping()
{
    FreeRows(0);
    FreeRows(1);
}

void WeightedIndexMapping::Reset(int32_t sourceCount, int32_t destinationCount)
{
    const int32_t counts[2] = {sourceCount, destinationCount};
    for (int side = 0; side < 2; ++side)
    {
        FreeRows(side);
        // A side whose table cannot be sized is skipped and keeps no rows, since FreeRows emptied
        // it; the other side is still built.
        if (!ResizeRowTable(side, counts[side]))
            continue;
        for (Row*& row : sides_[side])
            row = KitNew<Row>();
    }
}

bool WeightedIndexMapping::AddPair(int32_t source, int32_t destination, double weight)
{
    if (source < 0 || source >= RowCount(0) || destination < 0 || destination >= RowCount(1) ||
        !sides_[0][source] || !sides_[1][destination])
        return false;
    Row& sourceRow = *sides_[0][source];
    Row& destinationRow = *sides_[1][destination];
    // Each pair goes to the end of both rows, growing by doubling (growByOne false); the && stops
    // at the first failed insert.
    return InsertEntry(sourceRow, sourceRow.Count(), {destination, weight}, false) >= 0 &&
           InsertEntry(destinationRow, destinationRow.Count(), {source, weight}, false) >= 0;
}

double WeightedIndexMapping::RowWeightSum(int side, int32_t row, bool absolute) const
{
    double sum = 0.0;
    for (const WeightedIndexEntry& entry : *sides_[side][row])
        sum += absolute ? std::fabs(entry.weight) : entry.weight;
    return sum;
}

void WeightedIndexMapping::NormalizeSide(int side, bool absolute)
{
    // Every entry of either side is divided by the total of the side's row it belongs to (its
    // own row, or its twin's), so the rows of the other side need no search for twins.
    const int other = 1 - side;
    KitArray<double> totals;
    // Every total is taken before any weight changes, since dividing in place would alter sums
    // that are still to be read.
    if (!totals.SetSize(RowCount(side)))
        return;
    for (int32_t i = 0; i < RowCount(side); ++i)
        totals[i] = sides_[side][i] ? RowWeightSum(side, i, absolute) : 0.0;
    // Example with absolute false: source row 0 holds weights 1 and 3, so its total is 4 and they
    // become 0.25 and 0.75. Their twins in the destination rows carry index 0 and so also divide
    // by totals[0].
    auto normalized = [&](double weight, int32_t row) {
        const double total = totals[row];
        weight = total != 0.0 ? weight / total : 0.0;
        return absolute ? std::fabs(weight) : weight;
    };
    for (int32_t i = 0; i < RowCount(side); ++i)
        if (Row* row = sides_[side][i])
            for (WeightedIndexEntry& entry : *row)
                entry.weight = normalized(entry.weight, i);
    // Here entry.index names the row on the normalised side that holds the twin, so the twin is
    // divided by the same total.
    for (Row* row : sides_[other])
        if (row)
            for (WeightedIndexEntry& entry : *row)
                entry.weight = normalized(entry.weight, entry.index);
}

WeightedIndexMapping& WeightedIndexMapping::AssignFrom(const WeightedIndexMapping& other)
{
    for (int side = 0; side < 2; ++side)
        for (int32_t i = 0; i < other.RowCount(side) && i < RowCount(side); ++i)
            if (sides_[side][i] && other.sides_[side][i])
                *sides_[side][i] = *other.sides_[side][i];
    return *this;
}

void WeightedIndexMapping::FreeRows(int side)
{
    sides_[side].DeleteAllAndFree();
}

bool WeightedIndexMapping::ResizeRowTable(int side, int32_t n)
{
    return sides_[side].SetSize(n);
}

int32_t WeightedIndexMapping::InsertEntry(Row& row, int32_t position,
                                          const WeightedIndexEntry& entry, bool growByOne)
{
    return row.InsertAt(position < 0 ? 0 : position, entry, growByOne);
}

} // namespace kit
