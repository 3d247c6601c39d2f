/*
 * Maps file positions past the start offset onto 16-byte Twofish blocks and keeps one decrypted
 * block in plain_, so reads and writes become copies out of or into that cache. CacheBlock is
 * where the cache changes hands: a changed block is encrypted and written back before another
 * block is loaded or claimed. LoadBlock and FlushBlock skip the seek when a block directly follows
 * the last one moved in the same direction, and Seek breaks that chain. lastBlock_ bounds what
 * Read will return and grows as blocks are written.
 */
#include "fileio/TwofishFileStream.h"

#include "foundation/KitMemory.h"

#include <algorithm>
#include <cstring>

namespace kit
{

namespace
{
// Signed 64-bit, so block and offset arithmetic on positions needs no casts.
constexpr int64_t kBlock = Twofish::kBlockSize;
} // namespace

TwofishFileStream::TwofishFileStream(const uint8_t* key, uint64_t startOffset, KitStream* wrapped,
                                     int mode, bool ownsWrapped)
    : KitStream(startOffset, wrapped, mode, ownsWrapped), position_(StartOffset())
{
    cipher_.ScheduleKey(key);
    if (mode != kClosed && wrapped && wrapped->IsOpen())
    {
        position_ = wrapped->Tell();
        // Read needs lastBlock_ as its bound before the first read.
        FindLastBlock();
    }
}

void TwofishFileStream::ForgetBlocks()
{
    cachedBlock_ = -1;
    lastTransferred_ = -1;
    // None is what forces the next transfer to seek: lastTransferred_ of -1 alone would let block
    // 0 pass for the block after it.
    lastOperation_ = Operation::None;
    cachedChanged_ = false;
}

void TwofishFileStream::FindLastBlock()
{
    if (!wrapped_)
        return;
    const int64_t position = wrapped_->Tell();
    // The size comes from seeking to the end; a failed seek gives -1 and so no blocks. The
    // caller's position is restored afterwards.
    const int64_t size = wrapped_->Seek(0, 2) == 0 ? wrapped_->Tell() : -1;
    // A file that ends at the start offset holds no block at all.
    lastBlock_ = size > StartOffset() ? (size - 1 - StartOffset()) / kBlock : -1;
    wrapped_->Seek(position, 0);
}

void TwofishFileStream::LoadBlock(int64_t block)
{
    // A block past the end reads as zeros, so a partial write beyond the file merges into a zero
    // block.
    if (!wrapped_ || block < 0 || block > lastBlock_)
    {
        std::memset(plain_, 0, sizeof plain_);
        return;
    }
    // On sequential reads the wrapped stream already stands at this block's start, so the seek is
    // skipped.
    if (lastTransferred_ != block - 1 || lastOperation_ != Operation::Read)
        wrapped_->Seek(StartOffset() + block * kBlock, 0);
    // A file cut inside its last block decrypts zeros for the missing bytes.
    std::memset(encrypted_, 0, sizeof encrypted_);
    wrapped_->Read(encrypted_, kBlock);
    lastTransferred_ = block;
    lastOperation_ = Operation::Read;
    cipher_.DecryptBlocks(encrypted_, plain_, 1);
}

void TwofishFileStream::FlushBlock(int64_t block)
{
    if (!wrapped_ || block < 0)
        return;
    // Only encrypted_ is overwritten; plain_ keeps the cached plain bytes.
    cipher_.EncryptBlocks(plain_, encrypted_, 1);
    if (lastTransferred_ != block - 1 || lastOperation_ != Operation::Written)
        wrapped_->Seek(StartOffset() + block * kBlock, 0);
    // Only a full 16-byte write updates the chaining state and extends lastBlock_, which lets
    // later reads reach the new block.
    if (wrapped_->Write(encrypted_, kBlock) == uint64_t(kBlock))
    {
        lastTransferred_ = block;
        lastOperation_ = Operation::Written;
        lastBlock_ = std::max(lastBlock_, block);
    }
}

void TwofishFileStream::CacheBlock(int64_t block, bool load)
{
    // cachedChanged_ is cleared whether or not the flush wrote the block.
    if (cachedChanged_)
        FlushBlock(cachedBlock_);
    cachedChanged_ = false;
    // Without a load, plain_ keeps the old block's bytes; Write passes false only when it is about
    // to overwrite all 16.
    if (load)
        LoadBlock(block);
    cachedBlock_ = block;
}

bool TwofishFileStream::OpenCached(const char* path, int modeNumber, bool binary, int cacheKiB)
{
    if (!wrapped_)
    {
        // The stream created here is owned, so Close can release it.
        wrapped_ = KitNew<KitStream>();
        ownsWrapped_ = true;
        if (!wrapped_)
            return false;
    }
    position_ = StartOffset();
    ForgetBlocks();
    lastBlock_ = -1;
    const bool reading = modeNumber == 1;
    // The wrapped stream gets mode 1 for reading and 4 for everything else.
    if (!wrapped_->OpenCached(path, reading ? 1 : 4, binary, cacheKiB))
    {
        mode_ = kClosed;
        return false;
    }
    mode_ = reading ? kReading : kWriting;
    FindLastBlock();
    // Puts the wrapped stream at the start offset so that it matches position_.
    wrapped_->Seek(StartOffset(), 0);
    return true;
}

bool TwofishFileStream::Close()
{
    // Only a stream open for writing writes back a changed cached block.
    if (mode_ == kWriting && cachedChanged_)
        FlushBlock(cachedBlock_);
    ForgetBlocks();
    return KitStream::Close();
}

int TwofishFileStream::Seek(int64_t offset, int origin)
{
    if (!wrapped_ || !IsOpen())
        return -1;
    // Whatever follows moves the wrapped stream (even a seek that fails), so it no longer
    // follows the last block transferred; with only the block forgotten, block 0 would pass for
    // the one that follows it.
    lastTransferred_ = -1;
    lastOperation_ = Operation::None;
    int64_t base = 0;
    // Origin 0 is absolute, 1 is relative to position_, and 2 is relative to the wrapped stream's
    // end. For example, at position 132, Seek(-16, 1) targets 116.
    if (origin == 1)
        base = position_;
    else if (origin == 2)
    {
        if (wrapped_->Seek(0, 2) != 0)
            return -1;
        base = wrapped_->Tell();
    }
    int64_t target;
    // An overflowing sum or a negative target fails without moving anything.
    if (__builtin_add_overflow(base, offset, &target) || target < 0)
        return -1;
    ClearError();
    // The wrapped stream follows the new position; position_ changes only when that seek succeeds.
    if (wrapped_->Seek(target, 0) != 0 || HasError())
        return -1;
    position_ = target;
    return 0;
}

int64_t TwofishFileStream::Tell()
{
    if (!wrapped_ || !IsOpen())
        return 0;
    // A failing wrapped stream reports -1; otherwise the logical position is returned, which can
    // differ from the wrapped stream's.
    return wrapped_->Tell() == -1 ? -1 : position_;
}

uint64_t TwofishFileStream::Read(void* buffer, uint64_t count)
{
    auto* out = static_cast<uint8_t*>(buffer);
    uint64_t done = 0;
    while (out && done < count && wrapped_ && position_ >= StartOffset())
    {
        // For example, with start offset 100 and position 133, this gives block 2 and offset 1, so
        // the chunk is at most 15 bytes.
        const int64_t block = (position_ - StartOffset()) / kBlock;
        const int64_t offset = (position_ - StartOffset()) % kBlock;
        if (block > lastBlock_)
            break;
        // Each pass stops at the block boundary, so each memcpy stays within plain_.
        const uint64_t chunk = std::min<uint64_t>(count - done, uint64_t(kBlock - offset));
        if (block != cachedBlock_)
            CacheBlock(block, true);
        std::memcpy(out + done, plain_ + offset, chunk);
        position_ += int64_t(chunk);
        done += chunk;
    }
    return done;
}

char* TwofishFileStream::ReadLine(char* buffer, int size, bool)
{
    if (!buffer || size <= 0)
        return nullptr;
    int length = 0;
    while (length < size - 1)
    {
        char c;
        // The line is read one byte at a time through Read, so it uses the same block cache.
        if (Read(&c, 1) != 1)
            return nullptr;
        buffer[length++] = c;
        if (c == '\n')
            break;
    }
    // The loop leaves room for the terminator: at most size - 1 bytes come before it.
    buffer[length] = '\0';
    return buffer;
}

uint64_t TwofishFileStream::Write(const void* data, uint64_t count)
{
    const auto* in = static_cast<const uint8_t*>(data);
    uint64_t done = 0;
    while (in && done < count && wrapped_ && position_ >= StartOffset())
    {
        const int64_t block = (position_ - StartOffset()) / kBlock;
        const int64_t offset = (position_ - StartOffset()) % kBlock;
        const uint64_t chunk = std::min<uint64_t>(count - done, uint64_t(kBlock - offset));
        // A block written whole need not be read first.
        if (block != cachedBlock_)
            CacheBlock(block, chunk < uint64_t(kBlock));
        std::memcpy(plain_ + offset, in + done, chunk);
        cachedChanged_ = true;
        position_ += int64_t(chunk);
        done += chunk;
    }
    return done;
}

bool TwofishFileStream::Resize(uint64_t)
{
    // Resize, AtEnd and ByteSize return fixed answers.
    return false;
}

bool TwofishFileStream::AtEnd()
{
    return false;
}

int64_t TwofishFileStream::ByteSize()
{
    return 0;
}

} // namespace kit
