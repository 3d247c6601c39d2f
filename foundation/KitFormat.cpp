/*
 * Formats under the C locale by switching only the calling thread to one C locale object, made
 * once, around vsnprintf and then switching back.
 */
#include "foundation/KitFormat.h"

#include <clocale>
#include <cstdio>
#include <locale.h>

namespace kit
{

namespace
{
locale_t CLocale()
{
    // Created on first use and kept for the process; if newlocale fails it is null and formatting
    // runs under the thread's current locale.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return locale;
}
} // namespace

int KitFormatTextV(char* buffer, size_t capacity, const char* format, va_list arguments)
{
    // uselocale switches only this thread, so other threads keep their own locale.
    locale_t c = CLocale();
    locale_t previous = c ? uselocale(c) : locale_t(0);
    int length = std::vsnprintf(buffer, capacity, format, arguments);
    if (c)
        uselocale(previous);
    return length;
}

int KitFormatText(char* buffer, size_t capacity, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    int length = KitFormatTextV(buffer, capacity, format, arguments);
    va_end(arguments);
    return length;
}

} // namespace kit
