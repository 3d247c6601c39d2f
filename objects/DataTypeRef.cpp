/*
 * Makes data-type handles over new property pages, each type at the page's root id 0, and reads a
 * handle's base code and name back from its page.
 */
#include "objects/DataTypeRef.h"

#include "objects/PropertyStore.h"

namespace kit
{

DataTypeRef DataTypeRef::MakeNamed(const char* name, PropertyTypeCode code)
{
    PropertyStore* page = PropertyStore::MakeTyped(name, code);
    // A page that could not be made gives the null handle, so no handle names a null page with id
    // 0.
    return page != nullptr ? DataTypeRef(page, 0) : DataTypeRef();
}

DataTypeRef DataTypeRef::MakeDerived(const char* name, const DataTypeRef& base)
{
    PropertyStore* page = PropertyStore::MakeDerivedType(name, base.page_);
    return page != nullptr ? DataTypeRef(page, 0) : DataTypeRef();
}

PropertyTypeCode DataTypeRef::BaseType() const
{
    return page_ != nullptr ? page_->TypeCodeOf(id_) : TypeCode::None;
}

const char* DataTypeRef::Name() const
{
    return page_ != nullptr ? page_->NameOf(id_) : "";
}

} // namespace kit
