#include "fileio/DataTypeNameCache.h"

#include "foundation/KitString.h"
#include "objects/DataTypeRegistry.h"

#include <algorithm>
#include <cstring>

namespace kit
{

namespace
{

// A name too long for the slots, up to its first NUL, asked of the registry.
const DataTypeRef& FindLongName(std::string_view name)
{
    const KitString text(name.data(), std::min(name.size(), name.find('\0')));
    return DataTypeRegistry::FindByName(text.ConstChars());
}

} // namespace

const DataTypeRef& DataTypeNameCache::Find(const char* name)
{
    if (!name)
        return DataTypeRegistry::FindByName(name);
    return Find(std::string_view(name));
}

const DataTypeRef& DataTypeNameCache::Find(std::string_view name)
{
    if (DataTypeRegistry::Count() != registered_)
    {
        Clear();
        registered_ = DataTypeRegistry::Count();
    }
    // An empty view may have no bytes at all.
    const char* text = name.empty() ? "" : name.data();
    uint32_t length = 0;
    uint32_t hash = 2166136261u;
    for (; length < name.size() && text[length] != '\0'; ++length)
    {
        if (length == kMaxName)
            return FindLongName(name);
        hash = (hash ^ uint8_t(text[length])) * 16777619u;
    }
    // One slot per hash: a name that meets another's slot takes it over.
    Slot& slot = slots_[(hash ^ (hash >> 16)) % kSlots];
    if (slot.size != length + 1 || std::memcmp(slot.name, text, length) != 0)
    {
        std::memcpy(slot.name, text, length);
        slot.name[length] = '\0';
        slot.size = length + 1;
        slot.type = DataTypeRegistry::FindByName(slot.name);
    }
    return slot.type;
}

void DataTypeNameCache::Clear()
{
    for (Slot& slot : slots_)
        slot.size = 0;
}

} // namespace kit
