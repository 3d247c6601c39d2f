// Bulk reads of the numbers of the selected record into geometry storage. A record holds its
// numbers as one array value (binary arrays, ASCII "*N" blocks) or, in files before 7.x, as a
// list of single values; either way the numbers go into their destination in one step (an
// array is decoded straight into the destination's buffer), never through the destination's
// checked value-by-value writes. Both legacy readers read their geometry through these.
#pragma once

#include "fileio/FieldArray.h"

#include <cstdint>

namespace kit
{

class FbxGeometryBase;
class FieldFile;
class LayerDataArray;

// How many numbers the record holds from its cursor on: the array's elements when an array of
// the kind stands there, else the values left.
int32_t NumberCount(FieldFile& file, FieldArrayKind kind);
// The next count numbers (at most NumberCount) as ints or doubles into the destination; false,
// with the destination's content unsettled, when they do not decode.
bool ReadNumbers(FieldFile& file, FieldArrayKind kind, void* destination, int32_t count);

// The record's numbers as ints.
void ReadIntsInto(FieldFile& file, LayerDataArray& target);
// The record's doubles as tuples of tupleSize, the remaining components of each element 0; a
// partial tuple at the end is dropped.
void ReadDoubleTuplesInto(FieldFile& file, LayerDataArray& target, int32_t tupleSize);
// The record's doubles as RGBA colours; a partial colour at the end is dropped.
void ReadColorsInto(FieldFile& file, LayerDataArray& target);
// The record's doubles, three per point, as the geometry's control points (w 0); a partial
// point at the end is dropped.
void ReadControlPointsInto(FieldFile& file, FbxGeometryBase& geometry);

} // namespace kit
