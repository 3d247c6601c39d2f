/*
 * Makes, extends and frees property definitions. Definitions come from a small-block pool and
 * carry a reference count. Their extras (bound values, user pointer, enum labels) are
 * heap-allocated only when first asked for, and counted while held, so CountHoldingOwnMemory
 * reports how many definitions hold extras. Release frees the extras and gives the block back when
 * the count reaches zero.
 */
#include "objects/PropertyDefinition.h"

#include "foundation/KitMemory.h"
#include "foundation/KitStringList.h"
#include "foundation/SmallBlockPool.h"
#include "objects/PropertyStore.h"

namespace kit
{

namespace
{
// Raised when a definition's extras are made and lowered when Release frees them.
int64_t gHoldingOwnMemory = 0;

// The extras of a definition, made and noted as own memory when missing; null when memory
// runs out.
PropertyDefinition::Extras* ExtrasOf(PropertyDefinition& definition)
{
    if (!definition.extras)
    {
        auto* made =
            static_cast<PropertyDefinition::Extras*>(KitMalloc(sizeof(PropertyDefinition::Extras)));
        if (!made)
            return nullptr;
        *made = PropertyDefinition::Extras{};
        ++gHoldingOwnMemory;
        definition.extras = made;
    }
    return definition.extras;
}
} // namespace

int64_t PropertyDefinition::CountHoldingOwnMemory()
{
    return gHoldingOwnMemory;
}

void** PropertyDefinition::BoundPlace(int slot)
{
    Extras* made = ExtrasOf(*this);
    return made ? &made->bounds[slot] : nullptr;
}

bool PropertyDefinition::SetUserPointer(void* pointer)
{
    // Clearing a pointer that was never set allocates nothing and reports success.
    if (!pointer && !extras)
        return true;
    Extras* made = ExtrasOf(*this);
    if (made)
        made->userPointer = pointer;
    return made != nullptr;
}

KitStringList** PropertyDefinition::EnumLabelsPlace()
{
    Extras* made = ExtrasOf(*this);
    return made ? &made->enumLabels : nullptr;
}

namespace
{
// A definition of the type with no name yet; null when memory runs out.
PropertyDefinition* MakeUnnamed(PropertyStore* typePage, PropertyTypeCode code)
{
    PropertyDefinition* definition = static_cast<PropertyDefinition*>(
        SmallBlockPool::Take(sizeof(PropertyDefinition), SmallBlockPool::Arena::Objects));
    if (!definition)
        return nullptr;
    static_assert(sizeof(PropertyDefinition) <= 48, "a definition fits a 48-byte pool block");
    *definition = PropertyDefinition{};
    definition->typePage = typePage;
    // With a type page, the base code is the type of the page's root property and code is ignored.
    definition->baseCode = typePage ? typePage->TypeCodeOf(0) : code;
    return definition;
}
} // namespace

PropertyDefinition* PropertyDefinition::Make(const char* name, PropertyStore* typePage,
                                             PropertyTypeCode code)
{
    PropertyDefinition* definition = MakeUnnamed(typePage, code);
    if (definition)
        definition->name = PropertyNamePool::Intern(name ? name : "");
    return definition;
}

PropertyDefinition* PropertyDefinition::MakePooled(PooledName name, PropertyStore* typePage,
                                                   PropertyTypeCode code)
{
    PropertyDefinition* definition = MakeUnnamed(typePage, code);
    if (definition)
        definition->name = name;
    return definition;
}

PropertyDefinition* PropertyDefinition::MakeReduced(const PropertyDefinition& source)
{
    PropertyDefinition* definition = static_cast<PropertyDefinition*>(
        SmallBlockPool::Take(sizeof(PropertyDefinition), SmallBlockPool::Arena::Objects));
    if (!definition)
        return nullptr;
    *definition = PropertyDefinition{};
    // Only the name, type page and base code are carried over; extras, bounds and labels are not,
    // so the copy starts without own memory.
    definition->name = source.name;
    definition->typePage = source.typePage;
    definition->baseCode = source.baseCode;
    return definition;
}

void PropertyDefinition::Release()
{
    // Other holders remain, so nothing is freed yet.
    if (--refCount > 0)
        return;
    if (extras)
    {
        --gHoldingOwnMemory;
        for (void* bound : extras->bounds)
        {
            if (bound)
            {
                // Each bound value is destroyed as the base type before its storage is freed.
                DestroyValueAt(baseCode, bound);
                KitFree(bound);
            }
        }
        KitDelete(extras->enumLabels);
        KitFree(extras);
    }
    SmallBlockPool::Give(this, sizeof(PropertyDefinition), SmallBlockPool::Arena::Objects);
}

} // namespace kit
