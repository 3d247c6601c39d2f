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

auto DecodeInto(FieldFile& file, FieldArrayKind kind, int32_t count)
{
    return [&file, kind, count](void* place) { return ReadNumbers(file, kind, place, count); };
}

} // namespace

int32_t NumberCount(FieldFile& file, FieldArrayKind kind)
{
    const int32_t elements = file.NextArrayCount(kind);
    return elements > 0 ? elements : file.ValuesLeft();
}

bool ReadNumbers(FieldFile& file, FieldArrayKind kind, void* destination, int32_t count)
{
    const int32_t elements = file.NextArrayCount(kind);
    if (elements == count && count > 0)
        return file.NextArrayInto(kind, destination, count);
    const bool doubles = kind == FieldArrayKind::Double;
    const size_t size = doubles ? sizeof(double) : sizeof(int32_t);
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
    const int32_t count = NumberCount(file, FieldArrayKind::Int);
    if (count <= 0)
    {
        target.DropAll();
        return;
    }
    if (target.DataType() == TypeCode::Integer)
    {
        target.FillValues(count, DecodeInto(file, FieldArrayKind::Int, count));
        return;
    }
    std::vector<int32_t> values(static_cast<size_t>(count));
    if (ReadNumbers(file, FieldArrayKind::Int, values.data(), count))
        target.AssignValues(values.data(), count, TypeCode::Integer);
}

void ReadDoubleTuplesInto(FieldFile& file, LayerDataArray& target, int32_t tupleSize)
{
    const int32_t count = NumberCount(file, FieldArrayKind::Double);
    const int32_t whole = count - count % tupleSize;
    if (whole <= 0)
    {
        target.DropAll();
        return;
    }
    if (whole == count)
    {
        target.FillDoubleTuples(count, tupleSize, DecodeInto(file, FieldArrayKind::Double, count));
        return;
    }
    std::vector<double> values(static_cast<size_t>(count));
    if (ReadNumbers(file, FieldArrayKind::Double, values.data(), count))
        target.AssignDoubleTuples(values.data(), size_t(count), tupleSize);
}

void ReadColorsInto(FieldFile& file, LayerDataArray& target)
{
    const int32_t count = NumberCount(file, FieldArrayKind::Double);
    std::vector<double> values(static_cast<size_t>(count > 0 ? count : 0));
    if (count > 0 && ReadNumbers(file, FieldArrayKind::Double, values.data(), count))
        target.AssignColors(values.data(), size_t(count));
    else
        target.DropAll();
}

void ReadControlPointsInto(FieldFile& file, FbxGeometryBase& geometry)
{
    const int32_t count = NumberCount(file, FieldArrayKind::Double);
    const size_t points = size_t(count > 0 ? count / 3 : 0);
    if (!geometry.ResetControlPoints(int32_t(points)) || points == 0)
        return;
    // The points' packed triples are read into the end of the block, then spread in place.
    double* elements = &geometry.ControlPointArray()->x;
    double* packed = PackedTuplesOf(elements, 4, 3, points);
    const bool read = count % 3 == 0
                          ? ReadNumbers(file, FieldArrayKind::Double, packed, count)
                          : [&] {
                                std::vector<double> values(static_cast<size_t>(count));
                                if (!ReadNumbers(file, FieldArrayKind::Double, values.data(), count))
                                    return false;
                                std::copy(values.begin(), values.begin() + 3 * points, packed);
                                return true;
                            }();
    if (read)
        SpreadDoubleTuplesInPlace(elements, 4, 3, points);
    else
        geometry.ResetControlPoints(0);
}

} // namespace kit
