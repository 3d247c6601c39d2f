/*
 * Bulk-reads a record's numbers into layer arrays and geometry control points. CountNumbers
 * decides once whether the numbers stand as an array value of the requested kind or as loose
 * values, and ReadCounted and DecodeInto carry that decision into the decode. Each public reader
 * first counts, then handles an empty or partial result. It then lets the destination fill its own
 * buffer through the DecodeInto callback, or decodes into a temporary vector and assigns from it.
 */
#include "fileio/LayerArrayReading.h"

#include "fileio/FieldFile.h"
#include "geometry/DoubleTupleFill.h"
#include "geometry/FbxGeometryBase.h"
#include "geometry/LayerDataArray.h"

#include <cstring>
#include <vector>

namespace kit
{

namespace
{

// The numbers a record holds from its cursor on. When they are one array value its header has
// been checked for the count, so the decode goes straight to it rather than checking it again.
struct Numbers
{
    int32_t count;
    bool array;
};

Numbers CountNumbers(FieldFile& file, FieldArrayKind kind)
{
    const int32_t elements = file.NextArrayCount(kind);
    // An array of 12 doubles gives {12, true}, while 5 loose values give {5, false}.
    return elements > 0 ? Numbers{elements, true} : Numbers{file.ValuesLeft(), false};
}

bool ReadCounted(FieldFile& file, FieldArrayKind kind, void* destination, const Numbers& numbers)
{
    // The loose path goes through ReadNumbers, which checks for an array again before reading
    // single values.
    return numbers.array ? file.NextArrayInto(kind, destination, numbers.count)
                         : ReadNumbers(file, kind, destination, numbers.count);
}

auto DecodeInto(FieldFile& file, FieldArrayKind kind, const Numbers& numbers)
{
    // The file is captured by reference, so the callback must run while that FieldFile is alive;
    // numbers is copied into the lambda.
    return [&file, kind, numbers](void* place) { return ReadCounted(file, kind, place, numbers); };
}

} // namespace

int32_t NumberCount(FieldFile& file, FieldArrayKind kind)
{
    return CountNumbers(file, kind).count;
}

bool ReadNumbers(FieldFile& file, FieldArrayKind kind, void* destination, int32_t count)
{
    const int32_t elements = file.NextArrayCount(kind);
    // Only an exact match decodes straight into the destination.
    if (elements == count && count > 0)
        return file.NextArrayInto(kind, destination, count);
    const bool doubles = kind == FieldArrayKind::Double;
    const size_t size = doubles ? sizeof(double) : sizeof(int32_t);
    // When the array is larger than asked for (say 10 elements for a count of 6), the whole array
    // is decoded and the first 6 are copied; an array that is too short fails.
    if (elements > 0)
    {
        // Fewer than the array holds: the array decoded, its first numbers copied.
        int32_t decoded = 0;
        const void* values = doubles ? static_cast<const void*>(file.NextDoubleArray(&decoded))
                                     : static_cast<const void*>(file.NextIntArray(&decoded));
        if (decoded < count)
            return false;
        std::memcpy(destination, values, size * size_t(count));
        return true;
    }
    if (doubles)
    {
        file.NextDoubles(static_cast<double*>(destination), count);
        return true;
    }
    int32_t* values = static_cast<int32_t*>(destination);
    for (int32_t i = 0; i < count; ++i)
        values[i] = file.NextInt();
    return true;
}

void ReadIntsInto(FieldFile& file, LayerDataArray& target)
{
    const Numbers numbers = CountNumbers(file, FieldArrayKind::Int);
    const int32_t count = numbers.count;
    // A zero or negative count empties the destination.
    if (count <= 0)
    {
        target.DropAll();
        return;
    }
    // Only an integer-typed destination is filled in place; any other type receives the ints
    // through a vector, with their type named.
    if (target.DataType() == TypeCode::Integer)
    {
        target.FillValues(count, DecodeInto(file, FieldArrayKind::Int, numbers));
        return;
    }
    std::vector<int32_t> values(static_cast<size_t>(count));
    // When the decode fails, the target is left untouched.
    if (ReadCounted(file, FieldArrayKind::Int, values.data(), numbers))
        target.AssignValues(values.data(), count, TypeCode::Integer);
}

void ReadDoubleTuplesInto(FieldFile& file, LayerDataArray& target, int32_t tupleSize)
{
    const Numbers numbers = CountNumbers(file, FieldArrayKind::Double);
    const int32_t count = numbers.count;
    // For example, 10 doubles in tuples of 3 give a whole of 9.
    const int32_t whole = count - count % tupleSize;
    if (whole <= 0)
    {
        target.DropAll();
        return;
    }
    // Only an exact multiple fills in place; otherwise all the doubles are decoded into a vector,
    // and the assign is given the full count.
    if (whole == count)
    {
        target.FillDoubleTuples(count, tupleSize,
                                DecodeInto(file, FieldArrayKind::Double, numbers));
        return;
    }
    std::vector<double> values(static_cast<size_t>(count));
    if (ReadCounted(file, FieldArrayKind::Double, values.data(), numbers))
        target.AssignDoubleTuples(values.data(), size_t(count), tupleSize);
}

void ReadColorsInto(FieldFile& file, LayerDataArray& target)
{
    const Numbers numbers = CountNumbers(file, FieldArrayKind::Double);
    const int32_t count = numbers.count;
    // A negative count is clamped to an empty vector.
    std::vector<double> values(static_cast<size_t>(count > 0 ? count : 0));
    if (count > 0 && ReadCounted(file, FieldArrayKind::Double, values.data(), numbers))
        target.AssignColors(values.data(), size_t(count));
    else
        target.DropAll();
}

void ReadControlPointsInto(FieldFile& file, FbxGeometryBase& geometry)
{
    const Numbers numbers = CountNumbers(file, FieldArrayKind::Double);
    const int32_t count = numbers.count;
    // A count of 10 gives 3 points; a zero or negative count gives none.
    const size_t points = size_t(count > 0 ? count / 3 : 0);
    // An empty record still resets the geometry to zero points before returning.
    if (!geometry.ResetControlPoints(int32_t(points)) || points == 0)
        return;
    // The points' packed triples are read into the end of the block, then spread in place.
    double* elements = &geometry.ControlPointArray()->x;
    // The block holds 4 doubles per point, and the packed area gets 3 doubles per point.
    double* packed = PackedTuplesOf(elements, 4, 3, points);
    // When the count is not a multiple of 3, everything is decoded into a vector and only 3 *
    // points doubles are copied, for example 9 of 10.
    const bool read = count % 3 == 0
                          ? ReadCounted(file, FieldArrayKind::Double, packed, numbers)
                          : [&] {
                                std::vector<double> values(static_cast<size_t>(count));
                                if (!ReadCounted(file, FieldArrayKind::Double, values.data(),
                                                 numbers))
                                    return false;
                                std::copy(values.begin(), values.begin() + 3 * points, packed);
                                return true;
                            }();
    // After a failed read, the geometry is left with no control points.
    if (read)
        SpreadDoubleTuplesInPlace(elements, 4, 3, points);
    else
        geometry.ResetControlPoints(0);
}

} // namespace kit
