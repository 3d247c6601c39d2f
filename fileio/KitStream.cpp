/*
 * Implements a byte stream that either forwards each operation to a stream it wraps or drives a
 * file object that it creates or is handed. The open methods release any earlier file, pick the
 * file object (mapped, buffered or plain disk file, caller stream, memory block) and set mode_
 * from the outcome. The read, write and seek methods then go to wrapped_ or null-check file_.
 * ownsFile_ decides whether ReleaseFile may delete the file and Close may close it; only
 * AttachFile clears it. The open and error queries walk the wrapped chain to the innermost
 * stream's file.
 */
#include "fileio/KitStream.h"

#include "fileio/FileChangeWatch.h"
#include "fileio/MappedFile.h"
#include "foundation/BufferedFileStream.h"
#include "foundation/KitMemory.h"
#include "foundation/MemoryStream.h"

#include <cstdio>
#include <cstring>

namespace kit
{

KitStream::KitStream(uint64_t userValue, KitStream* wrapped, int mode, bool ownsWrapped)
    : userValue_(userValue), wrapped_(wrapped), mode_(mode), ownsWrapped_(ownsWrapped)
{
}

KitStream::~KitStream()
{
    // The wrapped stream goes first; ownsWrapped_ is fixed at construction and never changes.
    if (ownsWrapped_)
        KitDelete(wrapped_);
    ReleaseFile();
}

void KitStream::ReleaseFile()
{
    if (ownsFile_)
        KitDelete(file_);
    file_ = nullptr;
    // Reset so that a file created by a later open is deleted again; only AttachFile turns it off.
    ownsFile_ = true;
}

KitFile* KitStream::InnermostFile() const
{
    const KitStream* stream = this;
    // The innermost stream has no wrapped_, so its file_ is the one that actually holds the bytes.
    while (stream->wrapped_)
        stream = stream->wrapped_;
    return stream->file_;
}

bool KitStream::Open(CallerStream* stream, void* streamData, const char* modeText)
{
    if (wrapped_)
        return wrapped_->Open(stream, streamData, modeText);
    ReleaseFile();
    file_ = KitNew<KitFile>();
    // On failure file_ stays allocated and owned, and the next open or the destructor deletes it
    // through ReleaseFile.
    if (!file_ || !file_->AttachStream(stream, streamData))
    {
        mode_ = kClosed;
        return false;
    }
    file_->SetPosition(0, 0);
    // For example "rb" gives kReading, while "w" or a null mode text gives kCallerStreamNoRead.
    mode_ = modeText && std::strchr(modeText, 'r') ? kReading : kCallerStreamNoRead;
    return true;
}

bool KitStream::OpenCached(const char* path, int modeNumber, bool binary, int cacheKiB)
{
    if (wrapped_)
        return wrapped_->OpenCached(path, modeNumber, binary, cacheKiB);
    ReleaseFile();
    mode_ = kClosed;
    // Mode 1 tries a mapping first; if that fails, the mapped object is deleted and the buffered
    // or plain path below opens the file.
    if (modeNumber == 1)
    {
        // A mapped file is read in place: parsing needs no copy of the file's bytes.
        MappedFile* mapped = KitNew<MappedFile>();
        if (mapped && mapped->OpenPath(path, modeNumber, binary))
        {
            file_ = mapped;
            mode_ = kReading;
            WatchOpenedFile(path);
            return true;
        }
        KitDelete(mapped);
    }
    // The capacity is widened to 64 bits before multiplying, so 64 KiB gives 65536 bytes without
    // int overflow.
    if (cacheKiB > 0)
    {
        BufferedFileStream* buffered = KitNew<BufferedFileStream>();
        if (buffered)
            buffered->SetCapacity(int64_t(cacheKiB) * 1024);
        file_ = buffered;
    }
    else
    {
        file_ = KitNew<KitFile>();
    }
    // A failed allocation leaves file_ null, which lands here as well.
    if (!file_ || !file_->OpenPath(path, modeNumber, binary))
    {
        ReleaseFile();
        return false;
    }
    // Mode 1 gives kReading, and every other mode number, 2 included, gives kWriting.
    mode_ = modeNumber == 1 ? kReading : kWriting;
    if (mode_ == kReading)
        WatchOpenedFile(path);
    return true;
}

void KitStream::WatchOpenedFile(const char* path)
{
    // A file that reports no stamp is not noted.
    if (file_->OpenedStamp())
        FileChangeWatch::NoteOpened(path, *file_->OpenedStamp());
}

bool KitStream::OpenMemory(const void* buffer, uint64_t size)
{
    ReleaseFile();
    mode_ = kClosed;
    MemoryStream* memory = KitNew<MemoryStream>();
    file_ = memory;
    // The block is only read: the memory stream never writes into a stream opened here.
    if (!memory || !memory->AttachBuffer(const_cast<void*>(buffer), size))
    {
        // The memory stream is owned, so ReleaseFile deletes it.
        ReleaseFile();
        return false;
    }
    mode_ = kReading;
    return true;
}

bool KitStream::AttachFile(KitFile* file)
{
    ReleaseFile();
    file_ = file;
    ownsFile_ = false;
    int modeNumber = file ? file->ModeNumber() : 0;
    // Mode 1 maps to kReading and 3 to 5 to kWriting; mode 2, or a null file, leaves the stream
    // closed while still returning true.
    mode_ = modeNumber == 1 ? kReading : modeNumber >= 3 && modeNumber <= 5 ? kWriting : kClosed;
    return true;
}

bool KitStream::Close()
{
    // An unowned file is left open.
    if (wrapped_)
        wrapped_->Close();
    // A caller's file stays open: the caller may open it again, as the reader factory's probes
    // and then the chosen reader do.
    else if (file_ && ownsFile_)
        file_->CloseFile();
    // file_ stays allocated until the next open or destruction.
    mode_ = kClosed;
    return true;
}

int KitStream::Seek(int64_t offset, int origin)
{
    if (wrapped_)
        return wrapped_->Seek(offset, origin);
    // The file's bool result becomes 0 for success and -1 for failure, which also covers a missing
    // file.
    return file_ && file_->SetPosition(offset, origin) ? 0 : -1;
}

int64_t KitStream::Tell()
{
    if (wrapped_)
        return wrapped_->Tell();
    return file_ ? file_->Position() : 0;
}

uint64_t KitStream::Read(void* buffer, uint64_t count)
{
    if (wrapped_)
        return wrapped_->Read(buffer, count);
    return file_ ? file_->ReadBytes(buffer, count) : 0;
}

char* KitStream::ReadLine(char* buffer, int size, bool formatted)
{
    if (wrapped_)
        return wrapped_->ReadLine(buffer, size, formatted);
    return file_ ? file_->ReadText(buffer, size, formatted) : nullptr;
}

uint64_t KitStream::Write(const void* data, uint64_t count)
{
    if (wrapped_)
        return wrapped_->Write(data, count);
    return file_ ? file_->WriteBytes(data, count) : 0;
}

bool KitStream::PrintfV(const char* format, va_list arguments)
{
    if (!IsOpen() || !format)
        return false;
    char text[16384];
    int length = std::vsnprintf(text, sizeof text, format, arguments);
    if (length < 0)
        return false;
    // vsnprintf returns the full length it wanted, so a 20000-character result is cut to the 16383
    // bytes that fit, and the write is judged against that count.
    uint64_t bytes = uint64_t(length) < sizeof text ? uint64_t(length) : sizeof text - 1;
    return Write(text, bytes) == bytes;
}

bool KitStream::Printf(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    bool written = PrintfV(format, arguments);
    va_end(arguments);
    return written;
}

bool KitStream::Resize(uint64_t size)
{
    if (wrapped_)
        return wrapped_->Resize(size);
    return file_ && file_->Resize(size);
}

bool KitStream::AtEnd()
{
    if (wrapped_)
        return wrapped_->AtEnd();
    // A stream with no file reports itself at the end.
    return !file_ || file_->AtEnd();
}

int64_t KitStream::ByteSize()
{
    if (wrapped_)
        return wrapped_->ByteSize();
    return file_ ? file_->ByteSize() : 0;
}

bool KitStream::IsOpen() const
{
    KitFile* file = InnermostFile();
    return file && file->IsOpened();
}

void KitStream::ClearError()
{
    if (KitFile* file = InnermostFile())
        file->ResetStreamError();
}

bool KitStream::HasError() const
{
    KitFile* file = InnermostFile();
    return file && file->HasStreamError() != 0;
}

void KitStream::ForgetBytes(uint64_t offset, uint64_t length)
{
    // Any stream other than one reading its own mapped file ignores the request.
    if (MappedFile* mapped = OwnMappedFile())
        mapped->ForgetRange(offset, length);
}

bool KitStream::ReadsMappedFile() const
{
    const MappedFile* mapped = OwnMappedFile();
    // A heap copy is resident memory, so it does not count as a mapped read.
    return mapped && !mapped->IsHeapCopy();
}

MappedFile* KitStream::OwnMappedFile() const
{
    // The result is null both when wrapping and when file_ is some other file type.
    return wrapped_ ? nullptr : dynamic_cast<MappedFile*>(file_);
}

const uint8_t* KitStream::MemoryView(uint64_t* size) const
{
    *size = 0;
    // size is zeroed first, so every null return also reports a size of 0.
    if (wrapped_ || !file_ || !file_->IsOpened())
        return nullptr;
    void* block = nullptr;
    file_->BlockAddress(&block);
    if (!block)
        return nullptr;
    int64_t bytes = file_->ByteSize();
    *size = bytes > 0 ? uint64_t(bytes) : 0;
    return static_cast<const uint8_t*>(block);
}

} // namespace kit
