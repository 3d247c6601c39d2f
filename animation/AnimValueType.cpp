/*
 * Defines the built-in value types and what each one's family means. The family fixes how a value
 * is laid out: Number, Vector, Vector4 and Matrix values are arrays of 1, 3, 4 or 16 doubles, Time
 * holds a TimeValue, and None holds nothing. From that layout follow the value's size, zero
 * default, text reading and writing, tolerance comparison, and the child nodes created per
 * component. A type built with the name constructor has family None, so most value operations
 * refuse it; it can register itself with the registry. Several static helpers classify types by
 * exact name.
 */
#include "animation/AnimValueType.h"

#include "animation/AnimCurveChannelNode.h"
#include "animation/AnimValueTypeRegistry.h"
#include "foundation/KitFormat.h"
#include "foundation/TimeValue.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace kit
{

namespace
{

using Family = AnimValueType::Family;

// Component names for the vector types; ComponentName hands them out by index.
constexpr const char* kColourNames[] = {"r", "g", "b"};
constexpr const char* kColourAlphaNames[] = {"r", "g", "b", "a"};
constexpr const char* kUVNames[] = {"U", "V"};
constexpr const char* kHsbNames[] = {"H", "S", "B"};
constexpr const char* kXyzNames[] = {"x", "y", "z"};
constexpr const char* kXyzwNames[] = {"x", "y", "z", "w"};

constexpr AnimValueType Number(const char* name)
{
    return AnimValueType(name, Family::Number, nullptr, 0);
}
// N is taken from the array, so the stored name count always matches the names given.
template <int N> constexpr AnimValueType Vector(const char* name, const char* const (&names)[N])
{
    return AnimValueType(name, Family::Vector, names, N);
}
template <int N> constexpr AnimValueType Vector4(const char* name, const char* const (&names)[N])
{
    return AnimValueType(name, Family::Vector4, names, N);
}
constexpr AnimValueType Matrix(const char* name)
{
    return AnimValueType(name, Family::Matrix, nullptr, 0);
}

// Entries are reached by position through AnimValueTypeTable and BaseType, so their order must
// agree with the index constants such as kNumber and kTime.
constexpr AnimValueType kBuiltIns[AnimValueType::kBuiltInCount] = {
    Matrix("Matrix"),
    Number("Real"),
    Number("Integer"),
    Number("Action"),
    Number("Intensity"),
    Number("Cone angle"),
    Number("Fog"),
    Number("Shape"),
    Number("FieldOfView"),
    Number("FieldOfViewX"),
    Number("FieldOfViewY"),
    Number("OpticalCenterX"),
    Number("OpticalCenterY"),
    Number("Roll"),
    Number("Camera Index"),
    Number("TimeWarp"),
    Number("Visibility"),
    Number("Bool"),
    Number("Float"),
    Number("Enum"),
    Vector("Color", kColourNames),
    Vector4("ColorAndAlpha", kColourAlphaNames),
    Vector("Translation UV", kUVNames),
    Vector("Scaling UV", kUVNames),
    Vector("HSB", kHsbNames),
    Vector("Translation", kXyzNames),
    Vector("Rotation", kXyzNames),
    Vector("Scaling", kXyzNames),
    Vector("Lcl Translation", kXyzNames),
    Vector("Lcl Rotation", kXyzNames),
    Vector("Lcl Scaling", kXyzNames),
    Matrix("Matrix Translation"),
    Matrix("Matrix Scaling"),
    Matrix("Matrix Rotation"),
    Matrix("Matrix Transformation"),
    Number("Number"),
    Vector("Orientation", kXyzNames),
    Vector("Look at", kXyzNames),
    Vector("Vector", kXyzNames),
    Vector4("Quaternion", kXyzwNames),
    Vector4("Lcl Quaternion", kXyzwNames),
    Number("Occlusion"),
    Vector4("Vector4", kXyzwNames),
    Number("Weight"),
    Number("IK Reach Translation"),
    AnimValueType("Time", Family::Time, nullptr, 0),
    Number("IK Reach Rotation"),
};

// The number of doubles in one value. Time and None give 0, so ComponentCount is 0 for them.
int DoublesOf(Family family)
{
    switch (family)
    {
    case Family::Number:
        return 1;
    case Family::Vector:
        return 3;
    case Family::Vector4:
        return 4;
    case Family::Matrix:
        return 16;
    default:
        return 0;
    }
}

// A decimal number read by the C rules; end receives where reading stopped.
double ReadNumber(const char* text, char** end)
{
    // The C locale is created once, on first use, and kept. If creating it fails, strtod runs
    // under the current locale, whose decimal separator may differ.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return cLocale ? strtod_l(text, end, cLocale) : std::strtod(text, end);
}

// "{a,b,...}" with exactly count numbers.
bool ReadBraced(const char* text, double* values, int count)
{
    // No leading whitespace is allowed before the brace.
    if (*text != '{')
        return false;
    const char* at = text;
    for (int i = 0; i < count; ++i)
    {
        char* end = nullptr;
        // Each number starts just after the brace or comma at at. Example: "{1,2,3}" with count 3
        // reads 1, 2 and 3, ending on '}', and succeeds. "{1,2}" fails at the '}' where a comma
        // was due. Text after the closing brace is ignored, and values read before a failure stay
        // written.
        const double value = ReadNumber(at + 1, &end);
        if (end == at + 1)
            return false;
        values[i] = value;
        at = end;
        if (i < count - 1 && *at != ',')
            return false;
    }
    return *at == '}';
}

// A null type never matches.
bool SameName(const AnimValueType* type, const char* name)
{
    return type && std::strcmp(type->Name(), name) == 0;
}

} // namespace

// Positions outside the table give null.
const AnimValueType* AnimValueTypeTable(int position)
{
    if (position < 0 || position >= AnimValueType::kBuiltInCount)
        return nullptr;
    return &kBuiltIns[position];
}

AnimValueType::AnimValueType(const char* name, bool registerIt)
    : name_(name), family_(Family::None), componentNames_(nullptr), componentNameCount_(0)
{
    if (registerIt)
        RegisterSelf();
}

int AnimValueType::ComponentCount() const
{
    return DoublesOf(family_);
}

// Time uses the size of a TimeValue; every other family uses 8-byte doubles, so None is 0.
int AnimValueType::ValueSize() const
{
    if (family_ == Family::Time)
        return int(sizeof(TimeValue));
    return DoublesOf(family_) * int(sizeof(double));
}

// Maps each family to its generic built-in entry. A None type returns itself.
const AnimValueType* AnimValueType::BaseType() const
{
    switch (family_)
    {
    case Family::Number:
        return &kBuiltIns[kNumber];
    case Family::Vector:
        return &kBuiltIns[kVector];
    case Family::Vector4:
        return &kBuiltIns[kVector4];
    case Family::Matrix:
        return &kBuiltIns[kMatrix];
    case Family::Time:
        return &kBuiltIns[kTime];
    default:
        return this;
    }
}

// The zero default covers ValueSize bytes, so the buffer must hold at least that many.
bool AnimValueType::SetDefault(void* value) const
{
    if (family_ == Family::None || !value)
        return false;
    std::memset(value, 0, size_t(ValueSize()));
    return true;
}

bool AnimValueType::FromText(const char* text, void* value) const
{
    if (!text || !value)
        return false;
    switch (family_)
    {
    case Family::Number:
        *static_cast<double*>(value) = ReadNumber(text, nullptr);
        return true;
    case Family::Time:
        // The parse result is not checked, so Time also always returns true.
        static_cast<TimeValue*>(value)->ParseText(text, TimeModeCurrent, TimeProtocolDefault);
        return true;
    case Family::None:
        return false;
    default:
        return ReadBraced(text, static_cast<double*>(value), DoublesOf(family_));
    }
}

bool AnimValueType::ToText(char* buffer, size_t length, const void* value) const
{
    if (family_ == Family::None || !buffer || !value)
        return false;
    // A zero-length buffer counts as success with nothing written.
    if (length == 0)
        return true;
    const double* v = static_cast<const double*>(value);
    switch (family_)
    {
    case Family::Number:
        // Every family writes two decimals, so the text may not read back to the same value.
        KitFormatText(buffer, length, "%.2f", v[0]);
        break;
    case Family::Vector:
        KitFormatText(buffer, length, "{%.2f,%.2f,%.2f}", v[0], v[1], v[2]);
        break;
    case Family::Vector4:
        KitFormatText(buffer, length, "{%.2f,%.2f,%.2f,%.2f}", v[0], v[1], v[2], v[3]);
        break;
    case Family::Matrix:
        KitFormatText(buffer, length,
                      "{%.2f,%.2f,%.2f,%.2f,%.2f,%.2f,%.2f,%.2f,%.2f,%.2f,%.2f,%.2f,%.2f,%.2f,"
                      "%.2f,%.2f}",
                      v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11],
                      v[12], v[13], v[14], v[15]);
        break;
    case Family::Time:
    {
        // WriteText takes a 16-bit size, so larger buffers are capped at 65535.
        const uint16_t size = length > UINT16_MAX ? UINT16_MAX : uint16_t(length);
        static_cast<const TimeValue*>(value)->WriteText(buffer, size, 5, TimeModeCurrent,
                                                        TimeProtocolDefault);
        break;
    }
    default:
        return false;
    }
    return true;
}

