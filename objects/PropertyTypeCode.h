#pragma once

#include <cstdint>

namespace kit
{

// The base value type of every property value, and the services by code that every typed read
// and write goes through. A value buffer of a code holds the value form of that code, built
// with ConstructValueAt or NewValueOfType (never a raw zeroed buffer for codes 16, 18 and 21
// to 23, whose value types have their own construction).
using PropertyTypeCode = int32_t;

namespace TypeCode
{
inline constexpr PropertyTypeCode None = 0;
inline constexpr PropertyTypeCode Byte = 1;         // int8_t
inline constexpr PropertyTypeCode UByte = 2;        // uint8_t
inline constexpr PropertyTypeCode Short = 3;        // int16_t
inline constexpr PropertyTypeCode UShort = 4;       // uint16_t
inline constexpr PropertyTypeCode UInteger = 5;     // uint32_t
inline constexpr PropertyTypeCode LongLong = 6;     // int64_t
inline constexpr PropertyTypeCode ULongLong = 7;    // uint64_t
inline constexpr PropertyTypeCode Half = 8;         // HalfFloat
inline constexpr PropertyTypeCode Bool = 9;         // one byte, 0 or 1
inline constexpr PropertyTypeCode Integer = 10;     // int32_t
inline constexpr PropertyTypeCode Float = 11;       // float
inline constexpr PropertyTypeCode Double = 12;      // double
inline constexpr PropertyTypeCode Double2 = 13;     // double2
inline constexpr PropertyTypeCode Double3 = 14;     // double3
inline constexpr PropertyTypeCode Double4 = 15;     // double4
inline constexpr PropertyTypeCode Matrix = 16;      // AffineMatrix
inline constexpr PropertyTypeCode Enum = 17;        // int32_t index into the item list
inline constexpr PropertyTypeCode StringList = -17; // int32_t, like Enum
inline constexpr PropertyTypeCode String = 18;      // KitString
inline constexpr PropertyTypeCode Time = 19;        // TimeValue
inline constexpr PropertyTypeCode Reference = 20;   // one 64-bit slot, never converted
inline constexpr PropertyTypeCode Blob = 21;        // KitBlob
inline constexpr PropertyTypeCode Distance = 22;    // DistanceValue
inline constexpr PropertyTypeCode DateTime = 23;    // DateTimeValue
} // namespace TypeCode

// Bytes of a value buffer of the code, and the number of scalar components that animation
// works with (0 for values that are not numeric vectors); both 0 outside the table.
int32_t DataTypeSize(PropertyTypeCode code);
int32_t DataTypeComponentCount(PropertyTypeCode code);
// The largest DataTypeSize, for buffers that must hold a value of any code.
inline constexpr int32_t kLargestValueSize = 128;

// Builds the zero value of the code in a buffer of DataTypeSize bytes (8-byte aligned);
// false, touching nothing, for code 0 and codes outside the table.
bool ConstructValueAt(PropertyTypeCode code, void* buffer);
// Destroys a value built by ConstructValueAt; the buffer itself stays.
void DestroyValueAt(PropertyTypeCode code, void* buffer);
// Whether a value of the code holds memory of its own, which DestroyValueAt frees.
bool ValueOwnsMemory(PropertyTypeCode code);

// A KitMalloc buffer holding the zero value; null for code 0, codes outside the table, and
// when memory runs out. FreeValueOfType destroys and frees it (a null buffer is accepted) and
// is false, freeing nothing, for code 0 and codes outside the table.
void* NewValueOfType(PropertyTypeCode code);
bool FreeValueOfType(PropertyTypeCode code, void* buffer);

// Equality of two values of one code: floating values by ==, so a NaN never equals; half
// floats bit for bit; blobs by their bytes. Codes 0, 20 and unknown codes are never equal.
bool ValuesEqual(const void* a, const void* b, PropertyTypeCode code);

} // namespace kit
