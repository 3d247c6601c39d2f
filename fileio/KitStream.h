// The byte stream under every FBX read: it drives a file object of its own (a memory-mapped or
// buffered disk file, a caller's stream or memory block) or forwards every operation to a
// stream it wraps. Streams that transform bytes (checksums, decryption) derive from it and wrap
// the stream that reads the file.
// Modes: 0 closed, 1 open for reading, 2 open on a caller's stream without "r" in its mode
// text, 3 open for writing. Seek origins: 0 start, 1 current, 2 end; Seek gives 0 on success.
#pragma once

#include "foundation/KitFile.h"
#include "foundation/KitFormat.h"

#include <cstdarg>
#include <cstdint>

namespace kit
{

class MappedFile;

class KitStream
{
public:
    static constexpr int kClosed = 0;
    static constexpr int kReading = 1;
    static constexpr int kCallerStreamNoRead = 2;
    static constexpr int kWriting = 3;

    // With a wrapped stream every operation goes to it; it is destroyed with this stream when
    // ownsWrapped is set.
    explicit KitStream(uint64_t userValue = 0, KitStream* wrapped = nullptr, int mode = kClosed,
                       bool ownsWrapped = false);
    KitStream(const KitStream&) = delete;
    KitStream& operator=(const KitStream&) = delete;
    virtual ~KitStream();

    // Opens a caller's stream object; the mode text decides reading ("r") or not.
    virtual bool Open(CallerStream* stream, void* streamData, const char* modeText);
    // Opens a path with a mode number (1 "r", 2 "r+", 3 "w", 4 "w+", 5 "a"). A file read with
    // mode 1 is mapped into memory when the system allows it, else read through a buffer of
    // cacheKiB KiB (an unbuffered file for 0); either way the FileChangeWatch current on this
    // thread learns what it was when it was opened.
    virtual bool OpenCached(const char* path, int modeNumber, bool binary, int cacheKiB);
    virtual bool Close();
    virtual int Seek(int64_t offset, int origin);
    virtual int64_t Tell();
    virtual uint64_t Read(void* buffer, uint64_t count);
    // One line of at most size - 1 characters with its line end, or null at the end; the
    // formatted flag reads a white-space-delimited word instead.
    virtual char* ReadLine(char* buffer, int size, bool formatted);
    virtual uint64_t Write(const void* data, uint64_t count);
    // Formats into a 16384-byte buffer and writes it; true when every byte was written.
    virtual bool PrintfV(const char* format, va_list arguments) KIT_PRINTF_FORMAT(2, 0);
    virtual bool Resize(uint64_t size);
    virtual bool AtEnd();
    virtual int64_t ByteSize();

    bool Printf(const char* format, ...) KIT_PRINTF_FORMAT(2, 3);

    // Reads a caller's memory block, which must outlive the stream.
    bool OpenMemory(const void* buffer, uint64_t size);
    // Reads or writes through a caller's open file, which is not owned.
    bool AttachFile(KitFile* file);
    // Follows the wrapped streams to the innermost one and asks its file.
    bool IsOpen() const;
    void ClearError();
    bool HasError() const;

    // The whole stream as one block in memory, or null. Only a stream that reads its own
    // mapped file or memory block has one: a wrapping stream is always read through Read, so
    // that what it does to the bytes is never bypassed.
    const uint8_t* MemoryView(uint64_t* size) const;
    // Whether the stream reads its own mapped file, whose pages come into memory as they are
    // first touched (unlike a caller's memory block or a small file's heap copy, resident
    // already, whose dropped pages would read as zeros).
    bool ReadsMappedFile() const;
    // The bytes [offset, offset + length) will not be read again soon: a stream reading its own
    // mapped file lets their pages leave resident memory (a later read maps them in again from
    // the file); any other stream keeps its bytes as they are.
    void ForgetBytes(uint64_t offset, uint64_t length);

    uint64_t UserValue() const { return userValue_; }
    KitStream* Wrapped() const { return wrapped_; }
    int Mode() const { return mode_; }

protected:
    // The file that the innermost stream drives, or null.
    KitFile* InnermostFile() const;
    void ReleaseFile();
    // The mapped file this stream reads itself (not through a wrapped stream), or null.
    MappedFile* OwnMappedFile() const;
    // Tells the current FileChangeWatch what the file just opened for reading was then.
    void WatchOpenedFile(const char* path);

    uint64_t userValue_;
    KitStream* wrapped_;
    int mode_;
    KitFile* file_ = nullptr;
    bool ownsWrapped_;
    bool ownsFile_ = true;
};

} // namespace kit
