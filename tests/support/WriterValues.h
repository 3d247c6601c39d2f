// Records of values written alike through either fixture writer (BinaryFbxWriter or
// AsciiFbxWriter).
#pragma once

#include "support/BinaryFbxWriter.h"

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace kit_test
{

// A letter value (key interpolation): a char in binary files, a bare token in ASCII ones.
template <class Writer> Writer& Letter(Writer& writer, char letter)
{
    if constexpr (std::is_same_v<Writer, BinaryFbxWriter>)
        return writer.Char(letter);
    else
        return writer.Token(std::string(1, letter));
}

// A one-value record.
template <class Writer, class Value>
void Field(Writer& writer, const std::string& name, Value value)
{
    writer.Begin(name);
    if constexpr (std::is_same_v<Value, const char*> || std::is_same_v<Value, std::string>)
        writer.String(value);
    else if constexpr (std::is_floating_point_v<Value>)
        writer.Double(value);
    else
        writer.Int(value);
    writer.End();
}

// A record of the name holding the values.
template <class Writer> void Doubles(Writer& w, const char* name, const std::vector<double>& values)
{
    w.Begin(name);
    for (double value : values)
        w.Double(value);
    w.End();
}

template <class Writer> void Ints(Writer& w, const char* name, const std::vector<int32_t>& values)
{
    w.Begin(name);
    for (int32_t value : values)
        w.Int(value);
    w.End();
}

} // namespace kit_test
