// The stream of an encrypted FBX file: from a start offset on (the user value), the file is a
// run of 16-byte blocks, each encrypted on its own with Twofish under the file's 128-bit key.
// Positions are file offsets; reading decrypts, writing encrypts. One plain block is cached,
// and blocks that follow one another in the same direction are transferred without a seek.
// It wraps the stream that reads or writes the file itself.
#pragma once

#include "fileio/KitStream.h"
#include "fileio/Twofish.h"

namespace kit
{

class TwofishFileStream : public KitStream
{
public:
    // With an open wrapped stream (mode not 0) the position starts at the wrapped stream's.
    TwofishFileStream(const uint8_t* key, uint64_t startOffset, KitStream* wrapped, int mode,
                      bool ownsWrapped);

    // Opens the wrapped stream on the path (mode 1 reads, any other writes) at the start offset.
    bool OpenCached(const char* path, int modeNumber, bool binary, int cacheKiB) override;
    // A stream open for writing first writes its cached block.
    bool Close() override;
    int Seek(int64_t offset, int origin) override;
    int64_t Tell() override;
    // Reads stop at the end of the file's last block; nothing lies before the start offset.
    uint64_t Read(void* buffer, uint64_t count) override;
    // One line through its line feed, at most size - 1 bytes; null when a byte cannot be read,
    // even after some were. The formatted flag is not used.
    char* ReadLine(char* buffer, int size, bool formatted) override;
    uint64_t Write(const void* data, uint64_t count) override;
    // No resizing, no end flag, no size: positions past the last block simply read nothing.
    bool Resize(uint64_t size) override;
    bool AtEnd() override;
    int64_t ByteSize() override;

    // Block k covers the file bytes from start offset + 16 k on.
    void LoadBlock(int64_t block);
    void FlushBlock(int64_t block);
    void FindLastBlock();

private:
    enum class Operation
    {
        None,
        Read,
        Written
    };

    int64_t StartOffset() const { return int64_t(userValue_); }
    // Makes a block the cached one, writing back the one it replaces when that was changed.
    void CacheBlock(int64_t block, bool load);
    void ForgetBlocks();

    Twofish cipher_;
    Operation lastOperation_ = Operation::None;
    int64_t position_;
    int64_t cachedBlock_ = -1;
    int64_t lastTransferred_ = -1;
    int64_t lastBlock_ = -1;
    bool cachedChanged_ = false;
    uint8_t plain_[Twofish::kBlockSize] = {};
    uint8_t encrypted_[Twofish::kBlockSize] = {};
};

} // namespace kit
