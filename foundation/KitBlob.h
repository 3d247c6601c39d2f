#pragma once

#include <cstdint>

namespace kit
{

// A byte buffer shared by reference: copies of a handle share one buffer and one counter,
// and the last handle frees them. Sizes are below 2^31; a request of 2^31 bytes or more, or
// one that runs out of memory, leaves the blob empty and reports false.
class KitBlob
{
public:
    KitBlob() = default;
    // A new unshared buffer of size bytes, contents undefined; 0 or less gives the empty blob.
    explicit KitBlob(int64_t size);
    KitBlob(const KitBlob& other) { Assign(other); }
    KitBlob& operator=(const KitBlob& other)
    {
        Assign(other);
        return *this;
    }
    ~KitBlob() { Release(); }

    static KitBlob FromBytes(const void* bytes, int64_t count);

    // Drops the current buffer and takes a private copy of count bytes (the bytes may lie in
    // the current buffer); a count of 0 or less leaves the blob empty.
    bool SetBytes(const void* bytes, int64_t count);
    // Shares the other handle's buffer; assigning a handle to itself does nothing.
    void Assign(const KitBlob& other);
    // Gives up this handle's share; the blob becomes empty.
    void Release();
    void Clear() { Release(); }

    // The bytes for writing: a shared buffer is first copied so that the other handles keep
    // theirs. Null for the empty blob or when the copy runs out of memory.
    void* WritableData();
    const void* Data() const { return data_; }
    int32_t Size() const { return size_; }
    int32_t RefCount() const { return refCount_ != nullptr ? *refCount_ : 0; }

    // Equal sizes and equal bytes.
    bool SameBytes(const KitBlob& other) const;
    bool DiffersFrom(const KitBlob& other) const { return !SameBytes(other); }

private:
    int32_t* refCount_ = nullptr;
    void* data_ = nullptr;
    int32_t size_ = 0;
};

} // namespace kit
