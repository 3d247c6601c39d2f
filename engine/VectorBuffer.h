#pragma once
// Growable in-memory byte buffer that can be written and read back; writing at the read
// position overwrites and extends. Used for component records and in tests.

#include "engine/Containers.h"
#include "engine/Deserializer.h"
#include "engine/Serializer.h"

namespace Urho3D
{

class VectorBuffer : public Serializer, public Deserializer
{
public:
    VectorBuffer() = default;

    std::size_t Write(const void* data, std::size_t size) override;
    std::size_t Read(void* dest, std::size_t size) override;
    std::size_t Seek(std::size_t position) override;

    const PODVector<unsigned char>& GetBuffer() const { return buffer_; }
    const unsigned char* GetData() const { return buffer_.data(); }
    void Clear();
    // Room for bytes in all, so that writing up to that many moves the bytes no more.
    void Reserve(std::size_t bytes) { buffer_.reserve(bytes); }

private:
    PODVector<unsigned char> buffer_;
};

} // namespace Urho3D
