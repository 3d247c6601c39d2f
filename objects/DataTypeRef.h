#pragma once

#include "objects/PropertyTypeCode.h"

#include <cstdint>

namespace kit
{

class PropertyStore;

// The handle of a data type: the root (id 0) of a property page of its own, whose definition
// holds the type's name and base code. Two handles name the same data type exactly when page
// and id are equal; names never decide identity. The null handle (null page, id -1) names no
// data type. A handle owns nothing: the page belongs to the data-type registry, or to whoever
// made an unregistered type.
class DataTypeRef
{
public:
    constexpr DataTypeRef() = default;
    constexpr DataTypeRef(PropertyStore* page, int32_t id) : page_(page), id_(id) {}

    // A new data-type page with that name and base code; the null handle when memory runs out.
    // Like every page, the caller's page must be removed before the last manager is disposed.
    static DataTypeRef MakeNamed(const char* name, PropertyTypeCode code);
    // A new data-type page that takes its base code from another type and starts with copies
    // of that type's child properties.
    static DataTypeRef MakeDerived(const char* name, const DataTypeRef& base);

    void Assign(const DataTypeRef& other) { *this = other; }
    PropertyStore* Page() const { return page_; }
    int32_t Id() const { return id_; }
    bool IsNull() const { return page_ == nullptr; }

    // 0 and "" for the null handle.
    PropertyTypeCode BaseType() const;
    const char* Name() const;
    // The type name written in files: the file name of this type, else of the first file-name
    // row of the same base type ("ColorRGB" for every three-double type), else "unknown".
    const char* LegacyName() const;

    bool SameAs(const DataTypeRef& other) const { return page_ == other.page_ && id_ == other.id_; }
    bool Differs(const DataTypeRef& other) const { return !SameAs(other); }
    bool operator==(const DataTypeRef& other) const { return SameAs(other); }

private:
    PropertyStore* page_ = nullptr;
    int32_t id_ = -1;
};

} // namespace kit
