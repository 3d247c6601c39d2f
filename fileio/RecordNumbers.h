// The numbers of the selected record as one block, whichever way the file holds them: an array
// value (binary arrays, ASCII "*N" blocks) is decoded in place; the list of single values that
// ASCII files before 7.x write is gathered into the caller's scratch buffer. The gathered count
// is what the record holds, so the buffer never grows past the file's own size.
#pragma once

#include "fileio/FieldArray.h"
#include "fileio/FieldFile.h"
#include "fileio/LayerArrayReading.h"

#include <cstdint>
#include <type_traits>
#include <vector>

namespace kit
{

// T is int32_t or double; count receives the number of values (0 with a null result).
template <class T> const T* RecordNumbers(FieldFile& file, std::vector<T>& scratch, int32_t& count)
{
    static_assert(std::is_same_v<T, int32_t> || std::is_same_v<T, double>);
    constexpr FieldArrayKind kind =
        std::is_same_v<T, double> ? FieldArrayKind::Double : FieldArrayKind::Int;
    if (file.NextArrayCount(kind) > 0)
    {
        if constexpr (std::is_same_v<T, double>)
            return file.NextDoubleArray(&count);
        else
            return file.NextIntArray(&count);
    }
    count = file.ValuesLeft();
    if (count <= 0)
    {
        count = 0;
        return nullptr;
    }
    scratch.resize(size_t(count));
    ReadNumbers(file, kind, scratch.data(), count);
    return scratch.data();
}

} // namespace kit
