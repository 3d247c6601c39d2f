#include "objects/PropertyDefinition.h"

#include "foundation/KitMemory.h"
#include "foundation/KitStringList.h"
#include "foundation/SmallBlockPool.h"
#include "objects/PropertyStore.h"

namespace kit
{

PropertyDefinition* PropertyDefinition::Make(const char* name, PropertyStore* typePage,
                                             PropertyTypeCode code)
{
    PropertyDefinition* definition =
        static_cast<PropertyDefinition*>(SmallBlockPool::Take(sizeof(PropertyDefinition)));
    if (!definition)
        return nullptr;
    *definition = PropertyDefinition{};
    definition->name = PropertyNamePool::Intern(name ? name : "");
    definition->typePage = typePage;
    definition->baseCode = typePage ? typePage->TypeCodeOf(0) : code;
    return definition;
}

PropertyDefinition* PropertyDefinition::MakeReduced(const PropertyDefinition& source)
{
    PropertyDefinition* definition =
        static_cast<PropertyDefinition*>(SmallBlockPool::Take(sizeof(PropertyDefinition)));
    if (!definition)
        return nullptr;
    *definition = PropertyDefinition{};
    definition->name = source.name;
    definition->typePage = source.typePage;
    definition->baseCode = source.baseCode;
    return definition;
}

void PropertyDefinition::Release()
{
    if (--refCount > 0)
        return;
    for (void* bound : bounds)
    {
        if (bound)
        {
            DestroyValueAt(baseCode, bound);
            KitFree(bound);
        }
    }
    KitDelete(enumLabels);
    SmallBlockPool::Give(this, sizeof(PropertyDefinition));
}

} // namespace kit
