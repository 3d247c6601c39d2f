// The processors this process may run on: its affinity mask's count (a run pinned with taskset
// gets what it was given, not the machine's count), at least 1.
#pragma once

#include <cstdint>

namespace kit
{
int32_t UsableCores();
} // namespace kit
