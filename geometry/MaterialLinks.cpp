/*
 * Finds an object's material and texture sources through filters built from the registered class
 * names, each name held in a function-local static. Every query goes through CountOf or SourceOf,
 * which give zero or null for a null object or an empty filter, so callers need no registration
 * check of their own.
 */
#include "geometry/MaterialLinks.h"

#include "objects/ClassRegistry.h"
#include "objects/FbxObject.h"

namespace kit
{

namespace
{

ObjectFilter FilterOf(const ClassByName& classByName)
{
    const ClassRef found = classByName.Get();
    // A name with no registered class gives the default, empty filter, which CountOf and SourceOf
    // treat as matching nothing.
    return found.IsNull() ? ObjectFilter() : ObjectFilter::ForClass(found);
}

int32_t CountOf(const FbxObject* object, const ObjectFilter& filter)
{
    return object && !filter.IsEmpty() ? object->RootProperty().SourceObjectCountOf(filter) : 0;
}

FbxObject* SourceOf(const FbxObject* object, const ObjectFilter& filter, int32_t index)
{
    if (!object || filter.IsEmpty() || index < 0)
        return nullptr;
    return object->RootProperty().SourceObjectOfAt(filter, index);
}

} // namespace

ObjectFilter MaterialFilter()
{
    static const ClassByName materialClass("FbxSurfaceMaterial");
    return FilterOf(materialClass);
}

ObjectFilter TextureFilter()
{
    static const ClassByName textureClass("FbxTexture");
    return FilterOf(textureClass);
}

KitArray<FbxObject*> ListMaterials(const FbxObject& object)
{
    const ObjectFilter filter = MaterialFilter();
    KitArray<FbxObject*> materials;
    const int32_t count = CountOf(&object, filter);
    // When the count is zero or SetSize fails, the loop is skipped and the array is returned as
    // constructed.
    if (count > 0 && materials.SetSize(count))
        for (int32_t i = 0; i < count; ++i)
            materials[i] = SourceOf(&object, filter, i);
    return materials;
}

int32_t MaterialSourceCount(const FbxObject* object)
{
    return CountOf(object, MaterialFilter());
}

FbxObject* MaterialSourceAt(const FbxObject* object, int32_t index)
{
    return SourceOf(object, MaterialFilter(), index);
}

int32_t TextureSourceCount(const FbxObject* object)
{
    return CountOf(object, TextureFilter());
}

FbxObject* TextureSourceAt(const FbxObject* object, int32_t index)
{
    return SourceOf(object, TextureFilter(), index);
}

} // namespace kit
