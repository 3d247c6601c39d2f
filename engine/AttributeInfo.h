#pragma once
// Description of one serialisable attribute of an object type: its name as files store it,
// value type, default, enum names (for int attributes shown as names) and access mode,
// with a getter and setter that work on the object. Context keeps the list per type, in
// registration order, which is the order files use.

#include "engine/Variant.h"

#include <functional>
#include <type_traits>
#include <utility>

namespace Urho3D
{

class Serializable;

enum AttributeMode : unsigned
{
    AM_FILE = 0x1,
    AM_NET = 0x2,
    AM_DEFAULT = 0x3,
};

using AttributeGetter = std::function<Variant(const Serializable&)>;
using AttributeSetter = std::function<void(Serializable&, const Variant&)>;

struct AttributeInfo
{
    VariantType type_ = VAR_NONE;
    String name_;
    Variant defaultValue_;
    StringVector enumNames_;
    unsigned mode_ = AM_DEFAULT;
    AttributeGetter getter_;
    AttributeSetter setter_;
};

// The variant's value as the C++ type a setter takes.
template <class T> T VariantValue(const Variant& value)
{
    if constexpr (std::is_same_v<T, bool>)
        return value.GetBool();
    else if constexpr (std::is_same_v<T, int>)
        return value.GetInt();
    else if constexpr (std::is_same_v<T, unsigned>)
        return value.GetUInt();
    else if constexpr (std::is_same_v<T, float>)
        return value.GetFloat();
    else if constexpr (std::is_same_v<T, String>)
        return value.GetString();
    else if constexpr (std::is_same_v<T, Vector2>)
        return value.GetVector2();
    else if constexpr (std::is_same_v<T, Vector3>)
        return value.GetVector3();
    else if constexpr (std::is_same_v<T, Vector4>)
        return value.GetVector4();
    else if constexpr (std::is_same_v<T, IntVector2>)
        return value.GetIntVector2();
    else if constexpr (std::is_same_v<T, Quaternion>)
        return value.GetQuaternion();
    else if constexpr (std::is_same_v<T, Color>)
        return value.GetColor();
    else if constexpr (std::is_same_v<T, ResourceRef>)
        return value.GetResourceRef();
    else if constexpr (std::is_same_v<T, ResourceRefList>)
        return value.GetResourceRefList();
    else if constexpr (std::is_same_v<T, StringVector>)
        return value.GetStringVector();
    else if constexpr (std::is_same_v<T, VariantMap>)
        return value.GetVariantMap();
    else
        static_assert(sizeof(T) == 0, "no variant conversion for this type");
}

// An attribute read and written through a class's getter and setter member functions.
template <class T, class G, class S>
AttributeInfo AccessorAttribute(VariantType type, const char* name, G (T::*getter)() const,
                                void (T::*setter)(S), const Variant& defaultValue,
                                unsigned mode = AM_DEFAULT)
{
    using Value = std::remove_cvref_t<S>;
    AttributeInfo info;
    info.type_ = type;
    info.name_ = name;
    info.defaultValue_ = defaultValue;
    info.mode_ = mode;
    info.getter_ = [getter](const Serializable& object)
    { return Variant((static_cast<const T&>(object).*getter)()); };
    info.setter_ = [setter](Serializable& object, const Variant& value)
    { (static_cast<T&>(object).*setter)(VariantValue<Value>(value)); };
    return info;
}

// An attribute stored directly in a data member.
template <class T, class V>
AttributeInfo MemberAttribute(VariantType type, const char* name, V T::*member,
                              const Variant& defaultValue, unsigned mode = AM_DEFAULT)
{
    AttributeInfo info;
    info.type_ = type;
    info.name_ = name;
    info.defaultValue_ = defaultValue;
    info.mode_ = mode;
    info.getter_ = [member](const Serializable& object)
    { return Variant(static_cast<const T&>(object).*member); };
    info.setter_ = [member](Serializable& object, const Variant& value)
    { static_cast<T&>(object).*member = VariantValue<V>(value); };
    return info;
}

// An int attribute whose values are written as the names of an enum, index = value.
template <class T, class E>
AttributeInfo EnumAttribute(const char* name, E (T::*getter)() const, void (T::*setter)(E),
                            const StringVector& enumNames, E defaultValue,
                            unsigned mode = AM_DEFAULT)
{
    AttributeInfo info;
    info.type_ = VAR_INT;
    info.name_ = name;
    info.defaultValue_ = static_cast<int>(defaultValue);
    info.enumNames_ = enumNames;
    info.mode_ = mode;
    info.getter_ = [getter](const Serializable& object)
    { return Variant(static_cast<int>((static_cast<const T&>(object).*getter)())); };
    info.setter_ = [setter](Serializable& object, const Variant& value)
    { (static_cast<T&>(object).*setter)(static_cast<E>(value.GetInt())); };
    return info;
}

} // namespace Urho3D
