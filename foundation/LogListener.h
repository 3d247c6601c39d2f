// Receivers of messages. The log listeners each own a Localizer for the "FBXLOG" language
// files; the console and file listeners take only "FbxLogMsg" messages and write one line each:
// local time "%Y-%m-%d %H:%M:%S", ": ", the kind word, ": ", the text. Listeners never own the
// messages they receive.
#pragma once

#include "foundation/KitString.h"

#include <cstddef>
#include <cstdio>

namespace kit
{

class FbxMessage;
class Localizer;

class MessageListener
{
public:
    virtual ~MessageListener() = default;
    virtual void OnMessage(FbxMessage* message) = 0;
};

class LogListener : public MessageListener
{
public:
    LogListener();
    LogListener(const LogListener&) = delete;
    LogListener& operator=(const LogListener&) = delete;
    ~LogListener() override;

    // Null only when memory ran out at construction.
    Localizer* LocalizerOf() const { return localizer_; }

private:
    Localizer* localizer_;
};

// Writes to the standard error stream, translated through the localizer's current table (the
// first message scans the localizer's folder); an empty text writes nothing.
class LogConsoleListener : public LogListener
{
public:
    void OnMessage(FbxMessage* message) override;
};

// Hands every message to a callback; nothing until one is set.
class LogCallbackListener : public LogListener
{
public:
    using Callback = void (*)(FbxMessage* message, void* userData);

    void SetCallback(Callback callback, void* userData);
    void OnMessage(FbxMessage* message) override;

private:
    Callback callback_ = nullptr;
    void* userData_ = nullptr;
};

// Writes untranslated lines to a file, each line break as CR LF. The file is opened without
// following a symbolic link at its last component; a file that cannot be opened leaves the
// listener without a file, and messages are then dropped.
class LogFileListener : public LogListener
{
public:
    ~LogFileListener() override;

    // Closes an open file and opens path, emptied when truncate is set, else for appending.
    void SetFile(const char* path, bool truncate);
    void CloseLogFile();
    bool HasFile() const { return file_ != nullptr; }
    const KitString& Path() const { return path_; }
    void OnMessage(FbxMessage* message) override;

private:
    KitString path_;
    FILE* file_ = nullptr;
};

// The local time now as "%Y-%m-%d %H:%M:%S" (19 characters); the buffer is cut to its size.
void FormatLogTimeStamp(char* buffer, size_t size);
// Every backslash-n pair becomes a line break, then every line break a CR LF pair.
KitString ExpandLineBreaks(const char* text);

} // namespace kit
