/*
 * Implements Variant's type queries, numeric conversions, text round-trip and type names. The held
 * alternative's index is mapped to an engine type code through storageTypes, and typeNames is
 * indexed by that code, so both tables must follow the enum and the std::variant alternative list.
 * The numeric getters try their own alternative first and then fall back, with GetInt at the
 * bottom converting the remaining numeric kinds and giving 0 for anything else.
 */
#include "engine/Variant.h"

#include "engine/StringUtils.h"

#include <climits>
#include <cmath>

namespace Urho3D
{

namespace
{

// One name per type code, including codes Variant cannot hold, such as VoidPtr. GetTypeFromName
// can therefore return a code that FromString turns into an empty variant.
const char* const typeNames[MAX_VAR_TYPES] = {"None",          "Int",
                                              "Bool",          "Float",
                                              "Vector2",       "Vector3",
                                              "Vector4",       "Quaternion",
                                              "Color",         "String",
                                              "Buffer",        "VoidPtr",
                                              "ResourceRef",   "ResourceRefList",
                                              "VariantVector", "VariantMap",
                                              "IntRect",       "IntVector2",
                                              "Ptr",           "Matrix3",
                                              "Matrix3x4",     "Matrix4",
                                              "Double",        "StringVector",
                                              "Rect",          "IntVector3",
                                              "Int64"};

// Types in the order of the alternatives of Variant's storage.
const VariantType storageTypes[] = {VAR_NONE,
                                    VAR_INT,
                                    VAR_BOOL,
                                    VAR_FLOAT,
                                    VAR_VECTOR2,
                                    VAR_VECTOR3,
                                    VAR_VECTOR4,
                                    VAR_QUATERNION,
                                    VAR_COLOR,
                                    VAR_STRING,
                                    VAR_BUFFER,
                                    VAR_RESOURCEREF,
                                    VAR_RESOURCEREFLIST,
                                    VAR_VARIANTVECTOR,
                                    VAR_VARIANTMAP,
                                    VAR_INTVECTOR2,
                                    VAR_DOUBLE,
                                    VAR_STRINGVECTOR,
                                    VAR_INT64};

// Reads up to `count` floats from space-separated text; missing ones stay 0.
void ParseFloats(const String& text, float* out, std::size_t count)
{
    // SplitText drops empty segments, so repeated spaces do not shift values ("1  2" gives 1 and
    // 2). Extra segments are ignored, and entries without a segment keep whatever the caller
    // preset, which FromString uses for quaternion w and colour alpha.
    const StringVector segments = SplitText(text, ' ');
    for (std::size_t i = 0; i < count && i < segments.size(); ++i)
        out[i] = ToFloat(segments[i]);
}

// Out-of-range values saturate and NaN gives 0, where a plain cast would be undefined.
template <class Real> int SaturatedInt(Real value)
{
    // NaN is tested first because it fails every comparison below and would otherwise reach the
    // cast.
    if (std::isnan(value))
        return 0;
    // The comparison is done in Real. INT_MAX as a float rounds up to 2147483648, so >= catches
    // every float that cannot fit; for example, 3e9f gives INT_MAX.
    if (value >= static_cast<Real>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<Real>(INT_MIN))
        return INT_MIN;
    // The cast truncates toward zero, so -2.7f gives -2.
    return static_cast<int>(value);
}

String JoinFloats(const float* values, std::size_t count)
{
    String text;
    for (std::size_t i = 0; i < count; ++i)
    {
        // A separator goes before every value but the first, so there is no trailing space, and a
        // count of zero gives empty text.
        if (i)
            text += ' ';
        text += FloatToText(values[i]);
    }
    return text;
}

} // namespace

VariantType Variant::GetType() const
{
    // index() is the position of the held alternative, and storageTypes maps it to the engine
    // code; the monostate at index 0 gives VAR_NONE.
    return storageTypes[value_.index()];
}

int Variant::GetInt() const
{
    if (const int* v = std::get_if<int>(&value_))
        return *v;
    if (const float* v = std::get_if<float>(&value_))
        return SaturatedInt(*v);
    if (const bool* v = std::get_if<bool>(&value_))
        return *v ? 1 : 0;
    if (const double* v = std::get_if<double>(&value_))
        return SaturatedInt(*v);
    if (const std::int64_t* v = std::get_if<std::int64_t>(&value_))
        return static_cast<int>(*v);
    // Non-numeric values such as strings and vectors give 0; text is not parsed.
    return 0;
}

bool Variant::GetBool() const
{
    if (const bool* v = std::get_if<bool>(&value_))
        return *v;
    // Every other kind goes through GetInt, so 0.5f truncates to 0 and reads false.
    return GetInt() != 0;
}

float Variant::GetFloat() const
{
    if (const float* v = std::get_if<float>(&value_))
        return *v;
    if (const double* v = std::get_if<double>(&value_))
        return static_cast<float>(*v);
    // The remaining kinds go through GetInt, so a bool gives 1.0 or 0.0 and an int64 becomes an
    // int first.
    return static_cast<float>(GetInt());
}

double Variant::GetDouble() const
{
    if (const double* v = std::get_if<double>(&value_))
        return *v;
    // A float widens to double exactly.
    if (const float* v = std::get_if<float>(&value_))
        return *v;
    return GetInt();
}

std::int64_t Variant::GetInt64() const
{
    if (const std::int64_t* v = std::get_if<std::int64_t>(&value_))
        return *v;
    // Only a held int64 keeps its full range; every other kind comes through GetInt's int result.
    return GetInt();
}

const VariantVector& Variant::GetVariantVector() const
{
    static const VariantVector empty;
    const auto* held = std::get_if<Boxed<VariantVector>>(&value_);
    // Boxed holds exactly one element, so front() is the value. Any other type gets a
    // function-local static empty vector, which lives until the program exits.
    return held ? held->value.front() : empty;
}

const VariantMap& Variant::GetVariantMap() const
{
    static const VariantMap empty;
    const auto* held = std::get_if<Boxed<VariantMap>>(&value_);
    return held ? held->value.front() : empty;
}

String Variant::ToString() const
{
    switch (GetType())
    {
    case VAR_INT:
        return IntToText(GetInt());
    case VAR_BOOL:
        return BoolToText(GetBool());
    case VAR_FLOAT:
        return FloatToText(GetFloat());
    case VAR_DOUBLE:
        return DoubleToText(GetDouble());
    case VAR_INT64:
    {
        // 24 bytes are enough for the longest int64 text: 20 characters for INT64_MIN plus the
        // terminator.
        char text[24];
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(GetInt64()));
        return text;
    }
    case VAR_VECTOR2:
    {
        const Vector2& v = GetVector2();
        const float values[] = {v.x_, v.y_};
        return JoinFloats(values, 2);
    }
    case VAR_VECTOR3:
    {
        const Vector3& v = GetVector3();
        const float values[] = {v.x_, v.y_, v.z_};
        return JoinFloats(values, 3);
    }
    case VAR_VECTOR4:
    {
        const Vector4& v = GetVector4();
        const float values[] = {v.x_, v.y_, v.z_, v.w_};
        return JoinFloats(values, 4);
    }
    case VAR_QUATERNION:
    {
        const Quaternion& q = GetQuaternion();
        // W is written first, matching FromString, which reads w x y z.
        const float values[] = {q.w_, q.x_, q.y_, q.z_};
        return JoinFloats(values, 4);
    }
    case VAR_COLOR:
    {
        const Color& c = GetColor();
        const float values[] = {c.r_, c.g_, c.b_, c.a_};
        return JoinFloats(values, 4);
    }
    case VAR_INTVECTOR2:
        return IntToText(GetIntVector2().x_) + " " + IntToText(GetIntVector2().y_);
    case VAR_STRING:
        return GetString();
    // Buffers, resource refs, variant vectors and maps, and string vectors have no text form here
    // and give empty text.
    default:
        return String();
    }
}

