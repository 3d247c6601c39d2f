// printf-style formatting that always uses the C locale, whatever the process locale is, so
// numbers in the kit's texts never depend on the user's settings. A format never comes from
// outside text: outside texts go in as "%s" arguments.
#pragma once

#include <cstdarg>
#include <cstddef>

#define KIT_PRINTF_FORMAT(formatIndex, firstArgument)                                              \
    __attribute__((format(printf, formatIndex, firstArgument)))

namespace kit
{

// vsnprintf under the C locale: at most capacity - 1 characters and a terminator are written
// (when capacity > 0); returns the length the full text would have, or -1 on a format error.
int KitFormatText(char* buffer, size_t capacity, const char* format, ...) KIT_PRINTF_FORMAT(3, 4);
int KitFormatTextV(char* buffer, size_t capacity, const char* format, va_list arguments)
    KIT_PRINTF_FORMAT(3, 0);

} // namespace kit
