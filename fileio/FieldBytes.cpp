/*
 * Holds the bytes of a file from some offset to its end. They are either a view of memory the
 * stream already exposes or one owned copy read through the stream, and are addressed by file
 * offset through base_. Load and View each call Release first, so each one replaces what was held.
 * Warm, ForgetInBackground and LeaveWarmed pass page ranges of a mapped view to a PageWarmer made
 * on first need.
 */
#include "fileio/FieldBytes.h"

#include "fileio/KitStream.h"
#include "fileio/PageWarmer.h"
#include "foundation/KitMemory.h"

namespace kit
{

namespace
{
// Empty files still get a valid address, so that IsLoaded tells a loaded file from none.
const uint8_t kNoBytes[1] = {0};
} // namespace

void FieldBytes::Release()
{
    // Its thread reads the bytes: it ends before they go.
    KitDelete(warmer_);
    warmer_ = nullptr;
    spans_.Clear();
    FreeAndNull(owned_);
    mapped_ = false;
    data_ = nullptr;
    base_ = 0;
    size_ = 0;
}

void FieldBytes::View(const uint8_t* data, uint64_t size, uint64_t base)
{
    Release();
    // A null block becomes an empty view at kNoBytes, so IsLoaded stays true and At never yields
    // null.
    data_ = data ? data : kNoBytes;
    size_ = data ? size : 0;
    base_ = base;
}

void FieldBytes::Warm(uint64_t offset, uint64_t length)
{
    if (!mapped_ || length == 0 || !Holds(offset, length))
        return;
    if (!warmer_)
        warmer_ = KitNew<PageWarmer>();
    if (warmer_)
        warmer_->Warm(At(offset), size_t(length));
}

void FieldBytes::LeaveWarmed(uint64_t offset, uint64_t length)
{
    if (!warmer_ || offset >= End())
        return;
    const uint64_t begin = offset > Begin() ? offset : Begin();
    // Clamps to End() without forming offset + length when that could overflow: offset 100, length
    // UINT64_MAX and End 500 give end 500.
    const uint64_t end = length < End() - offset ? offset + length : End();
    if (begin < end)
        warmer_->Leave(At(begin), size_t(end - begin));
}

bool FieldBytes::ForgetInBackground(uint64_t offset, uint64_t length)
{
    if (!mapped_ || length == 0 || !Holds(offset, length))
        return false;
    if (!warmer_)
        warmer_ = KitNew<PageWarmer>();
    return warmer_ && warmer_->Drop(At(offset), size_t(length));
}

bool FieldBytes::ForgetInBackground(const PageReadCounts::Run* runs, int count)
{
    // A failed resize returns false, and the caller then drops the pages itself.
    if (!mapped_ || count <= 0 || !spans_.SetSize(count))
        return false;
    for (int i = 0; i < count; ++i)
    {
        const uint64_t length = runs[i].end - runs[i].begin;
        if (!Holds(runs[i].begin, length))
            return false;
        spans_[i] = PageSpan{At(runs[i].begin), size_t(length)};
    }
    if (!warmer_)
        warmer_ = KitNew<PageWarmer>();
    return warmer_ && warmer_->DropSpans(spans_.begin(), size_t(count));
}

void FieldBytes::StopWarming()
{
    if (warmer_)
        warmer_->LeaveAll();
}

bool FieldBytes::Load(KitStream& stream, uint64_t from)
{
    Release();
    if (!stream.IsOpen())
        return false;
    uint64_t viewSize;
    if (const uint8_t* view = stream.MemoryView(&viewSize))
    {
        // An offset past the view clamps to its end, giving an empty view based at viewSize.
        from = from < viewSize ? from : viewSize;
        View(view + from, viewSize - from, from);
        // Set after View, because View's Release clears mapped_.
        mapped_ = stream.ReadsMappedFile();
        return true;
    }
    int64_t position = stream.Tell();
    // Seek(0, 2) goes to the end. A failed seek gives -1 and so an empty copy.
    int64_t end = stream.Seek(0, 2) == 0 ? stream.Tell() : -1;
    uint64_t size = end > 0 && uint64_t(end) > from ? uint64_t(end) - from : 0;
    if (size > 0)
    {
        owned_ = static_cast<uint8_t*>(KitMalloc(size));
        if (!owned_)
        {
            stream.Seek(position, 0);
            return false;
        }
        stream.Seek(int64_t(from), 0);
        // A stream that delivers fewer bytes than it announced ends where its bytes end.
        size = stream.Read(owned_, size);
    }
    stream.Seek(position, 0);
    // With nothing read, no copy was allocated and the empty bytes still count as loaded.
    data_ = owned_ ? owned_ : kNoBytes;
    base_ = from;
    size_ = size;
    return true;
}

} // namespace kit