// Time always gives "?". Families without names (Number, Matrix and None) give null, and an index
// out of range gives "?".
const char* AnimValueType::ComponentName(int index) const
{
    if (family_ == Family::Time)
        return "?";
    if (!componentNames_)
        return nullptr;
    return index >= 0 && index < componentNameCount_ ? componentNames_[index] : "?";
}

// Matched by exact name. Any name not listed, including non-transform types, falls through to the
// translation layer.
int32_t AnimValueType::DefaultLayerType() const
{
    for (const char* rotation : {"Rotation", "Lcl Rotation", "Matrix Rotation"})
        if (std::strcmp(name_, rotation) == 0)
            return AnimCurveChannelNode::kEulerRotationLayer;
    for (const char* scaling : {"Scaling", "Lcl Scaling", "Matrix Scaling", "Scaling UV"})
        if (std::strcmp(name_, scaling) == 0)
            return AnimCurveChannelNode::kScalingLayer;
    return AnimCurveChannelNode::kTranslationLayer;
}

const AnimValueType* AnimValueType::RegisterSelf() const
{
    return AnimValueTypeRegistry::Register(this);
}

// Creates a node for this type and, when the type has more than one component, one child per
// component. The children are named X, Y and Z, then " " for the fourth onward, so a Matrix gets
// thirteen children named " ". If any child fails, both it and the parent are deleted and null is
// returned.
AnimCurveChannelNode* AnimValueType::CreateChannelNode(const char* name) const
{
    AnimCurveChannelNode* node =
        AnimCurveChannelNode::CreateByName(name, this, DefaultLayerType(), 0);
    if (!node)
        return nullptr;
    const int components = ComponentCount();
    if (components <= 1)
        return node;
    static constexpr const char* kAxes[] = {"X", "Y", "Z"};
    for (int i = 0; i < components; ++i)
    {
        AnimCurveChannelNode* child =
            AnimCurveChannelNode::CreateByName(i < 3 ? kAxes[i] : " ", nullptr, 0, 0);
        if (!child || node->AppendChild(child) < 0)
        {
            AnimCurveChannelNode::Delete(child);
            AnimCurveChannelNode::Delete(node);
            return nullptr;
        }
    }
    return node;
}

