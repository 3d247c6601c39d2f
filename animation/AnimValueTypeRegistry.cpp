/*
 * Keeps every registered value type in one array that is always sorted by name. The array is built
 * on first use from the built-in types, numbered 0 up to kBuiltInCount. Find binary-searches for
 * the first entry of a name. Add binary-searches for the slot after the last entry of that name
 * and shifts the tail up by one. Register returns what Find saw before its Add, so a second type
 * of a name sits behind the first and look-ups keep finding the first.
 */
#include "animation/AnimValueTypeRegistry.h"

#include "animation/AnimValueType.h"

#include <algorithm>
#include <cstring>

namespace kit
{

namespace
{

bool NameBefore(const AnimValueType* a, const char* name)
{
    // strcmp orders by unsigned bytes.
    return std::strcmp(a->Name(), name) < 0;
}

// Filled with the built-in types on first use, so the first caller of any static initialiser
// finds them too.
struct Registry
{
    // Equal names keep their order of adding.
    const AnimValueType* types[AnimValueTypeRegistry::kCapacity] = {};
    int count = 0;

    Registry()
    {
        for (int i = 0; i < AnimValueType::kBuiltInCount; ++i)
            Add(AnimValueTypeTable(i));
    }
    const AnimValueType* Find(const char* name) const
    {
        const AnimValueType* const* end = types + count;
        // lower_bound lands on the earliest-added entry of the name, which is the one returned.
        const AnimValueType* const* at = std::lower_bound(types, end, name, NameBefore);
        return at != end && std::strcmp((*at)->Name(), name) == 0 ? *at : nullptr;
    }
    void Add(const AnimValueType* type)
    {
        // A full registry drops the type silently, while Register still returns any earlier entry.
        if (count == AnimValueTypeRegistry::kCapacity)
            return;
        // A new type goes after the ones of the same name.
        const AnimValueType** end = types + count;
        // Adding B to A, C: upper_bound gives slot 1, C moves to slot 2 and B takes slot 1.
        const AnimValueType** at = std::upper_bound(types, end, type->Name(),
                                                    [](const char* name, const AnimValueType* t)
                                                    { return std::strcmp(name, t->Name()) < 0; });
        std::move_backward(at, end, end + 1);
        *at = type;
        ++count;
    }
};

Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

} // namespace

namespace AnimValueTypeRegistry
{

const AnimValueType* Register(const AnimValueType* type)
{
    if (!type || !type->Name())
        return nullptr;
    Registry& registry = TheRegistry();
    const AnimValueType* existing = registry.Find(type->Name());
    // The type is added even when the name already exists; the caller learns of the duplicate from
    // the returned type.
    registry.Add(type);
    return existing;
}

const AnimValueType* FindByName(const char* name)
{
    if (!name)
        return nullptr;
    if (std::strcmp(name, "Trigger") == 0)
        return AnimValueTypeTable(AnimValueType::kAction);
    return TheRegistry().Find(name);
}

int Count()
{
    return TheRegistry().count;
}

const AnimValueType* At(int index)
{
    const Registry& registry = TheRegistry();
    return index >= 0 && index < registry.count ? registry.types[index] : nullptr;
}

} // namespace AnimValueTypeRegistry

} // namespace kit
