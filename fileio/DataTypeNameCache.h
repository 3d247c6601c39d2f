// The data types of the type names that "P" records give, remembered for the whole read: a
// file names a few dozen types hundreds of thousands of times, and the registry's own look-up
// is a search of its ordered names. A name answers exactly as DataTypeRegistry::FindByName
// answers it (unknown names included); a registration since the last answer empties the cache
// (the registry is only released while no manager, hence no read, exists). A name given as a
// view ends at its first NUL, as the same text would as a C string.
#pragma once

#include "objects/DataTypeRef.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kit
{

class DataTypeNameCache
{
public:
    const DataTypeRef& Find(const char* name);
    const DataTypeRef& Find(std::string_view name);

private:
    // Longer keys are looked up in the registry every time.
    static constexpr uint32_t kMaxName = 39;
    static constexpr uint32_t kSlots = 64;

    // A slot is keyed by the bytes asked, a NUL among them included, and holds the answer for
    // the text before that NUL: a hit compares bytes and never looks for the text's end.
    struct Slot
    {
        char name[kMaxName + 1];
        // The key's bytes plus one; 0 for an empty slot.
        uint32_t size;
        DataTypeRef type;
    };

    // From the length and three of the bytes: a file's few dozen names rarely share one.
    static uint32_t SlotOf(const char* text, size_t length);
    void Clear();

    Slot slots_[kSlots] = {};
    // The registry's count when the slots were filled.
    int32_t registered_ = -1;
};

} // namespace kit
