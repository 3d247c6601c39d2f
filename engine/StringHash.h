#pragma once
// 32-bit hash of a name, used to key types, attributes and variables. Case-insensitive:
// every byte is lower-cased before hashing, so "Light" and "light" hash alike (binary
// scenes store these hashes, and the engine version they target hashes this way).

#include "engine/Containers.h"

#include <cstddef>
#include <functional>

namespace Urho3D
{

class StringHash
{
public:
    StringHash() = default;
    explicit StringHash(unsigned value) : value_(value) {}
    StringHash(const char* text);
    StringHash(const String& text);

    static unsigned Calculate(const char* data, std::size_t length);

    unsigned Value() const { return value_; }
    String ToString() const;

    bool operator==(const StringHash& rhs) const { return value_ == rhs.value_; }
    bool operator!=(const StringHash& rhs) const { return value_ != rhs.value_; }
    bool operator<(const StringHash& rhs) const { return value_ < rhs.value_; }
    explicit operator bool() const { return value_ != 0; }

private:
    unsigned value_ = 0;
};

} // namespace Urho3D

template <> struct std::hash<Urho3D::StringHash>
{
    std::size_t operator()(const Urho3D::StringHash& h) const noexcept { return h.Value(); }
};
