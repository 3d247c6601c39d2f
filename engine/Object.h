/*
 * Gives each class a runtime type identity without C++ RTTI. The macro adds one lazily built
 * static TypeInfo per class, linked to its base class's info. It also adds virtual getters that
 * return the dynamic class's info, so calls through an Object pointer see the most derived
 * declared type. Type tests compare StringHash values along the chain.
 */
#pragma once
// Base of engine objects that know their type and their Context. Each class declares its
// type with URHO3D_OBJECT(Class, Base): a name, its StringHash and the chain of base types
// that IsInstanceOf walks. The context is not owned; it must outlive its objects.

#include "engine/Containers.h"
#include "engine/Ptr.h"
#include "engine/RefCounted.h"
#include "engine/StringHash.h"

namespace Urho3D
{

class Context;

// One TypeInfo per class, never changed after construction; the base pointer refers to another
// function-local static that lives for the whole program.
class TypeInfo
{
public:
    // The hash is computed from the same text that is stored as the name, so GetType and
    // GetTypeName always agree.
    TypeInfo(const char* typeName, const TypeInfo* baseTypeInfo);

    StringHash GetType() const { return type_; }
    const String& GetTypeName() const { return typeName_; }
    const TypeInfo* GetBaseTypeInfo() const { return baseTypeInfo_; }
    bool IsTypeOf(StringHash type) const;

private:
    StringHash type_;
    String typeName_;
    const TypeInfo* baseTypeInfo_;
};

// Use inside the class body; public access is in effect after it. #typeName turns the class
// argument into its name text, so URHO3D_OBJECT(Node, Animatable) names the type "Node". Calling
// the base's GetTypeInfoStatic while building the static builds the base's info first, and the
// override specifiers require the base to be an Object.
#define URHO3D_OBJECT(typeName, baseTypeName)                                                      \
public:                                                                                            \
    using ClassName = typeName;                                                                    \
    using BaseClassName = baseTypeName;                                                            \
    ::Urho3D::StringHash GetType() const override                                                  \
    {                                                                                              \
        return GetTypeInfoStatic()->GetType();                                                     \
    }                                                                                              \
    const ::Urho3D::String& GetTypeName() const override                                           \
    {                                                                                              \
        return GetTypeInfoStatic()->GetTypeName();                                                 \
    }                                                                                              \
    const ::Urho3D::TypeInfo* GetTypeInfo() const override                                         \
    {                                                                                              \
        return GetTypeInfoStatic();                                                                \
    }                                                                                              \
    static ::Urho3D::StringHash GetTypeStatic()                                                    \
    {                                                                                              \
        return GetTypeInfoStatic()->GetType();                                                     \
    }                                                                                              \
    static const ::Urho3D::String& GetTypeNameStatic()                                             \
    {                                                                                              \
        return GetTypeInfoStatic()->GetTypeName();                                                 \
    }                                                                                              \
    static const ::Urho3D::TypeInfo* GetTypeInfoStatic()                                           \
    {                                                                                              \
        static const ::Urho3D::TypeInfo info(#typeName, BaseClassName::GetTypeInfoStatic());       \
        return &info;                                                                              \
    }

class Object : public RefCounted
{
public:
    explicit Object(Context* context) : context_(context) {}

    // A class without its own URHO3D_OBJECT inherits these from its nearest base that has one, and
    // reports that base's type.
    virtual StringHash GetType() const { return GetTypeInfoStatic()->GetType(); }
    virtual const String& GetTypeName() const { return GetTypeInfoStatic()->GetTypeName(); }
    virtual const TypeInfo* GetTypeInfo() const { return GetTypeInfoStatic(); }
    static const TypeInfo* GetTypeInfoStatic();

    // True for the exact type and for every base in the chain; a Node is also an instance of
    // Animatable.
    bool IsInstanceOf(StringHash type) const { return GetTypeInfo()->IsTypeOf(type); }
    template <class T> bool IsInstanceOf() const { return IsInstanceOf(T::GetTypeStatic()); }

    Context* GetContext() const { return context_; }

protected:
    Context* context_;
};

// The object as a T when it is one (by registered type, not by RTTI), else null.
template <class T> T* DynamicCast(Object* object)
{
    // Null input gives null without any type check.
    return object && object->IsInstanceOf<T>() ? static_cast<T*>(object) : nullptr;
}

} // namespace Urho3D
