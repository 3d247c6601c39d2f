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
    // The slot array is made only for a bound about to be stored.
    return bounds != nullptr || enumLabels != nullptr;
}

void** PropertyDefinition::BoundPlace(int slot)
{
    if (!bounds)
    {
        void** made = static_cast<void**>(KitMalloc(sizeof(void*) * kBoundSlots));
        if (!made)
            return nullptr;
        for (int i = 0; i < kBoundSlots; ++i)
            made[i] = nullptr;
        NoteOwnMemory();
        bounds = made;
    }
    return &bounds[slot];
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
    static_assert(sizeof(PropertyDefinition) <= 64, "a definition fits a 64-byte pool block");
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
    for (int slot = 0; bounds && slot < kBoundSlots; ++slot)
    {
        if (void* bound = bounds[slot])
        {
            DestroyValueAt(baseCode, bound);
            KitFree(bound);
        }
    }
    KitFree(bounds);
    KitDelete(enumLabels);
    SmallBlockPool::Give(this, sizeof(PropertyDefinition), SmallBlockPool::Arena::Objects);
}

} // namespace kit
