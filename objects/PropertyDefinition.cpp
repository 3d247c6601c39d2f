#include "objects/PropertyDefinition.h"

#include "foundation/KitMemory.h"
#include "foundation/KitStringList.h"
#include "foundation/SmallBlockPool.h"
#include "objects/PropertyStore.h"

namespace kit
{

namespace
{
int64_t gHoldingOwnMemory = 0;
} // namespace

int64_t PropertyDefinition::CountHoldingOwnMemory()
{
    return gHoldingOwnMemory;
}

bool PropertyDefinition::HoldsOwnMemory() const
{
    for (void* bound : bounds)
        if (bound)
            return true;
    return enumLabels != nullptr;
}

void PropertyDefinition::NoteOwnMemory()
{
    if (!HoldsOwnMemory())
        ++gHoldingOwnMemory;
}

PropertyDefinition* PropertyDefinition::Make(const char* name, PropertyStore* typePage,
                                             PropertyTypeCode code)
{
    PropertyDefinition* definition = static_cast<PropertyDefinition*>(
        SmallBlockPool::Take(sizeof(PropertyDefinition), SmallBlockPool::Arena::Objects));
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
    PropertyDefinition* definition = static_cast<PropertyDefinition*>(
        SmallBlockPool::Take(sizeof(PropertyDefinition), SmallBlockPool::Arena::Objects));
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
    if (HoldsOwnMemory())
        --gHoldingOwnMemory;
    for (void* bound : bounds)
    {
        if (bound)
        {
            DestroyValueAt(baseCode, bound);
            KitFree(bound);
        }
    }
    KitDelete(enumLabels);
    SmallBlockPool::Give(this, sizeof(PropertyDefinition), SmallBlockPool::Arena::Objects);
}

} // namespace kit
