#pragma once
// A value of one of the engine's attribute types. The type codes are the engine's (they
// appear in binary files and, by name, in XML). Two variants are equal only when their
// types match and their values are exactly equal; an attribute equal to its default is
// left out of a component's XML.

#include "engine/BoundingBox.h"
#include "engine/Color.h"
#include "engine/Containers.h"
#include "engine/Quaternion.h"
#include "engine/ResourceRef.h"
#include "engine/StringHash.h"
#include "engine/Vector3.h"

#include <cstdint>
#include <map>
#include <variant>

namespace Urho3D
{

enum VariantType : unsigned char
{
    VAR_NONE = 0,
    VAR_INT = 1,
    VAR_BOOL = 2,
    VAR_FLOAT = 3,
    VAR_VECTOR2 = 4,
    VAR_VECTOR3 = 5,
    VAR_VECTOR4 = 6,
    VAR_QUATERNION = 7,
    VAR_COLOR = 8,
    VAR_STRING = 9,
    VAR_BUFFER = 10,
    VAR_VOIDPTR = 11,
    VAR_RESOURCEREF = 12,
    VAR_RESOURCEREFLIST = 13,
    VAR_VARIANTVECTOR = 14,
    VAR_VARIANTMAP = 15,
    VAR_INTRECT = 16,
    VAR_INTVECTOR2 = 17,
    VAR_PTR = 18,
    VAR_MATRIX3 = 19,
    VAR_MATRIX3X4 = 20,
    VAR_MATRIX4 = 21,
    VAR_DOUBLE = 22,
    VAR_STRINGVECTOR = 23,
    VAR_RECT = 24,
    VAR_INTVECTOR3 = 25,
    VAR_INT64 = 26,
    MAX_VAR_TYPES
};

class Variant;
using VariantVector = std::vector<Variant>;
// Keyed by hash; iterated in hash order.
using VariantMap = std::map<StringHash, Variant>;
using Buffer = PODVector<unsigned char>;

class Variant
{
public:
    Variant() = default;
    Variant(int value) : value_(value) {}
    Variant(unsigned value) : value_(static_cast<int>(value)) {}
    Variant(bool value) : value_(value) {}
    Variant(float value) : value_(value) {}
    Variant(double value) : value_(value) {}
    Variant(long long value) : value_(static_cast<std::int64_t>(value)) {}
    Variant(const Vector2& value) : value_(value) {}
    Variant(const Vector3& value) : value_(value) {}
    Variant(const Vector4& value) : value_(value) {}
    Variant(const Quaternion& value) : value_(value) {}
    Variant(const Color& value) : value_(value) {}
    Variant(const String& value) : value_(value) {}
    Variant(const char* value) : value_(String(value)) {}
    Variant(const Buffer& value) : value_(value) {}
    Variant(const ResourceRef& value) : value_(value) {}
    Variant(const ResourceRefList& value) : value_(value) {}
    Variant(const VariantVector& value) : value_(Boxed<VariantVector>{value}) {}
    Variant(const VariantMap& value) : value_(Boxed<VariantMap>{value}) {}
    Variant(const IntVector2& value) : value_(value) {}
    Variant(const StringVector& value) : value_(value) {}

    VariantType GetType() const;
    String GetTypeName() const { return GetTypeName(GetType()); }
    bool IsEmpty() const { return GetType() == VAR_NONE; }

    // The value as T when the variant holds a T, else T's zero value (numbers convert
    // among int, bool, float and double as the engine's getters do; a float or double
    // outside the int range saturates, NaN gives 0).
    int GetInt() const;
    unsigned GetUInt() const { return static_cast<unsigned>(GetInt()); }
    bool GetBool() const;
    float GetFloat() const;
    double GetDouble() const;
    std::int64_t GetInt64() const;
    const Vector2& GetVector2() const { return Get<Vector2>(); }
    const Vector3& GetVector3() const { return Get<Vector3>(); }
    const Vector4& GetVector4() const { return Get<Vector4>(); }
    const Quaternion& GetQuaternion() const { return Get<Quaternion>(); }
    const Color& GetColor() const { return Get<Color>(); }
    const String& GetString() const { return Get<String>(); }
    const Buffer& GetBuffer() const { return Get<Buffer>(); }
    const ResourceRef& GetResourceRef() const { return Get<ResourceRef>(); }
    const ResourceRefList& GetResourceRefList() const { return Get<ResourceRefList>(); }
    const VariantVector& GetVariantVector() const;
    const VariantMap& GetVariantMap() const;
    const IntVector2& GetIntVector2() const { return Get<IntVector2>(); }
    const StringVector& GetStringVector() const { return Get<StringVector>(); }

    // Text of the value as the engine writes it in XML "value" attributes (floats as %g,
    // vectors space-separated, quaternions w x y z). Empty for types without a text form.
    String ToString() const;
    // Sets the value of the given type from its text form; unsupported types give none.
    void FromString(VariantType type, const String& text);

    bool operator==(const Variant& rhs) const;
    bool operator!=(const Variant& rhs) const { return !(*this == rhs); }

    static String GetTypeName(VariantType type);
    // The type named (case-insensitively), or VAR_NONE.
    static VariantType GetTypeFromName(const String& name);

private:
    // Nested containers of variants must be boxed to keep the variant type complete.
    template <class T> struct Boxed
    {
        std::vector<T> value; // holds exactly one element
        Boxed() = default;
        explicit Boxed(const T& v) : value{v} {}
        bool operator==(const Boxed& rhs) const { return value == rhs.value; }
    };

    template <class T> const T& Get() const
    {
        static const T empty{};
        const T* held = std::get_if<T>(&value_);
        return held ? *held : empty;
    }

    std::variant<std::monostate, int, bool, float, Vector2, Vector3, Vector4, Quaternion, Color,
                 String, Buffer, ResourceRef, ResourceRefList, Boxed<VariantVector>,
                 Boxed<VariantMap>, IntVector2, double, StringVector, std::int64_t>
        value_;
};

} // namespace Urho3D
