// The bulk fills of LayerDataArray: one write frame and one pass over the values, straight
// into a block sized once, so a reader's arrays fill at memory speed.
#include "geometry/DoubleTupleFill.h"
#include "geometry/LayerDataArray.h"

#include <cmath>
#include <cstring>
#include <type_traits>

namespace kit
{

namespace
{

// One scalar of a file array: bools as bytes, so that any byte value reads safely.
template <class T> T ScalarFrom(double value)
{
    // Any nonzero value becomes 1 and zero becomes 0; NaN compares unequal to 0.0, so NaN also
    // becomes 1.
    if constexpr (std::is_same_v<T, uint8_t>)
        return value != 0.0 ? 1 : 0;
    else if constexpr (std::is_same_v<T, int32_t>)
    {
        // Converting a double outside the int32 range is undefined, so NaN maps to 0 and
        // out-of-range values clamp first (3e9 gives INT32_MAX); values in range truncate toward
        // zero, so 2.9 gives 2 and -2.9 gives -2.
        if (std::isnan(value))
            return 0;
        if (value <= double(INT32_MIN))
            return INT32_MIN;
        if (value >= double(INT32_MAX))
            return INT32_MAX;
        return int32_t(value);
    }
    else
        return T(value);
}

// Converts n values one by one. The branch order matters: a bool source is tested before a bool
// destination, so bool to bool rewrites every byte as 0 or 1 instead of copying it, and an int32
// destination from float or double goes through the clamping ScalarFrom.
template <class D, class S> void ConvertScalars(void* destination, const void* source, int32_t n)
{
    D* out = static_cast<D*>(destination);
    const S* in = static_cast<const S*>(source);
    for (int32_t i = 0; i < n; ++i)
    {
        if constexpr (std::is_same_v<D, S> && !std::is_same_v<D, uint8_t>)
            out[i] = in[i];
        else if constexpr (std::is_same_v<S, uint8_t>)
            out[i] = D(in[i] != 0 ? 1 : 0);
        else if constexpr (std::is_same_v<D, uint8_t>)
            out[i] = in[i] != 0 ? 1 : 0;
        else if constexpr (std::is_same_v<D, int32_t>)
            out[i] = ScalarFrom<int32_t>(double(in[i]));
        else
            out[i] = D(in[i]);
    }
}

using ScalarConverter = void (*)(void*, const void*, int32_t);

// Picks the ConvertScalars instantiation for the source type with D already fixed by the caller;
// any source other than the four scalar types yields null.
template <class D> ScalarConverter ConverterFrom(PropertyTypeCode sourceType)
{
    switch (sourceType)
    {
    case TypeCode::Bool:
        return &ConvertScalars<D, uint8_t>;
    case TypeCode::Integer:
        return &ConvertScalars<D, int32_t>;
    case TypeCode::Float:
        return &ConvertScalars<D, float>;
    case TypeCode::Double:
        return &ConvertScalars<D, double>;
    default:
        return nullptr;
    }
}

// The pass that turns source values into values of the array's type; null when the pair is
// neither the same type nor two of bool, int32, float and double. Same-type values other than
// bools are copied whole.
ScalarConverter ConverterFor(PropertyTypeCode type, PropertyTypeCode sourceType)
{
    switch (type)
    {
    case TypeCode::Bool:
        return ConverterFrom<uint8_t>(sourceType);
    case TypeCode::Integer:
        return ConverterFrom<int32_t>(sourceType);
    case TypeCode::Float:
        return ConverterFrom<float>(sourceType);
    case TypeCode::Double:
        return ConverterFrom<double>(sourceType);
    default:
        return nullptr;
    }
}

// Elements of the array's type made of doubles, and how many; 0 for other types.
int32_t DoubleWidth(PropertyTypeCode type)
{
    // Double through Double4 give their element's byte size over sizeof(double); the fill
    // functions below use this as the slot width of one element.
    switch (type)
    {
    case TypeCode::Double:
    case TypeCode::Double2:
    case TypeCode::Double3:
    case TypeCode::Double4:
        return DataTypeSize(type) / int32_t(sizeof(double));
    default:
        return 0;
    }
}

} // namespace

// A null or negative input sets NoData; a count of 0 with null values is accepted and leaves the
// array empty.
bool LayerDataArray::AssignValues(const void* values, int32_t count, PropertyTypeCode sourceType)
{
    if (!buffer_ || count < 0 || (count > 0 && !values))
    {
        status_ = LayerArrayStatus::NoData;
        return false;
    }
    // Bools are never copied whole, so each stored byte is normalised to 0 or 1 by the converter.
    const bool copyWhole = sourceType == type_ && type_ != TypeCode::Bool;
    const ScalarConverter convert = copyWhole ? nullptr : ConverterFor(type_, sourceType);
    if (!copyWhole && !convert)
    {
        status_ = LayerArrayStatus::TypeMismatch;
        return false;
    }
    // BeginSizedWrite opens the write frame and sizes the block; when it fails, the frame is
    // already closed and the status is set.
    if (!BeginSizedWrite(size_t(count)))
        return false;
    if (count > 0)
    {
        if (copyWhole)
            std::memcpy(buffer_->Data(), values, size_t(count) * size_t(ElementSize()));
        else
            convert(buffer_->Data(), values, count);
    }
    // Succeeds only when no raw access is open; otherwise the values are written but the frame
    // reports Refused.
    return EndWriteFrame(true);
}

// tupleSize must lie between 1 and the element width. Trailing values that do not make a whole
// tuple are dropped: 7 values with tupleSize 3 give 2 elements.
bool LayerDataArray::AssignDoubleTuples(const double* values, size_t valueCount, int32_t tupleSize)
{
    const int32_t width = DoubleWidth(type_);
    if (!buffer_ || (valueCount > 0 && !values) || tupleSize < 1 || tupleSize > width)
    {
        // A non-double array type is reported as TypeMismatch even when the other arguments are
        // also bad.
        status_ = width == 0 ? LayerArrayStatus::TypeMismatch : LayerArrayStatus::NoData;
        return false;
    }
    const size_t count = valueCount / size_t(tupleSize);
    if (!BeginSizedWrite(count))
        return false;
    if (count > 0)
        SpreadDoubleTuples(reinterpret_cast<double*>(buffer_->Data()), width, values, tupleSize,
                           count);
    return EndWriteFrame(true);
}

// Opens a write frame and returns a block the caller fills, to be closed by EndFill with the same
// tupleSize. A tupleSize of 0 means whole elements of any type (width is forced to 1); a positive
// tupleSize needs a double-based type and a valueCount it divides, for example 6 values in pairs
// give 3 elements.
void* LayerDataArray::BeginFill(int32_t valueCount, int32_t tupleSize)
{
    const int32_t width = tupleSize == 0 ? 1 : DoubleWidth(type_);
    if (width == 0)
    {
        status_ = LayerArrayStatus::TypeMismatch;
        return nullptr;
    }
    if (!buffer_ || valueCount < 1 || tupleSize < 0 || tupleSize > width ||
        (tupleSize > 0 && valueCount % tupleSize != 0))
    {
        status_ = LayerArrayStatus::NoData;
        return nullptr;
    }
    const int32_t count = tupleSize == 0 ? valueCount : valueCount / tupleSize;
    if (!BeginSizedWrite(size_t(count)))
        return nullptr;
    if (tupleSize == 0)
        return buffer_->Data();
    return PackedTuplesOf(reinterpret_cast<double*>(buffer_->Data()), width, tupleSize, size_t(count));
}

// On failed decoding the block is emptied first; ConversionFailed is set after EndWriteFrame so
// that call cannot overwrite it, and the result is false either way.
bool LayerDataArray::EndFill(bool decoded, int32_t tupleSize)
{
    if (!decoded)
        buffer_->ResizeForOverwrite(0);
    else if (tupleSize > 0)
        SpreadDoubleTuplesInPlace(reinterpret_cast<double*>(buffer_->Data()), DoubleWidth(type_),
                                  tupleSize, size_t(buffer_->Count()));
    const bool closed = EndWriteFrame(true);
    if (!decoded)
        status_ = LayerArrayStatus::ConversionFailed;
    return closed && decoded;
}

// Only Double4 arrays qualify; a fourth value without a full group is dropped, so 10 values give 2
// colors.
bool LayerDataArray::AssignColors(const double* values, size_t valueCount)
{
    if (!buffer_ || (valueCount > 0 && !values) || type_ != TypeCode::Double4)
    {
        status_ =
            type_ != TypeCode::Double4 ? LayerArrayStatus::TypeMismatch : LayerArrayStatus::NoData;
        return false;
    }
    const size_t count = valueCount / 4;
    if (!BeginSizedWrite(count))
        return false;
    Color4d* colors = reinterpret_cast<Color4d*>(buffer_->Data());
    for (size_t i = 0; i < count; ++i, values += 4)
        colors[i] = Color4d(values[0], values[1], values[2], values[3]);
    return EndWriteFrame(true);
}

} // namespace kit
