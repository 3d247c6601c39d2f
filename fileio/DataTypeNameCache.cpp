#include "fileio/DataTypeNameCache.h"

#include "objects/DataTypeRegistry.h"

#include <cstring>

namespace kit
{

const DataTypeRef& DataTypeNameCache::Find(const char* name)
{
    if (!name)
        return DataTypeRegistry::FindByName(name);
    if (DataTypeRegistry::Count() != registered_)
    {
        Clear();
        registered_ = DataTypeRegistry::Count();
    }
    uint32_t length = 0;
    uint32_t hash = 2166136261u;
    for (; name[length] != '\0'; ++length)
    {
        if (length == kMaxName)
            return DataTypeRegistry::FindByName(name);
        hash = (hash ^ uint8_t(name[length])) * 16777619u;
    }
    // One slot per hash: a name that meets another's slot takes it over.
    Slot& slot = slots_[(hash ^ (hash >> 16)) % kSlots];
    if (slot.size != length + 1 || std::memcmp(slot.name, name, length) != 0)
    {
        std::memcpy(slot.name, name, length + 1);
        slot.size = length + 1;
        slot.type = DataTypeRegistry::FindByName(name);
    }
    return slot.type;
}

void DataTypeNameCache::Clear()
{
    for (Slot& slot : slots_)
        slot.size = 0;
}

} // namespace kit
