/*
 * Keeps a shared byte buffer in one heap block that starts with the share counter and holds the
 * bytes at a fixed offset after it. Handles copy the pointers and raise the counter in Assign, and
 * give their share back in Release; the last one frees the block. SetBytes and WritableData make a
 * private block, so writes never reach other handles.
 */
#include "foundation/KitBlob.h"

#include "foundation/KitMemory.h"

#include <cstring>

namespace kit
{

namespace
{

// The counter and the bytes share one block: the counter first, the bytes after it.
constexpr size_t kHeaderSize = 8;
// Sizes stay below 2^31 so they fit the int32_t size field: 2147483647 bytes is the largest blob.
constexpr int64_t kSizeLimit = int64_t(1) << 31;

} // namespace

KitBlob::KitBlob(int64_t size)
{
    if (size <= 0 || size >= kSizeLimit)
    {
        return;
    }
    auto* block = static_cast<unsigned char*>(KitMalloc(kHeaderSize + static_cast<size_t>(size)));
    if (block == nullptr)
    {
        return;
    }
    refCount_ = reinterpret_cast<int32_t*>(block);
    *refCount_ = 1;
    data_ = block + kHeaderSize;
    size_ = static_cast<int32_t>(size);
}

KitBlob KitBlob::FromBytes(const void* bytes, int64_t count)
{
    KitBlob blob;
    blob.SetBytes(bytes, count);
    return blob;
}

bool KitBlob::SetBytes(const void* bytes, int64_t count)
{
    if (count <= 0)
    {
        Release();
        return true;
    }
    // Copy before letting go, so bytes inside the current buffer stay readable.
    KitBlob fresh(count);
    if (fresh.data_ == nullptr)
    {
        Release();
        return false;
    }
    std::memcpy(fresh.data_, bytes, static_cast<size_t>(count));
    Release();
    refCount_ = fresh.refCount_;
    data_ = fresh.data_;
    size_ = fresh.size_;
    // The local blob's pointers are nulled so that its destructor releases nothing this handle now
    // owns.
    fresh.refCount_ = nullptr;
    fresh.data_ = nullptr;
    fresh.size_ = 0;
    return true;
}

void KitBlob::Assign(const KitBlob& other)
{
    // The handles already share the block, or both are empty. For a self-assignment, releasing
    // first could free the last share before it is taken again.
    if (this == &other || refCount_ == other.refCount_)
    {
        return;
    }
    Release();
    refCount_ = other.refCount_;
    data_ = other.data_;
    size_ = other.size_;
    if (refCount_ != nullptr)
    {
        ++*refCount_;
    }
}

void KitBlob::Release()
{
    if (refCount_ != nullptr && --*refCount_ == 0)
    {
        KitFree(refCount_);
    }
    refCount_ = nullptr;
    data_ = nullptr;
    size_ = 0;
}

void* KitBlob::WritableData()
{
    if (refCount_ != nullptr && *refCount_ > 1 && !SetBytes(data_, size_))
    {
        return nullptr;
    }
    return data_;
}

bool KitBlob::SameBytes(const KitBlob& other) const
{
    // A size of 0 skips memcmp, whose pointers may then be null.
    return size_ == other.size_ && (size_ == 0 || std::memcmp(data_, other.data_, size_) == 0);
}

} // namespace kit
