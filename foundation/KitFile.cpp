/*
 * Wraps either a C stdio stream it opens and owns or a caller-supplied CallerStream, and sends
 * each operation to whichever one onCallerStream_ selects. Every operation first checks opened_,
 * which only the open calls set and CloseOwnFile clears, so calls on a closed file give false, 0
 * or null. Path opens convert the path with KitPath::SystemPath and record a FileStamp for
 * read-only opens; the destructor closes through CloseOwnFile.
 */
#include "foundation/KitFile.h"

#include "foundation/KitFileUtil.h"
#include "foundation/KitPath.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <unistd.h>

namespace kit
{

KitFile::~KitFile()
{
    CloseOwnFile();
}

bool KitFile::AttachStream(CallerStream* stream, void* userData)
{
    if (!stream)
        return false;
    callerStream_ = stream;
    onCallerStream_ = true;
    // The stream is recorded even when OpenWith fails, so the path opens refuse this object
    // afterwards.
    opened_ = stream->OpenWith(userData);
    return opened_;
}

bool KitFile::OpenPath(const char* path, int mode, bool binary)
{
    if (opened_ || onCallerStream_)
        return false;
    // For mode 1 the existence check comes before the mode range check; an existing folder is
    // refused in every mode.
    if ((mode == 1 && !KitFileUtil::PathExists(path)) || KitPath::IsExistingFolder(path))
        return false;
    static const char* const kModes[] = {"r", "r+", "w", "w+", "a"};
    if (mode < 1 || mode > 5)
        return false;
    std::string system;
    if (!KitPath::SystemPath(path, system))
        return false;
    // Modes index the table from 1: mode 3 with binary set gives "wb".
    std::string modeText = kModes[mode - 1];
    modeText += binary ? "b" : "";
    stream_ = std::fopen(system.c_str(), modeText.c_str());
    if (!stream_)
        return false;
    // Only a read-only open records the stamp, and it takes it from the open descriptor so that it
    // describes the file actually opened.
    if (mode == 1)
        openedStamp_ = FileStamp::OfDescriptor(::fileno(stream_));
    opened_ = true;
    mode_ = mode;
    path_ = path;
    return true;
}

bool KitFile::OpenTempFile(const char* folder, const char* prefix)
{
    if (opened_ || onCallerStream_)
        return false;
    KitString name;
    FILE* stream = KitFileUtil::CreateTempFile(folder, prefix, name);
    if (!stream)
        return false;
    stream_ = stream;
    opened_ = true;
    mode_ = 4;
    path_ = name;
    return true;
}

bool KitFile::CloseOwnFile()
{
    if (!opened_)
        return true;
    // The flag is cleared before closing, so a second close, such as the destructor's after
    // CloseFile, returns true at once. A caller stream is only asked to close; its pointer, the
    // mode and the path stay as they are.
    opened_ = false;
    if (onCallerStream_)
        return !callerStream_ || callerStream_->CloseStream();
    bool closed = !stream_ || std::fclose(stream_) == 0;
    stream_ = nullptr;
    mode_ = 0;
    path_ = KitString();
    openedStamp_.reset();
    return closed;
}

bool KitFile::CloseFile()
{
    return CloseOwnFile();
}

bool KitFile::SetPosition(int64_t offset, int origin)
{
    if (!opened_)
        return false;
    if (onCallerStream_)
    {
        if (!callerStream_)
            return false;
        // The outcome of MoveTo is not checked, so with a caller stream this always reports true.
        callerStream_->MoveTo(offset, origin);
        return true;
    }
    static const int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (!stream_ || origin < 0 || origin > 2)
        return false;
    return ::fseeko(stream_, static_cast<off_t>(offset), kWhence[origin]) == 0;
}

int64_t KitFile::Position()
{
    if (!opened_)
        return 0;
    if (onCallerStream_)
        return callerStream_ ? callerStream_->Offset() : 0;
    return stream_ ? static_cast<int64_t>(::ftello(stream_)) : 0;
}

uint64_t KitFile::ReadBytes(void* buffer, uint64_t count)
{
    if (!opened_ || !buffer)
        return 0;
    if (onCallerStream_)
    {
        if (!callerStream_)
            return 0;
        // Caller streams take an int32_t count, so larger requests are cut: a count of 3000000000
        // asks for 2147483647 bytes, and the caller must loop for the rest. A negative answer
        // counts as 0.
        int32_t read = callerStream_->ReadBytes(
            buffer, static_cast<int32_t>(std::min<uint64_t>(count, INT32_MAX)));
        return read > 0 ? static_cast<uint64_t>(read) : 0;
    }
    return stream_ ? std::fread(buffer, 1, count, stream_) : 0;
}

char* KitFile::ReadText(char* buffer, int size, bool wordMode)
{
    if (!opened_ || !buffer)
        return nullptr;
    if (onCallerStream_)
        return callerStream_ ? callerStream_->ReadText(buffer, size, wordMode) : nullptr;
    return wordMode ? ReadWordFromStream(buffer, size) : ReadLineFromStream(buffer, size);
}

char* KitFile::ReadLineFromStream(char* buffer, int size)
{
    if (!stream_ || size <= 0)
        return nullptr;
    int stored = 0;
    bool ended = false;
    ::flockfile(stream_);
    // The loop stops one short of size to leave room for the terminator: with size 4 and "abcdef",
    // the call stores "abc".
    while (stored < size - 1 && !ended)
    {
        int c = ::getc_unlocked(stream_);
        if (c == EOF)
            break;
        buffer[stored++] = static_cast<char>(c);
        if (c == '\n')
        {
            ended = true;
        }
        else if (c == '\r')
        {
            ended = true;
            // Peeks past a carriage return. "\r\n" is kept whole when it fits; any other
            // character, or a "\n" with no room left, is pushed back for the next read.
            int next = ::getc_unlocked(stream_);
            if (next == '\n' && stored < size - 1)
                buffer[stored++] = '\n';
            else if (next != EOF)
                std::ungetc(next, stream_);
        }
    }
    ::funlockfile(stream_);
    if (stored == 0)
        return nullptr;
    buffer[stored] = '\0';
    return buffer;
}

char* KitFile::ReadWordFromStream(char* buffer, int size)
{
    if (!stream_ || size < 2)
        return nullptr;
    int c = std::fgetc(stream_);
    while (c != EOF && std::isspace(c))
        c = std::fgetc(stream_);
    int stored = 0;
    while (c != EOF && !std::isspace(c))
    {
        buffer[stored++] = static_cast<char>(c);
        // A full buffer stops the word, and the next call reads the rest of it: size 4 on "abcdef"
        // gives "abc", then "def".
        if (stored == size - 1)
            break;
        c = std::fgetc(stream_);
    }
    // The white space after the word stays unread.
    if (c != EOF && std::isspace(c))
        std::ungetc(c, stream_);
    if (stored == 0)
        return nullptr;
    buffer[stored] = '\0';
    return buffer;
}

uint64_t KitFile::WriteBytes(const void* data, uint64_t count)
{
    if (!opened_ || !data)
        return 0;
    if (onCallerStream_)
    {
        if (!callerStream_)
            return 0;
        int32_t written = callerStream_->WriteBytes(
            data, static_cast<int32_t>(std::min<uint64_t>(count, INT32_MAX)));
        return written > 0 ? static_cast<uint64_t>(written) : 0;
    }
    return stream_ ? std::fwrite(data, 1, count, stream_) : 0;
}

bool KitFile::WriteFormattedV(const char* format, va_list arguments)
{
    if (!opened_ || !stream_ || !format)
        return false;
    char text[kFormatBufferSize];
    if (KitFormatTextV(text, sizeof text, format, arguments) < 0)
        return false;
    // Only C streams take this path. fputs writes up to the terminator, so text that was cut at
    // the buffer's end stays cut.
    return std::fputs(text, stream_) >= 0;
}

bool KitFile::WriteFormattedAsBytes(const char* format, va_list arguments)
{
    char text[kFormatBufferSize];
    int length = KitFormatTextV(text, sizeof text, format, arguments);
    if (length < 0)
        return false;
    // The formatted length may exceed the buffer, so at most 16383 bytes are written, all the
    // buffer holds before its terminator. Success means WriteBytes took every one of them.
    uint64_t bytes = std::min<uint64_t>(static_cast<uint64_t>(length), sizeof text - 1);
    return WriteBytes(text, bytes) == bytes;
}

bool KitFile::WriteFormatted(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    bool written = WriteFormattedV(format, arguments);
    va_end(arguments);
    return written;
}

bool KitFile::Resize(uint64_t size)
{
    // Buffered writes are flushed first, because if they were written after the truncation they
    // could lengthen the file again.
    if (!opened_ || !stream_ || std::fflush(stream_) != 0)
        return false;
    return ::ftruncate(::fileno(stream_), static_cast<off_t>(size)) == 0;
}

bool KitFile::AtEnd()
{
    // A caller stream has no end-of-file flag here, so it always reports false.
    if (!opened_ || onCallerStream_ || !stream_)
        return false;
    return std::feof(stream_) != 0;
}

int64_t KitFile::ByteSize()
{
    // Seeks to the end to read its offset, then returns to the saved position; an unopened file
    // gives 0.
    int64_t saved = Position();
    SetPosition(0, 2);
    int64_t end = Position();
    SetPosition(saved, 0);
    return end;
}

void KitFile::BlockAddress(void**) {}

int KitFile::HasStreamError()
{
    if (!opened_)
        return 0;
    if (onCallerStream_)
        return callerStream_ ? callerStream_->ErrorCode() : 0;
    return stream_ ? std::ferror(stream_) : 0;
}

void KitFile::ResetStreamError()
{
    if (!opened_)
        return;
    if (onCallerStream_)
    {
        if (callerStream_)
            callerStream_->ClearErrorCode();
    }
    else if (stream_)
    {
        std::clearerr(stream_);
    }
}

} // namespace kit
