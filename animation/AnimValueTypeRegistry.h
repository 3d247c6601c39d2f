// Finds an animation value type by its name. The registry holds every built-in type from before
// the first look-up on; more can be registered (a second type of a name sits beside the first).
// Names are case-sensitive and ordered by unsigned bytes; "Trigger" is the old name of "Action".
#pragma once

namespace kit
{

class AnimValueType;

namespace AnimValueTypeRegistry
{

// The most types the registry holds; registering beyond it adds nothing.
constexpr int kCapacity = 128;

// Looks the name up, then adds the type; the answer of the look-up.
const AnimValueType* Register(const AnimValueType* type);
// Null for a null name or one not registered.
const AnimValueType* FindByName(const char* name);
int Count();
// In name order; null outside.
const AnimValueType* At(int index);

} // namespace AnimValueTypeRegistry

} // namespace kit
