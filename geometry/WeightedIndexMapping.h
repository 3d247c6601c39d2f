// A sparse, weighted relation between two index spaces, kept from both ends: each (source s,
// destination d, weight w) is stored as (d, w) in row s of side 0 and as (s, w) in row d of
// side 1, so the destinations a source feeds and the sources feeding a destination each read
// one row. The surface conversion builds and normalises these; FbxGeometryWeightedMap holds one
// between two geometries.
//
// Sides are 0 (source) and 1 (destination). Rows keep their entries in insertion order and grow
// by doubling. Row indices handed to the read and write accessors must lie below the side's
// row count; AddPair refuses pairs outside them.
#pragma once

#include "foundation/KitArray.h"

#include <cstdint>

namespace kit
{

struct WeightedIndexEntry
{
    int32_t index; // on the other side
    double weight;
};

class WeightedIndexMapping
{
public:
    using Row = KitArray<WeightedIndexEntry>;

    WeightedIndexMapping(int32_t sourceCount, int32_t destinationCount);
    WeightedIndexMapping(const WeightedIndexMapping&) = delete;
    WeightedIndexMapping& operator=(const WeightedIndexMapping&) = delete;
    ~WeightedIndexMapping();

    // Frees every row, then makes the given numbers of empty rows.
    void Reset(int32_t sourceCount, int32_t destinationCount);
    // Appends the pair to both rows; false when an index lies outside its side's rows.
    bool AddPair(int32_t source, int32_t destination, double weight);

    int32_t RowCount(int side) const { return sides_[side].Count(); }
    int32_t EntryCount(int side, int32_t row) const { return sides_[side][row]->Count(); }
    WeightedIndexEntry& EntryAt(int side, int32_t row, int32_t k) { return (*sides_[side][row])[k]; }
    const WeightedIndexEntry& EntryAt(int side, int32_t row, int32_t k) const
    {
        return (*sides_[side][row])[k];
    }
    // The sum of the row's weights, or of their absolute values.
    double RowWeightSum(int side, int32_t row, bool absolute) const;
    // Each row of the side is divided by its weight sum (a zero sum gives zeros; with absolute,
    // the sum of the absolute weights and absolute results), the twin entries of the other side
    // taking the same values. Nothing changes when memory for the sums runs out.
    void NormalizeSide(int side, bool absolute);
    // Every row of the other mapping (both sides) replaces the row of the same index here;
    // this mapping must have at least as many rows on each side. Returns this mapping.
    WeightedIndexMapping& AssignFrom(const WeightedIndexMapping& other);

    // Frees every row of the side and its row table.
    void FreeRows(int side);
    // The side gets exactly n row slots (new ones null); 0 frees the table; false for a
    // negative n or no memory.
    bool ResizeRowTable(int side, int32_t n);
    // Inserts at the position clamped to the count, growing by one or by doubling; the
    // position used, or -1.
    static int32_t InsertEntry(Row& row, int32_t position, const WeightedIndexEntry& entry,
                               bool growByOne);

private:
    KitArray<Row*> sides_[2];
};

} // namespace kit
