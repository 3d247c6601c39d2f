// The class properties of a scene class, declared as one table of rows and created by one
// step. Each row names the member that holds the property, its name, data type, default,
// enumeration texts and own flags. The step creates the property or reuses the one of that
// name; only while the class page is being built, or when the property is new, does it set the
// row's flags and write the default (without comparing). Flag 1 (defined by the class) is
// always set; enumeration texts are added afterwards, each at most once.
#pragma once

#include "foundation/TimeValue.h"
#include "objects/DataTypeRegistry.h"
#include "objects/PropertyRef.h"

#include <cstddef>
#include <cstdint>

namespace kit
{

class FbxObject;

// A class default: a value of one base code, or none ("Compound") or no object (references).
struct ClassDefault
{
    PropertyTypeCode code = TypeCode::None;
    int64_t integer = 0;
    double vector[3] = {};
    const char* text = nullptr;

    static constexpr ClassDefault Bool(bool value) { return {TypeCode::Bool, value, {}, nullptr}; }
    static constexpr ClassDefault Integer(int32_t value)
    {
        return {TypeCode::Integer, value, {}, nullptr};
    }
    static constexpr ClassDefault UnsignedLong(uint64_t value)
    {
        return {TypeCode::ULongLong, int64_t(value), {}, nullptr};
    }
    static constexpr ClassDefault Number(double value)
    {
        return {TypeCode::Double, 0, {value, 0.0, 0.0}, nullptr};
    }
    static constexpr ClassDefault Vector(double x, double y, double z)
    {
        return {TypeCode::Double3, 0, {x, y, z}, nullptr};
    }
    static constexpr ClassDefault Text(const char* value)
    {
        return {TypeCode::String, 0, {}, value};
    }
    static constexpr ClassDefault Time(int64_t ticks)
    {
        return {TypeCode::Time, ticks, {}, nullptr};
    }
    // An object-reference property: nothing linked.
    static constexpr ClassDefault NoObject() { return {TypeCode::Reference, 0, {}, nullptr}; }
    // A property without a value of its own (a compound).
    static constexpr ClassDefault None() { return {}; }
};

// A null-terminated list of enumeration texts.
using EnumLabels = const char* const*;

struct ClassPropertyDecl
{
    // A text that never changes at its address (a literal): later objects of the class know the
    // step by the address.
    const char* name;
    StandardDataType type;
    ClassDefault value;
    EnumLabels labels = nullptr;
    uint32_t flags = 0; // own flags besides ClassDefined, e.g. PropertyFlags::Animatable
};

// The creation step for one property under parent (an object's root property or a compound).
PropertyRef BuildClassProperty(const PropertyRef& parent, const ClassPropertyDecl& decl,
                               bool firstObject);

// One row of a class's table: the member that takes the property, and its declaration.
template <class Owner> struct ClassPropertyRow
{
    PropertyRef Owner::*member;
    ClassPropertyDecl decl;
};

// Creates the properties of the declarations under parent in order, each stored into its target
// as soon as it is made: BuildClassProperty for each, with the steps of a later object that the
// class's record knows by the declared names' addresses handed out without any look-up.
void BuildClassPropertyRun(const PropertyRef& parent, const ClassPropertyDecl* const* decls,
                           PropertyRef* const* targets, size_t count, bool firstObject);

// Creates the table's properties on the owner's root property, in table order.
template <class Owner, size_t N>
void BuildClassPropertyTable(Owner& owner, const ClassPropertyRow<Owner> (&rows)[N],
                             bool firstObject)
{
    const ClassPropertyDecl* decls[N];
    PropertyRef* targets[N];
    for (size_t i = 0; i < N; ++i)
    {
        decls[i] = &rows[i].decl;
        targets[i] = &(owner.*rows[i].member);
    }
    BuildClassPropertyRun(owner.RootProperty(), decls, targets, N, firstObject);
}

} // namespace kit
