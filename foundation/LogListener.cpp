/*
 * Holds the log listeners. Each one receives messages and writes those of class FbxLogMsg as
 * "stamp: KIND: text". The console listener renders text through the current translation table and
 * writes to stderr. The file listener renders untranslated text, turns line breaks into CR LF, and
 * writes to a file opened without following a link. The callback listener passes every message on
 * unchanged.
 */
#include "foundation/LogListener.h"

#include "foundation/FbxLogMsg.h"
#include "foundation/KitFormat.h"
#include "foundation/KitMemory.h"
#include "foundation/KitPath.h"
#include "foundation/Localizer.h"

#include <ctime>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace kit
{

namespace
{

constexpr int kRenderBufferSize = 1024;
// "YYYY-MM-DD HH:MM:SS" is 19 bytes plus the terminator.
constexpr size_t kTimeStampSize = 20;

KitString LogLine(const FbxLogMsg& message, const char* text)
{
    char stamp[kTimeStampSize];
    FormatLogTimeStamp(stamp, sizeof stamp);
    return KitString(stamp) + ": " + message.KindText() + ": " + text + "\n";
}

// Opens for writing without following a symbolic link in the last component, so a link
// planted under the log's name cannot redirect the output.
FILE* OpenLogFile(const char* path, bool truncate)
{
    std::string system;
    if (!path || !KitPath::SystemPath(path, system))
        return nullptr;
    int flags = O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY;
    // Truncating opens the file write-only and empties it; otherwise it opens read-write and
    // appends. Mode 0666 is still reduced by the umask.
    flags |= truncate ? O_WRONLY | O_TRUNC : O_RDWR | O_APPEND;
    int descriptor = ::open(system.c_str(), flags, 0666);
    if (descriptor < 0)
        return nullptr;
    FILE* file = ::fdopen(descriptor, truncate ? "w" : "a+");
    // When fdopen fails, the descriptor would stay open, so it is closed here.
    if (!file)
        ::close(descriptor);
    return file;
}

} // namespace

LogListener::LogListener() : localizer_(Localizer::Create())
{
    if (localizer_)
        localizer_->SetPrefix("FBXLOG");
}

LogListener::~LogListener()
{
    Localizer::Destroy(localizer_);
}

void LogConsoleListener::OnMessage(FbxMessage* message)
{
    if (!message || !message->IsOfClass("FbxLogMsg"))
        return;
    const auto& logMessage = static_cast<const FbxLogMsg&>(*message);
    char text[kRenderBufferSize] = "";
    const TranslationTable* table = LocalizerOf() ? LocalizerOf()->CurrentTable() : nullptr;
    logMessage.RenderText(text, sizeof text, table);
    // An empty rendering prints nothing on the console, while the file listener still writes its
    // line.
    if (text[0] == 0)
        return;
    std::fprintf(stderr, "%s", LogLine(logMessage, text).ConstChars());
    std::fflush(stderr);
}

void LogCallbackListener::SetCallback(Callback callback, void* userData)
{
    callback_ = callback;
    userData_ = userData;
}

void LogCallbackListener::OnMessage(FbxMessage* message)
{
    if (callback_)
        callback_(message, userData_);
}

LogFileListener::~LogFileListener()
{
    CloseLogFile();
}

void LogFileListener::SetFile(const char* path, bool truncate)
{
    CloseLogFile();
    // The path is kept even when opening fails; file_ is then null and OnMessage drops messages.
    path_ = path;
    file_ = OpenLogFile(path, truncate);
}

void LogFileListener::CloseLogFile()
{
    if (file_)
    {
        std::fclose(file_);
        file_ = nullptr;
    }
}

void LogFileListener::OnMessage(FbxMessage* message)
{
    if (!file_ || !message || !message->IsOfClass("FbxLogMsg"))
        return;
    const auto& logMessage = static_cast<const FbxLogMsg&>(*message);
    char text[kRenderBufferSize] = "";
    logMessage.RenderText(text, sizeof text, nullptr);
    std::fprintf(file_, "%s", ExpandLineBreaks(LogLine(logMessage, text)).ConstChars());
    std::fflush(file_);
}

void FormatLogTimeStamp(char* buffer, size_t size)
{
    if (!buffer || size == 0)
        return;
    std::time_t now = std::time(nullptr);
    std::tm local;
    char full[kTimeStampSize + 12];
    if (!localtime_r(&now, &local) ||
        std::strftime(full, sizeof full, "%Y-%m-%d %H:%M:%S", &local) == 0)
        full[0] = 0;
    // The caller's buffer receives the stamp, or empty text when the time could not be converted
    // or formatted.
    KitFormatText(buffer, size, "%s", full);
}

KitString ExpandLineBreaks(const char* text)
{
    text = text ? text : "";
    // Each break, whether written as "\n" or as a byte, becomes two bytes.
    size_t length = 0;
    for (const char* p = text; *p; ++p)
    {
        // Example: "a" newline "b" counts 4, and "a\nb" written with a backslash also counts 4;
        // both become "a", CR, LF, "b".
        length += *p == '\n' || (p[0] == '\\' && p[1] == 'n') ? 2 : 1;
        if (p[0] == '\\' && p[1] == 'n')
            ++p;
    }
    KitString result;
    // Empty input allocates nothing and returns an empty string.
    char* out = length ? result.AllocBuffer(length) : nullptr;
    if (!out)
        return result;
    for (const char* p = text; *p; ++p)
    {
        bool escaped = p[0] == '\\' && p[1] == 'n';
        if (*p == '\n' || escaped)
        {
            *out++ = '\r';
            *out++ = '\n';
            p += escaped;
        }
        else
            *out++ = *p;
    }
    return result;
}

} // namespace kit