// Matched by exact name; a null type is not discrete.
bool AnimValueType::IsDiscrete(const AnimValueType* type)
{
    for (const char* name : {"Bool", "Action", "Integer", "Enum", "Camera Index", "Visibility"})
        if (SameName(type, name))
            return true;
    return false;
}

// "Time" maps to the Time built-in; every other type, including null, maps to Number.
const AnimValueType* AnimValueType::CurveValueType(const AnimValueType* type)
{
    return SameName(type, "Time") ? &kBuiltIns[kTime] : &kBuiltIns[kNumber];
}

// Compares componentwise with an absolute tolerance. A NaN component fails because the test is
// written as a negated <=. Types with no components are compared byte for byte over ValueSize
// bytes, so two None values compare zero bytes and are equal.
bool AnimValueType::ValuesEqual(const AnimValueType* type, const void* a, const void* b,
                                double tolerance)
{
    if (!type || !a || !b)
        return false;
    const int components = type->ComponentCount();
    if (components == 0)
        return std::memcmp(a, b, size_t(type->ValueSize())) == 0;
    const double* x = static_cast<const double*>(a);
    const double* y = static_cast<const double*>(b);
    for (int i = 0; i < components; ++i)
        if (!(std::fabs(x[i] - y[i]) <= tolerance))
            return false;
    return true;
}

} // namespace kit
