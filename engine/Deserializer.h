#pragma once
// Source of the engine's binary reading: a byte stream of known size with a read position.
// Read() never goes past the end; it returns how many bytes it delivered.

#include <cstddef>

namespace Urho3D
{

class Deserializer
{
public:
    virtual ~Deserializer() = default;
    virtual std::size_t Read(void* dest, std::size_t size) = 0;
    virtual std::size_t Seek(std::size_t position) = 0;

    std::size_t GetSize() const { return size_; }
    std::size_t GetPosition() const { return position_; }
    bool IsEof() const { return position_ >= size_; }

protected:
    std::size_t position_ = 0;
    std::size_t size_ = 0;
};

} // namespace Urho3D
