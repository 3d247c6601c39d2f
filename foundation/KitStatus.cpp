/*
 * Records why an operation failed as an integer code and a KitString message. SetFixed and
 * SetFormatted both end in SetFormattedV, which stores the code and formats the message into a
 * stack buffer of kMaxMessageLength + 1 bytes. An empty or null format falls back to SetFixed,
 * which passes the fixed text through "%s", so the two calls never loop.
 */
#include "foundation/KitStatus.h"

namespace kit
{

const char* KitStatus::FixedText(int code)
{
    // The table is indexed by code, so its order must follow the Code enum; index 0, Success, has
    // no text.
    static const char* const kTexts[] = {
        "",
        "Unknown error",
        "Insufficient memory",
        "Invalid parameter",
        "Index out of range",
        "Invalid password",
        "Unsupported file version",
        "Invalid file",
        "Malformed scene",
    };
    return code >= 0 && code <= MalformedScene ? kTexts[code] : "";
}

void KitStatus::Reset()
{
    code_ = Success;
    message_.Reset();
}

void KitStatus::SetFixed(int code)
{
    Reset();
    if (code >= UnknownError && code <= MalformedScene)
        SetFormatted(code, "%s", FixedText(code));
}

void KitStatus::SetFormatted(int code, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    SetFormattedV(code, format, arguments);
    va_end(arguments);
}

void KitStatus::SetFormattedV(int code, const char* format, va_list arguments)
{
    if (!format || !*format)
    {
        SetFixed(code);
        return;
    }
    code_ = code;
    char buffer[kMaxMessageLength + 1];
    // A negative result from KitFormatTextV leaves an empty message, while the code is still
    // stored.
    if (KitFormatTextV(buffer, sizeof buffer, format, arguments) < 0)
        buffer[0] = 0;
    message_ = buffer;
}

} // namespace kit
