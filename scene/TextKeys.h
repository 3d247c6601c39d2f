// Hash sets and maps keyed by texts they own, searched with a string_view so that a look-up
// copies nothing. The texts come from files: they hash with the process's key.
#pragma once

#include "foundation/KitMemory.h"
#include "foundation/ProcessHashKey.h"

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace kit
{

using TextKey = std::basic_string<char, std::char_traits<char>, KitAllocator<char>>;

struct TextKeyHash : KeyedTextHash
{
    using is_transparent = void;
};

using TextKeySet = std::unordered_set<TextKey, TextKeyHash, std::equal_to<>, KitAllocator<TextKey>>;

template <class Value>
using TextKeyMap = std::unordered_map<TextKey, Value, TextKeyHash, std::equal_to<>,
                                      KitAllocator<std::pair<const TextKey, Value>>>;

} // namespace kit
