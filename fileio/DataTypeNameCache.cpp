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

uint32_t DataTypeNameCache::SlotOf(const char* text, size_t length)
{
    uint32_t key = uint32_t(length) * 0x9E3779B1u;
    if (length)
        key ^= uint32_t(uint8_t(text[0])) | uint32_t(uint8_t(text[length / 2])) << 8 |
               uint32_t(uint8_t(text[length - 1])) << 16;
    key *= 0x85EBCA6Bu;
    return (key ^ (key >> 15)) % kSlots;
}

const DataTypeRef& DataTypeNameCache::Find(std::string_view name)
{
    if (DataTypeRegistry::Count() != registered_)
    {
        Clear();
        registered_ = DataTypeRegistry::Count();
    }
    const size_t length = name.size();
    if (length > kMaxName)
        return FindLongName(name);
    // An empty view may have no bytes at all.
    const char* text = length ? name.data() : "";
    // One slot per key: a key that meets another's slot takes it over.
    Slot& slot = slots_[SlotOf(text, length)];
    if (slot.size != length + 1 || std::memcmp(slot.name, text, length) != 0)
    {
        std::memcpy(slot.name, text, length);
        slot.name[length] = '\0';
        slot.size = uint32_t(length) + 1;
        // As a C string the key ends at its first NUL, as the answer must.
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
