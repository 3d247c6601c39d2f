// The bytes of a file from some offset to its end, in memory, where records are parsed in place:
// a view of the stream's own memory (a mapped file or a memory block), or else one copy read
// through the stream (a caller's stream, a decrypting stream). Offsets are file offsets.
// Only a mapped file's pages may still be outside memory, so only its view is warmed (Warm).
#pragma once

#include "fileio/PageDrops.h"
#include "fileio/PageReadCounts.h"
#include "foundation/KitArray.h"

#include <cstdint>

namespace kit
{

class KitStream;
class PageWarmer;

class FieldBytes
{
public:
    FieldBytes() = default;
    FieldBytes(const FieldBytes&) = delete;
    FieldBytes& operator=(const FieldBytes&) = delete;
    ~FieldBytes() { Release(); }

    // Takes the bytes of the stream from offset `from` to its end; the stream's position is
    // kept. False when the stream is closed or the copy cannot be allocated.
    bool Load(KitStream& stream, uint64_t from);
    // Views a caller's block that holds the bytes from file offset base on.
    void View(const uint8_t* data, uint64_t size, uint64_t base);
    void Release();

    bool IsLoaded() const { return data_ != nullptr; }
    // A view of a mapped file, whose pages come into memory as they are first touched; a copy
    // and a caller's block are resident as a whole.
    bool IsMapped() const { return mapped_; }
    uint64_t Begin() const { return base_; }
    uint64_t End() const { return base_ + size_; }
    // Whether [offset, offset + length) lies inside the bytes.
    bool Holds(uint64_t offset, uint64_t length) const
    {
        return offset >= base_ && offset - base_ <= size_ && length <= size_ - (offset - base_);
    }
    // The byte at a file offset inside [Begin, End].
    const uint8_t* At(uint64_t offset) const { return data_ + (offset - base_); }
    // The bytes [offset, offset + length) will be read soon: a mapped file has their pages
    // touched on a thread of its own (see PageWarmer) until Release; other bytes are resident
    // already and start no thread.
    void Warm(uint64_t offset, uint64_t length);
    // The pages of [offset, offset + length) are about to leave memory: the thread leaves them.
    void LeaveWarmed(uint64_t offset, uint64_t length);
    // Nothing named to Warm will be read: the thread leaves it all.
    void StopWarming();
    // The whole pages of [offset, offset + length) of a mapped file leave resident memory on
    // the warming thread (see PageWarmer::Drop); false when they cannot (other bytes, or no
    // thread), and the caller drops them through the stream.
    bool ForgetInBackground(uint64_t offset, uint64_t length);
    // The same for many ranges of file offsets at once, which the thread drops with as few
    // calls as the system allows; false when they cannot all be handed over.
    bool ForgetInBackground(const PageReadCounts::Run* runs, int count);

private:
    const uint8_t* data_ = nullptr;
    uint64_t base_ = 0;
    uint64_t size_ = 0;
    uint8_t* owned_ = nullptr;
    bool mapped_ = false;
    PageWarmer* warmer_ = nullptr;
    // The spans of the ranges being handed over to the thread.
    KitArray<PageSpan> spans_;
};

} // namespace kit
