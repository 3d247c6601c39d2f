// The base of the typed events sent along an EventEmitter. Every event type has a name and a
// process-wide id handed out by EventTypeIdOf the first time the name is asked for; ids start at
// 2, so 0 can mean "not asked yet" in the per-class caches. Senders build events as locals.
#pragma once

#include <cstdint>

namespace kit
{

// The id of an event type name, allocating the next one (2, 3, ...) for a new name.
int32_t EventTypeIdOf(const char* typeName);

class KitEvent
{
public:
    virtual ~KitEvent() = default;
    virtual int32_t TypeId() const = 0;
    virtual const char* TypeName() const = 0;

protected:
    KitEvent() = default;
    KitEvent(const KitEvent&) = default;
    KitEvent& operator=(const KitEvent&) = default;
};

// Gives an event class its name and its cached id. Derived must provide
// `static constexpr const char* kTypeName`.
template <class Derived> class TypedEvent : public KitEvent
{
public:
    static int32_t StaticTypeId()
    {
        if (sTypeId == 0)
            sTypeId = EventTypeIdOf(Derived::kTypeName);
        return sTypeId;
    }
    int32_t TypeId() const override { return StaticTypeId(); }
    const char* TypeName() const override { return Derived::kTypeName; }

private:
    static inline int32_t sTypeId = 0;
};

} // namespace kit
