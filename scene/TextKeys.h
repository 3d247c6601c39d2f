// Hash sets and maps keyed by texts they own, searched with a string_view so that a look-up
// copies nothing.
#pragma once

#include "foundation/KitMemory.h"

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace kit
{

using TextKey = std::basic_string<char, std::char_traits<char>, KitAllocator<char>>;

struct TextKeyHash
{
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};

using TextKeySet = std::unordered_set<TextKey, TextKeyHash, std::equal_to<>, KitAllocator<TextKey>>;

template <class Value>
using TextKeyMap = std::unordered_map<TextKey, Value, TextKeyHash, std::equal_to<>,
                                      KitAllocator<std::pair<const TextKey, Value>>>;

} // namespace kit
