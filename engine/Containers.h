#pragma once
// The engine's string and container names. They are the standard types under the engine's
// names: strings are 8-bit byte strings (no encoding assumed), vectors keep insertion order.

#include <string>
#include <vector>

namespace Urho3D
{

using String = std::string;
template <class T> using Vector = std::vector<T>;
template <class T> using PODVector = std::vector<T>;
using StringVector = std::vector<String>;

} // namespace Urho3D
