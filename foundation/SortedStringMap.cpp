/*
 * Compares bytes as unsigned values, folding A–Z to a–z unless case-sensitive, and stops at the
 * first difference or at a terminator both strings share.
 */
#include "foundation/SortedStringMap.h"

namespace kit
{

int SortedKeyCompare(const char* a, const char* b, bool caseSensitive)
{
    const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
    for (;; ++x, ++y)
    {
        unsigned char cx = *x, cy = *y;
        if (!caseSensitive)
        {
            cx = cx >= 'A' && cx <= 'Z' ? cx + ('a' - 'A') : cx;
            cy = cy >= 'A' && cy <= 'Z' ? cy + ('a' - 'A') : cy;
        }
        if (cx != cy)
            return cx < cy ? -1 : 1;
        // For example, "ab" against "abc" differs at 0 versus 'c' and gives -1.
        if (!cx)
            return 0;
    }
}

} // namespace kit
