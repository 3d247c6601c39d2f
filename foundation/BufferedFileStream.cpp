/*
 * Wraps a KitFile's C stream with one heap buffer whose fields mean different things by direction.
 * When writing, base_ is the file offset of the buffer's first byte, cursor_ the write point and
 * fill_ the furthest byte written; FlushBuffer moves them to the file and advances base_. When
 * reading, base_ is the offset just past the buffered bytes and cursor_ walks up to fill_; text
 * reads go to the C stream directly, so the buffer is dropped first and the offset is fetched
 * later through Base.
 */
#include "foundation/BufferedFileStream.h"

#include "foundation/KitFileUtil.h"
#include "foundation/KitMemory.h"

#include <algorithm>
#include <cstring>

namespace kit
{

BufferedFileStream::~BufferedFileStream()
{
    // Pending writes are flushed here too, but a short flush cannot be reported; CloseFile can
    // report it.
    if (IsWriting())
        FlushBuffer();
    ReleaseBuffer();
}

void BufferedFileStream::ReleaseBuffer()
{
    FreeAndNull(buffer_);
    buffered_ = false;
    cursor_ = 0;
    fill_ = 0;
    base_ = 0;
    baseInStream_ = false;
}

int64_t BufferedFileStream::Base()
{
    // The stream is asked only once after a text read; clearing the flag lets later calls reuse
    // base_.
    if (baseInStream_ && stream_)
        base_ = static_cast<int64_t>(::ftello(stream_));
    baseInStream_ = false;
    return base_;
}

bool BufferedFileStream::OpenPath(const char* path, int mode, bool)
{
    // Mode 2 skips the existence check, then opens exactly as mode 1.
    if (mode == 1 && !KitFileUtil::PathExists(path))
        return false;
    if (mode <= 0 || mode > 4)
        return false;
    if (mode == 2)
        mode = 1;
    if (!KitFile::OpenPath(path, mode, true))
        return false;
    // Writes go through this object's buffer only, so that a failed write shows at once and
    // is reported; reads keep the C stream's buffer for the line reader.
    if (IsWriting())
        std::setvbuf(stream_, nullptr, _IONBF, 0);
    if (capacity_ <= 0)
        capacity_ = kDefaultCapacity;
    else if (capacity_ > kMaxCapacity)
        capacity_ = kMaxCapacity;
    buffer_ = static_cast<unsigned char*>(KitCalloc(1, static_cast<size_t>(capacity_)));
    if (!buffer_)
    {
        CloseOwnFile();
        return false;
    }
    cursor_ = 0;
    fill_ = 0;
    base_ = 0;
    baseInStream_ = false;
    // A write buffer starts live at offset 0; a read buffer holds nothing until the first fill.
    buffered_ = IsWriting();
    return true;
}

uint64_t BufferedFileStream::FlushBuffer()
{
    if (!stream_ || !buffer_ || fill_ <= 0)
        return 0;
    uint64_t written = std::fwrite(buffer_, 1, static_cast<size_t>(fill_), stream_);
    // After a short write the next bytes must land where the file really stopped, so base_ is read
    // back from the stream; the unwritten bytes are dropped either way.
    if (written < static_cast<uint64_t>(fill_))
        base_ = static_cast<int64_t>(::ftello(stream_));
    else
        base_ += fill_;
    cursor_ = 0;
    fill_ = 0;
    return written;
}

bool BufferedFileStream::CloseFile()
{
    bool kept = true;
    if (IsWriting() && fill_ > 0)
    {
        auto pending = static_cast<uint64_t>(fill_);
        kept = FlushBuffer() == pending;
    }
    ReleaseBuffer();
    return kept;
}

int64_t BufferedFileStream::Position()
{
    if (!opened_)
        return 0;
    if (IsWriting())
        return base_ + cursor_;
    // When reading, base_ - fill_ is the offset of the buffer's first byte: with base_ 8192, fill_
    // 8192 and cursor_ 100 the position is 100.
    return buffered_ ? base_ - fill_ + cursor_ : Base();
}

bool BufferedFileStream::SetPosition(int64_t offset, int origin)
{
    if (!opened_ || !stream_ || !buffer_)
        return false;
    if (origin == 1)
        offset += Position();
    if (origin == 2)
    {
        if (IsWriting())
            FlushBuffer();
        buffered_ = IsWriting();
        cursor_ = 0;
        fill_ = 0;
        bool moved = ::fseeko(stream_, static_cast<off_t>(offset), SEEK_END) == 0;
        base_ = static_cast<int64_t>(::ftello(stream_));
        baseInStream_ = false;
        return moved;
    }
    if (!IsWriting())
    {
        // A target inside the filled buffer only moves the cursor, with no system call; the offset
        // base_ itself, one past the buffer, takes the seek path.
        if (buffered_ && base_ - fill_ <= offset && offset < base_)
        {
            cursor_ = offset - (base_ - fill_);
            return true;
        }
        buffered_ = false;
        fill_ = 0;
        cursor_ = 0;
    }
    else
    {
        // A write target up to the end of the filled bytes only moves the cursor, so the next
        // write overwrites in place and fill_ keeps the furthest byte.
        if (base_ <= offset && offset <= base_ + fill_)
        {
            cursor_ = offset - base_;
            return true;
        }
        FlushBuffer();
    }
    bool moved = ::fseeko(stream_, static_cast<off_t>(offset), SEEK_SET) == 0;
    base_ = moved ? offset : static_cast<int64_t>(::ftello(stream_));
    baseInStream_ = false;
    return moved;
}

uint64_t BufferedFileStream::ReadBytes(void* destination, uint64_t count)
{
    if (!opened_ || !destination || !buffer_ || IsWriting())
        return 0;
    Base();
    auto* out = static_cast<unsigned char*>(destination);
    uint64_t done = 0;
    for (;;)
    {
        if (buffered_ && fill_ - cursor_ > 0)
        {
            uint64_t available = static_cast<uint64_t>(fill_ - cursor_);
            uint64_t wanted = count - done;
            if (wanted <= available)
            {
                std::memcpy(out + done, buffer_ + cursor_, wanted);
                cursor_ += static_cast<int64_t>(wanted);
                return count;
            }
            std::memcpy(out + done, buffer_ + cursor_, available);
            done += available;
            cursor_ = fill_;
            buffered_ = false;
        }
        if (done == count || std::feof(stream_))
            return done;
        uint64_t rest = count - done;
        // A remainder at least one buffer long is read straight into the destination, skipping the
        // copy.
        if (rest >= static_cast<uint64_t>(capacity_))
        {
            uint64_t got = std::fread(out + done, 1, rest, stream_);
            base_ += static_cast<int64_t>(got);
            return done + got;
        }
        size_t got = std::fread(buffer_, 1, static_cast<size_t>(capacity_), stream_);
        fill_ = static_cast<int64_t>(got);
        cursor_ = 0;
        if (got == 0)
            return done;
        base_ += fill_;
        buffered_ = true;
    }
}

char* BufferedFileStream::ReadText(char* buffer, int size, bool wordMode)
{
    if (!opened_ || !stream_ || !buffer_ || IsWriting())
        return nullptr;
    if (buffered_)
    {
        // Back to the logical position; the text is read from the file itself.
        ::fseeko(stream_, static_cast<off_t>(base_ - fill_ + cursor_), SEEK_SET);
        buffered_ = false;
        fill_ = 0;
        cursor_ = 0;
    }
    char* text = KitFile::ReadText(buffer, size, wordMode);
    // The stream has moved past the text, so base_ is stale until Base asks for it.
    baseInStream_ = true;
    return text;
}

uint64_t BufferedFileStream::WriteBytes(const void* data, uint64_t count)
{
    if (!opened_ || !data || !buffer_ || !IsWriting())
        return 0;
    const auto* in = static_cast<const unsigned char*>(data);
    uint64_t done = 0;
    const auto capacity = static_cast<uint64_t>(capacity_);
    // Bytes go into the buffer at the cursor when the call is small or the buffer already holds
    // data: with capacity 8192, cursor_ 8000 and 500 bytes, 192 are copied, the buffer is flushed
    // and the other 308 are buffered below.
    if (count < capacity || fill_ > 0)
    {
        uint64_t start = static_cast<uint64_t>(cursor_);
        done = std::min(count, capacity - start);
        std::memcpy(buffer_ + start, in, done);
        cursor_ += static_cast<int64_t>(done);
        fill_ = std::max(fill_, cursor_);
        if (done == count)
            return count;
        // The buffer is full: it goes to the file before the rest.
        uint64_t pending = static_cast<uint64_t>(fill_);
        uint64_t written = FlushBuffer();
        // A short flush returns only this call's bytes that reached the file, those past start.
        if (written < pending)
            return written > start ? std::min(written - start, done) : 0;
    }
    uint64_t rest = count - done;
    if (rest < capacity)
    {
        std::memcpy(buffer_, in + done, rest);
        cursor_ = fill_ = static_cast<int64_t>(rest);
        return count;
    }
    // A large remainder goes straight to the file, and base_ advances by what was accepted.
    uint64_t written = std::fwrite(in + done, 1, rest, stream_);
    base_ += static_cast<int64_t>(written);
    return done + written;
}

bool BufferedFileStream::WriteFormattedV(const char* format, va_list arguments)
{
    if (!opened_ || !format)
        return false;
    return WriteFormattedAsBytes(format, arguments);
}

bool BufferedFileStream::Resize(uint64_t)
{
    return false;
}

bool BufferedFileStream::AtEnd()
{
    if (!opened_ || !stream_)
        return false;
    bool endOfFile = std::feof(stream_) != 0;
    if (!buffered_ || IsWriting())
        return endOfFile;
    // While reading, the end is reached only when the buffer is used up and the stream has hit end
    // of file.
    return cursor_ == fill_ && endOfFile;
}

int64_t BufferedFileStream::ByteSize()
{
    return 0;
}

} // namespace kit
