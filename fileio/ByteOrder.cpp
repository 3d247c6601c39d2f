/*
 * Reverses the bytes of every element of an array in place, for elements of 2, 4 or 8 bytes.
 */
#include "fileio/ByteOrder.h"

namespace kit::ByteOrder
{

namespace
{
template <class T, T (*Swap)(T)> void SwapAll(void* elements, uint64_t count)
{
    uint8_t* bytes = static_cast<uint8_t*>(elements);
    for (uint64_t i = 0; i < count; ++i, bytes += sizeof(T))
    {
        T value;
        // Copying through memcpy means the elements need no alignment. For example, the 16-bit
        // value 0x1234 comes back as 0x3412.
        std::memcpy(&value, bytes, sizeof value);
        value = Swap(value);
        std::memcpy(bytes, &value, sizeof value);
    }
}

uint16_t Swap16(uint16_t value) { return __builtin_bswap16(value); }
uint32_t Swap32(uint32_t value) { return __builtin_bswap32(value); }
uint64_t Swap64(uint64_t value) { return __builtin_bswap64(value); }
} // namespace

void SwapElements(void* elements, uint64_t count, unsigned elementSize)
{
    switch (elementSize)
    {
    case 2:
        SwapAll<uint16_t, Swap16>(elements, count);
        break;
    case 4:
        SwapAll<uint32_t, Swap32>(elements, count);
        break;
    case 8:
        SwapAll<uint64_t, Swap64>(elements, count);
        break;
    // Any other element size leaves the array unchanged.
    default:
        break;
    }
}

} // namespace kit::ByteOrder
