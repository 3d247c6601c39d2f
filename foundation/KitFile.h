#pragma once
// A file opened by path (UTF-8) or working on a CallerStream, the base of the kit's streams.
// Open modes: 1 "r", 2 "r+", 3 "w", 4 "w+", 5 "a"; seek origins: 0 start, 1 current, 2 end.
// Failures are reported by results only (false, 0, null). Line reads keep the line
// terminator and count a lone carriage return as a line end.

#include "foundation/CallerStream.h"
#include "foundation/FileStamp.h"
#include "foundation/KitFormat.h"
#include "foundation/KitString.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <optional>

namespace kit
{

class KitFile
{
public:
    KitFile() = default;
    KitFile(const KitFile&) = delete;
    KitFile& operator=(const KitFile&) = delete;
    virtual ~KitFile();

    // The opened flag becomes the stream's OpenWith answer. The stream is not owned.
    virtual bool AttachStream(CallerStream* stream, void* userData);
    // Mode 1 needs an existing path; folders are refused, and so is a second open.
    virtual bool OpenPath(const char* path, int mode, bool binary);
    virtual bool CloseFile();
    virtual bool SetPosition(int64_t offset, int origin);
    virtual int64_t Position();
    virtual uint64_t ReadBytes(void* buffer, uint64_t count);
    // A line (word mode off) or a white-space-delimited word into buffer, which holds size
    // bytes with the terminator; null when nothing was read.
    virtual char* ReadText(char* buffer, int size, bool wordMode);
    virtual uint64_t WriteBytes(const void* data, uint64_t count);
    // At most 16383 characters of text per call; longer text is cut.
    virtual bool WriteFormattedV(const char* format, va_list arguments) KIT_PRINTF_FORMAT(2, 0);
    virtual bool Resize(uint64_t size);
    virtual bool AtEnd();
    virtual int64_t ByteSize();
    virtual void BlockAddress(void** block);

    bool WriteFormatted(const char* format, ...) KIT_PRINTF_FORMAT(2, 3);

    // Creates a new file with a unique name in folder (the temporary folder when null or
    // empty) and opens it in mode 4, binary. The name is made and the file created in one
    // exclusive step, readable and writable by the owner only; PathName gives the name.
    bool OpenTempFile(const char* folder, const char* prefix);

    bool IsOpened() const { return opened_; }
    bool OnUserStream() const { return onCallerStream_; }
    KitString PathName() const { return opened_ ? path_ : KitString(); }
    int ModeNumber() const { return mode_; }
    // What a file opened for reading by path was when it was opened, so that a reader can tell
    // later whether it changed meanwhile; none for any other file.
    const std::optional<FileStamp>& OpenedStamp() const { return openedStamp_; }
    int HasStreamError();
    void ResetStreamError();

protected:
    // The close of this class itself, used by destructors.
    bool CloseOwnFile();
    // Reads one line from the C stream: the line reader every class shares.
    char* ReadLineFromStream(char* buffer, int size);
    char* ReadWordFromStream(char* buffer, int size);
    static constexpr size_t kFormatBufferSize = 16384;
    // Formats into a bounded buffer and hands the text to WriteBytes: the formatted write of
    // every stream that has no C stream of its own.
    bool WriteFormattedAsBytes(const char* format, va_list arguments) KIT_PRINTF_FORMAT(2, 0);

    FILE* stream_ = nullptr;
    CallerStream* callerStream_ = nullptr;
    bool opened_ = false;
    bool onCallerStream_ = false;
    int mode_ = 0;
    KitString path_;
    std::optional<FileStamp> openedStamp_;
};

} // namespace kit
