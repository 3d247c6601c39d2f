// Keeps a process alive when a file it has mapped is cut short while it is read (an exporter or a
// sync tool rewriting it in place). A read of a mapped page past the file's new end raises
// SIGBUS, which would end the process. For a mapping registered here the handler maps zero pages
// over the rest of the mapping instead, so that the read goes on and finds zeros, and records
// that the file changed; the reader learns it through the FileChangeWatch that was current on its
// thread when the file was mapped, and fails rather than trust what it read. The handler is
// async-signal-safe. A SIGBUS outside the registered mappings goes on to the handler installed
// before this one, or ends the process as it would have without it. A host program that replaces
// the handler later gets buffered reads instead of mappings for the files opened from then on.
// A file can also change without being cut short (written over in place, cut and extended with
// zeros, put in another's place): the watch also keeps what each file opened by path while it
// was current was at its opening, and finds the file changed once its path leads to anything
// else.
#pragma once

#include "foundation/FileStamp.h"

#include <atomic>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace kit
{

// How a reader tells that what it read is not one file's content.
inline constexpr char kFileChangedWhileRead[] = "File changed while it was read";

class FileChangeWatch
{
public:
    FileChangeWatch() = default;
    // The mappings still registered with it report to no watch any more.
    ~FileChangeWatch() { Reset(); }
    FileChangeWatch(const FileChangeWatch&) = delete;
    FileChangeWatch& operator=(const FileChangeWatch&) = delete;

    // Whether a file mapped while this watch was current was found cut short since the last
    // Reset, whether its mapping is still open or not.
    bool Changed() const;
    // Whether, since the last Reset, a file opened by path while this watch was current is not
    // what it was when it was opened, or was opened again and found another. Each such path is
    // looked at again: a system call, no read.
    bool OpenedFilesChanged() const;
    // Forgets what was found, the mappings registered with it so far and the files opened.
    void Reset();

    // Notes, with the watch current on this thread (if any), a file opened for reading by path
    // and what it was when it was opened. Opened again and found another, it has changed. Files
    // are noted and looked at again on the thread the watch is current on.
    static void NoteOpened(const char* path, const FileStamp& stamp);
    // The current watch (if any) stops watching the path: the kit removed that file itself.
    static void ForgetOpened(const char* path);

    // Makes a watch current on this thread while it lives: the files this thread opens meanwhile
    // report to it. Scopes nest.
    class Scope
    {
    public:
        explicit Scope(FileChangeWatch& watch);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        FileChangeWatch* outer_;
    };

    // The watch of this thread's innermost scope, or null.
    static FileChangeWatch* Current();

private:
    friend void UnregisterMappedFile(int registration);

    // Set when a registration of this watch ended with its file found cut short.
    std::atomic<bool> changed_{false};
    // The files opened by path while this watch was current, as they were at their opening, and
    // whether one was opened again and found another.
    std::vector<std::pair<std::string, FileStamp>> opened_;
    bool reopenedAsAnother_ = false;
};

// The most file mappings registered at one time.
constexpr int kMaxWatchedMappings = 256;

// Registers a read-only mapping of a file, before anything reads it, with the watch current on
// this thread (if any). -1 when faults in it cannot be caught (no handler is in place, or
// kMaxWatchedMappings mappings are registered): the file must then not be read through a mapping.
int RegisterMappedFile(const void* bytes, size_t length);
// Ends a registration before its mapping is unmapped; its watch learns whether the file was cut
// short. Nothing may read the mapping from then on.
void UnregisterMappedFile(int registration);

} // namespace kit
