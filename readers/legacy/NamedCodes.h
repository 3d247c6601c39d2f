// The tables 5.x files need where they write a value by name (modes, formats, uses): each row
// a name and the code it stands for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kit
{

struct NamedCode
{
    const char* name;
    int32_t code;
};

// The code of the first row named exactly so; otherwise when none is (a null name is "").
template <size_t N>
int32_t CodeOfName(const NamedCode (&table)[N], const char* name, int32_t otherwise = 0)
{
    for (const NamedCode& row : table)
        if (std::strcmp(name ? name : "", row.name) == 0)
            return row.code;
    return otherwise;
}

} // namespace kit
