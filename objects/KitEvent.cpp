#include "objects/KitEvent.h"

#include "foundation/KitStringMap.h"

namespace kit
{

namespace
{
struct EventTypeTable
{
    KitStringMap<int32_t> ids;
    int32_t next = 2;
};

EventTypeTable& Table()
{
    // Created on first use (thread-safe) and destroyed at process exit.
    static EventTypeTable table;
    return table;
}
} // namespace

int32_t EventTypeIdOf(const char* typeName)
{
    EventTypeTable& table = Table();
    auto [entry, inserted] = table.ids.Put(typeName, table.next);
    if (inserted)
        ++table.next;
    return entry->second;
}

} // namespace kit
