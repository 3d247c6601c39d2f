// The stride of the page-warming threads: one byte read every kPageTouchStep bytes reads every
// page, as it is smaller than any page size Linux uses.
#pragma once

#include <cstddef>

namespace kit
{

constexpr size_t kPageTouchStep = 4096;

} // namespace kit