void Variant::FromString(VariantType type, const String& text)
{
    // Each case assigns a whole new value, so the old type is always replaced; unparsable text
    // gives the C library's 0.
    switch (type)
    {
    case VAR_INT:
        *this = ToInt(text);
        break;
    case VAR_BOOL:
        *this = ToBool(text);
        break;
    case VAR_FLOAT:
        *this = ToFloat(text);
        break;
    case VAR_DOUBLE:
        *this = ToDouble(text);
        break;
    case VAR_INT64:
        *this = static_cast<long long>(std::strtoll(text.c_str(), nullptr, 10));
        break;
    case VAR_VECTOR2:
    {
        float v[2] = {};
        ParseFloats(text, v, 2);
        *this = Vector2(v[0], v[1]);
        break;
    }
    case VAR_VECTOR3:
    {
        float v[3] = {};
        ParseFloats(text, v, 3);
        *this = Vector3(v[0], v[1], v[2]);
        break;
    }
    case VAR_VECTOR4:
    {
        float v[4] = {};
        ParseFloats(text, v, 4);
        *this = Vector4(v[0], v[1], v[2], v[3]);
        break;
    }
    case VAR_QUATERNION:
    {
        // Missing numbers keep the identity rotation, so empty text gives w = 1 and x = y = z = 0.
        float v[4] = {1.0f, 0.0f, 0.0f, 0.0f};
        ParseFloats(text, v, 4);
        *this = Quaternion(v[0], v[1], v[2], v[3]);
        break;
    }
    case VAR_COLOR:
    {
        // Three numbers mean an opaque colour.
        float v[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        ParseFloats(text, v, 4);
        *this = Color(v[0], v[1], v[2], v[3]);
        break;
    }
    case VAR_INTVECTOR2:
    {
        const StringVector segments = SplitText(text, ' ');
        *this = IntVector2(segments.size() > 0 ? ToInt(segments[0]) : 0,
                           segments.size() > 1 ? ToInt(segments[1]) : 0);
        break;
    }
    case VAR_STRING:
        *this = text;
        break;
    default:
        *this = Variant();
        break;
    }
}

bool Variant::operator==(const Variant& rhs) const
{
    // std::variant equality requires the same alternative, so Int 1 and Float 1.0 are not equal.
    return value_ == rhs.value_;
}

String Variant::GetTypeName(VariantType type)
{
    // Codes at or past MAX_VAR_TYPES give empty text instead of reading past the table.
    return type < MAX_VAR_TYPES ? typeNames[type] : "";
}

VariantType Variant::GetTypeFromName(const String& name)
{
    // The first case-insensitive match wins, and an unknown name gives VAR_NONE, the same result
    // as "None".
    for (unsigned i = 0; i < MAX_VAR_TYPES; ++i)
    {
        if (EqualsNoCase(name, typeNames[i]))
            return static_cast<VariantType>(i);
    }
    return VAR_NONE;
}

} // namespace Urho3D
