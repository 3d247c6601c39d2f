/*
 * Maps each type code to the size and animated component count of its value buffer through a
 * table, and builds, destroys, allocates, frees and compares value buffers by code. StringList has
 * no row of its own and borrows Enum's through InfoOf. Codes whose value types have their own
 * construction (Matrix, String, Blob, Distance, DateTime) are placement-constructed, and all other
 * codes in the table are zero-filled. NewValueOfType pairs KitMalloc with ConstructValueAt, and
 * FreeValueOfType pairs DestroyValueAt with KitFree.
 */
#include "objects/PropertyTypeCode.h"

#include "foundation/AffineMatrix.h"
#include "foundation/DateTimeValue.h"
#include "foundation/DoubleTuples.h"
#include "foundation/HalfFloat.h"
#include "foundation/KitBlob.h"
#include "foundation/KitMemory.h"
#include "foundation/KitString.h"
#include "foundation/TimeValue.h"
#include "objects/DistanceValue.h"

#include <cstring>
#include <new>
#include <type_traits>

namespace kit
{

namespace
{

// One row per code: the bytes of a value buffer and the scalar components animation works with.
struct CodeInfo
{
    int32_t size;
    int32_t components;
};

// Indexed by code; -17 shares the row of 17.
constexpr CodeInfo kCodeInfo[] = {
    {0, 0},    {1, 1}, {1, 1}, {2, 1}, {2, 1}, {4, 1},  {8, 1},  {8, 1},
    {2, 1},    {1, 1}, {4, 1}, {4, 1}, {8, 1}, {16, 2}, {24, 3}, {32, 4},
    {128, 16}, {4, 1}, {8, 0}, {8, 0}, {8, 0}, {24, 0}, {24, 0}, {10, 0},
};

// Codes from 0 through DateTime, plus StringList. Every other negative code and every code above
// DateTime lies outside the table.
constexpr bool InTable(PropertyTypeCode code)
{
    return code == TypeCode::StringList || (code >= 0 && code <= TypeCode::DateTime);
}

// StringList is the only negative code in the table, so it cannot index the array and takes the
// row of Enum, whose value form it shares.
constexpr CodeInfo InfoOf(PropertyTypeCode code)
{
    if (code == TypeCode::StringList)
    {
        return kCodeInfo[TypeCode::Enum];
    }
    return InTable(code) ? kCodeInfo[code] : CodeInfo{0, 0};
}

// Ties the table's sizes to the real value types, so that a type whose size changes stops the
// build instead of overrunning the buffers sized from the table.
static_assert(sizeof(HalfFloat) == 2 && sizeof(double2) == 16 && sizeof(double3) == 24 &&
              sizeof(double4) == 32 && sizeof(AffineMatrix) == 128 && sizeof(KitString) == 8 &&
              sizeof(TimeValue) == 8 && sizeof(KitBlob) == 24 && sizeof(DistanceValue) == 24 &&
              sizeof(DateTimeValue) == 10);
// ConstructValueAt overwrites a constructed matrix with zero bits and zero-fills time values.
// DestroyValueAt skips distances and date-times, which these properties make sound.
static_assert(std::is_trivially_copyable_v<AffineMatrix> &&
              std::is_trivially_copyable_v<TimeValue> &&
              std::is_trivially_destructible_v<DistanceValue> &&
              std::is_trivially_destructible_v<DateTimeValue>);

template <class T> bool SameAs(const void* a, const void* b)
{
    return *static_cast<const T*>(a) == *static_cast<const T*>(b);
}

bool SameBits(const void* a, const void* b, size_t size)
{
    return std::memcmp(a, b, size) == 0;
}

// Compares element by element with ==, so a NaN element makes two matrices unequal and +0 equals
// -0, which a byte compare would not give.
bool SameMatrix(const AffineMatrix& a, const AffineMatrix& b)
{
    for (int i = 0; i < 4; ++i)
    {
        for (int j = 0; j < 4; ++j)
        {
            if (!(a.Element(i, j) == b.Element(i, j)))
            {
                return false;
            }
        }
    }
    return true;
}

// Same rule as SameMatrix for a tuple of N doubles: == on each element, stopping at the first
// mismatch.
template <int N> bool SameDoubles(const void* a, const void* b)
{
    const auto* x = static_cast<const double*>(a);
    const auto* y = static_cast<const double*>(b);
    for (int i = 0; i < N; ++i)
    {
        if (!(x[i] == y[i]))
        {
            return false;
        }
    }
    return true;
}

} // namespace

int32_t DataTypeSize(PropertyTypeCode code)
{
    return InfoOf(code).size;
}

int32_t DataTypeComponentCount(PropertyTypeCode code)
{
    return InfoOf(code).components;
}

bool ConstructValueAt(PropertyTypeCode code, void* buffer)
{
    switch (code)
    {
    // Whatever the default constructor sets is replaced by all-zero bits.
    case TypeCode::Matrix:
        // The zero matrix, not the identity.
        std::memset(static_cast<void*>(::new (buffer) AffineMatrix()), 0, sizeof(AffineMatrix));
        return true;
    case TypeCode::String:
        ::new (buffer) KitString();
        return true;
    case TypeCode::Blob:
        ::new (buffer) KitBlob();
        return true;
    case TypeCode::Distance:
        ::new (buffer) DistanceValue();
        return true;
    case TypeCode::DateTime:
        ::new (buffer) DateTimeValue();
        return true;
    case TypeCode::None:
        return false;
    // None is handled above, so here the table check rejects only unknown codes. StringList passes
    // and is zeroed to Enum's size.
    default:
        if (!InTable(code))
        {
            return false;
        }
        // Plain numbers, tuples, time ticks and reference slots: all bits zero.
        std::memset(buffer, 0, static_cast<size_t>(InfoOf(code).size));
        return true;
    }
}

bool ValueOwnsMemory(PropertyTypeCode code)
{
    return code == TypeCode::String || code == TypeCode::Blob;
}

void DestroyValueAt(PropertyTypeCode code, void* buffer)
{
    // Gated by ValueOwnsMemory, so that the last manager's teardown, which skips values that own
    // nothing, and this destruction can never disagree on a type.
    if (!ValueOwnsMemory(code))
        return;
    if (code == TypeCode::String)
        static_cast<KitString*>(buffer)->~KitString();
    else
        static_cast<KitBlob*>(buffer)->~KitBlob();
}

void* NewValueOfType(PropertyTypeCode code)
{
    const int32_t size = DataTypeSize(code);
    // A size of 0 covers None and every code outside the table, so nothing is allocated for them.
    if (size == 0)
    {
        return nullptr;
    }
    void* buffer = KitMalloc(static_cast<size_t>(size));
    if (buffer != nullptr)
    {
        ConstructValueAt(code, buffer);
    }
    return buffer;
}

bool FreeValueOfType(PropertyTypeCode code, void* buffer)
{
    // A valid code with a null buffer is still true, so callers may free a value that was never
    // made.
    if (code == TypeCode::None || !InTable(code))
    {
        return false;
    }
    if (buffer != nullptr)
    {
        DestroyValueAt(code, buffer);
        KitFree(buffer);
    }
    return true;
}

// Integer-like codes and Half compare raw bytes, so two half NaNs with identical bits are equal.
// Enum and StringList compare as the same 4-byte form. Reference reaches the default and is never
// equal.
bool ValuesEqual(const void* a, const void* b, PropertyTypeCode code)
{
    switch (code)
    {
    case TypeCode::Byte:
    case TypeCode::UByte:
    case TypeCode::Bool:
        return SameBits(a, b, 1);
    case TypeCode::Short:
    case TypeCode::UShort:
    case TypeCode::Half:
        return SameBits(a, b, 2);
    case TypeCode::UInteger:
    case TypeCode::Integer:
    case TypeCode::Enum:
    case TypeCode::StringList:
        return SameBits(a, b, 4);
    case TypeCode::LongLong:
    case TypeCode::ULongLong:
    case TypeCode::Time:
        return SameBits(a, b, 8);
    case TypeCode::Float:
        return SameAs<float>(a, b);
    case TypeCode::Double:
        return SameAs<double>(a, b);
    case TypeCode::Double2:
        return SameDoubles<2>(a, b);
    case TypeCode::Double3:
        return SameDoubles<3>(a, b);
    case TypeCode::Double4:
        return SameDoubles<4>(a, b);
    case TypeCode::Matrix:
        return SameMatrix(*static_cast<const AffineMatrix*>(a),
                          *static_cast<const AffineMatrix*>(b));
    case TypeCode::String:
        // Compares the texts through their C strings, so characters after an embedded NUL are not
        // compared.
        return std::strcmp(*static_cast<const KitString*>(a), *static_cast<const KitString*>(b)) ==
               0;
    case TypeCode::Blob:
        return static_cast<const KitBlob*>(a)->SameBytes(*static_cast<const KitBlob*>(b));
    case TypeCode::Distance:
        return SameAs<DistanceValue>(a, b);
    case TypeCode::DateTime:
        return SameAs<DateTimeValue>(a, b);
    default:
        return false;
    }
}

} // namespace kit
