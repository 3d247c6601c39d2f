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
    const int other = 1 - side;
    for (int32_t i = 0; i < RowCount(side); ++i)
    {
        const double total = RowWeightSum(side, i, absolute);
        for (WeightedIndexEntry& entry : *sides_[side][i])
        {
            double weight = total != 0.0 ? entry.weight / total : 0.0;
            if (absolute)
                weight = std::fabs(weight);
            entry.weight = weight;
            for (WeightedIndexEntry& mirror : *sides_[other][entry.index])
                if (mirror.index == i)
                {
                    mirror.weight = weight;
                    break;
                }
        }
    }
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
