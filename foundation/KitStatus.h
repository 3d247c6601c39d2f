// Why a kit operation failed: a code (0 success, 1 to 8 below) and a message. Operations return
// a boolean and leave the code and message here on failure. Messages hold at most 4096
// characters; a text from outside (a file name, a field) goes in as a "%s" argument.
#pragma once

#include "foundation/KitFormat.h"
#include "foundation/KitString.h"

#include <cstdarg>

namespace kit
{

class KitStatus
{
public:
    enum Code : int
    {
        Success = 0,
        UnknownError = 1,
        InsufficientMemory = 2,
        InvalidParameter = 3,
        IndexOutOfRange = 4,
        InvalidPassword = 5,
        UnsupportedFileVersion = 6,
        InvalidFile = 7,
        MalformedScene = 8,
    };
    static constexpr size_t kMaxMessageLength = 4096;

    KitStatus() = default;
    // The code with an empty message (not its fixed text).
    explicit KitStatus(int code) : code_(code) {}

    int Code() const { return code_; }
    bool IsSuccess() const { return code_ == Success; }
    // Code 3 tells of a bad field that a reader dropped or repaired and read on: a warning,
    // which fails no later step. Every other code but 0 is a failure.
    bool IsFailure() const { return code_ != Success && code_ != InvalidParameter; }
    // Never null.
    const char* MessageText() const { return message_.ConstChars(); }
    const KitString& Message() const { return message_; }

    void Reset();
    // Codes 1 to 8 with their fixed text; any other code resets the status.
    void SetFixed(int code);
    // A null or empty format gives SetFixed(code).
    void SetFormatted(int code, const char* format, ...) KIT_PRINTF_FORMAT(3, 4);
    void SetFormattedV(int code, const char* format, va_list arguments) KIT_PRINTF_FORMAT(3, 0);

    // The fixed text of a code, "" outside 1 to 8.
    static const char* FixedText(int code);

private:
    int code_ = Success;
    KitString message_;
};

} // namespace kit
