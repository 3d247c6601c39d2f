// What a property is, shared by reference count between every page of a chain that takes it: the
// pooled name, the type (a data-type page or a bare base code), the label, user values, bound
// slots and enum labels. Attributes are never copied on write: a change made through one page is
// seen by every page sharing the definition.
#pragma once

#include "objects/PropertyNamePool.h"
#include "objects/PropertyTypeCode.h"

#include <cstdint>

namespace kit
{

class KitStringList;
class PropertyStore;

struct PropertyDefinition
{
    static constexpr int kBoundSlots = 4;

    // What few definitions hold, made with the first of them: kBoundSlots raw DataTypeSize
    // buffers of baseCode (each null until stored), a user pointer and the enum labels.
    struct Extras
    {
        void* bounds[kBoundSlots];
        void* userPointer;
        KitStringList* enumLabels; // codes 17 and -17 only
    };

    // Every property a reader creates on an object has a definition of its own, so the members
    // leave no padding beyond a 48-byte pool block and the rarely used parts live apart.
    PooledName name;
    PooledName label; // null: no label
    PropertyStore* typePage;
    Extras* extras; // null until a bound, a user pointer or a label list is stored
    int32_t refCount;
    // The base code of the value; with a type page it is that page's root code, cached here so
    // that a definition never needs its type page to answer (type pages may go first).
    PropertyTypeCode baseCode;
    int32_t userInt;

    // A definition with a reference count of 0; null when memory runs out. The name is pooled
    // (a null name as ""); with a type page its code wins over the given one.
    static PropertyDefinition* Make(const char* name, PropertyStore* typePage,
                                    PropertyTypeCode code);
    // Make for a name already pooled (null taken as it is).
    static PropertyDefinition* MakePooled(PooledName name, PropertyStore* typePage,
                                          PropertyTypeCode code);
    // The reduced copy that survives the loss of its page: name and type only.
    static PropertyDefinition* MakeReduced(const PropertyDefinition& source);

    // Definitions alive that hold memory of their own (their extras). While there are any, a
    // page holding definitions releases them one by one even when the object arena is discarded.
    static int64_t CountHoldingOwnMemory();
    // The stored bound of the slot (0 to kBoundSlots - 1), or null.
    void* BoundAt(int slot) const { return extras ? extras->bounds[slot] : nullptr; }
    // The place of the slot's bound, the extras made when missing; null when memory runs out.
    void** BoundPlace(int slot);
    void* UserPointer() const { return extras ? extras->userPointer : nullptr; }
    // False only when memory runs out for the extras.
    bool SetUserPointer(void* pointer);
    KitStringList* EnumLabels() const { return extras ? extras->enumLabels : nullptr; }
    // The place of the enum label list, the extras made when missing; null when memory runs out.
    KitStringList** EnumLabelsPlace();

    void Retain() { ++refCount; }
    // Frees the definition with its bounds and labels when the last reference goes (at once for
    // a definition never retained).
    void Release();
};

} // namespace kit
