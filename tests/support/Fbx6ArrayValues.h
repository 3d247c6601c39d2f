#pragma once
// Number lists as 6.x files write them: one value after another in ASCII files, a typed array
// in binary ones (compressed when compress says), so that one body writes both real forms.

#include "support/AsciiFbxWriter.h"
#include "support/BinaryFbxWriter.h"

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace kit_test
{

template <class Writer>
Writer& Ints(Writer& writer, const std::vector<int32_t>& values, bool compress = false)
{
    if constexpr (std::is_same_v<Writer, AsciiFbxWriter>)
    {
        for (int32_t value : values)
            writer.Int(value);
        return writer;
    }
    else
        return writer.IntArray(values, compress);
}

template <class Writer>
Writer& Doubles(Writer& writer, const std::vector<double>& values, bool compress = false)
{
    if constexpr (std::is_same_v<Writer, AsciiFbxWriter>)
    {
        for (double value : values)
            writer.Double(value);
        return writer;
    }
    else
        return writer.DoubleArray(values, compress);
}

// A record holding the list.
template <class Writer>
void IntRecord(Writer& writer, const std::string& name, const std::vector<int32_t>& values,
               bool compress = false)
{
    Ints(writer.Begin(name), values, compress).End();
}

template <class Writer>
void DoubleRecord(Writer& writer, const std::string& name, const std::vector<double>& values,
                  bool compress = false)
{
    Doubles(writer.Begin(name), values, compress).End();
}

} // namespace kit_test
