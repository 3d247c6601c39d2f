#include "fileio/FileChangeWatch.h"

#include "foundation/KitPath.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <span>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kit
{

namespace
{

// A registration's life: free, being filled or emptied (the handler passes it over), live.
enum RegistrationState : int
{
    kFree,
    kClaimed,
    kLive,
};

// What the handler reads is lock-free, so that it reads it safely whatever it interrupted.
struct Registration
{
    std::atomic<int> state{kFree};
    std::atomic<uintptr_t> begin{0};
    // The end of the mapping's last page.
    std::atomic<uintptr_t> end{0};
    std::atomic<bool> cut{false};
    std::atomic<FileChangeWatch*> watch{nullptr};
};
static_assert(std::atomic<uintptr_t>::is_always_lock_free &&
              std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

Registration gRegistrations[kMaxWatchedMappings];
// The registrations below this index are or were in use: the walks stop there, since a process
// mostly maps a file or two at a time.
std::atomic<int> gEverUsed{0};
uintptr_t gPageSize = 0;
// The handler that was in place before ours, for the faults that are not ours.
struct sigaction gEarlierAction;

thread_local FileChangeWatch* tCurrent = nullptr;

std::span<Registration> UsedRegistrations()
{
    return std::span<Registration>(gRegistrations,
                                   size_t(gEverUsed.load(std::memory_order_acquire)));
}

// Maps zero pages from the faulting page to the end of the registered mapping that holds the
// address, and marks the registration: every page after the first one past the file's new end
// lies past it too, so one fault stands for them all. False when no registration holds the
// address or the pages cannot be mapped.
bool ZeroFillFrom(uintptr_t address)
{
    for (Registration& registration : UsedRegistrations())
    {
        if (registration.state.load(std::memory_order_acquire) != kLive)
            continue;
        const uintptr_t begin = registration.begin.load(std::memory_order_relaxed);
        const uintptr_t end = registration.end.load(std::memory_order_relaxed);
        if (address < begin || address >= end)
            continue;
        // Marked before the zeros are there: a thread that reads them (a warming thread may
        // have met the cut first) and then asks its watch must hear of the change.
        registration.cut.store(true, std::memory_order_seq_cst);
        const uintptr_t page = address & ~(gPageSize - 1);
        // The system call itself: a sanitizer's wrapper of mmap need not be safe in a handler.
        return ::syscall(SYS_mmap, page, end - page, PROT_READ,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != -1;
    }
    return false;
}

// A SIGBUS that is not ours gets what it would have got without our handler.
void PassOn(int signal, siginfo_t* info, void* context)
{
    if ((gEarlierAction.sa_flags & SA_SIGINFO) && gEarlierAction.sa_sigaction)
    {
        gEarlierAction.sa_sigaction(signal, info, context);
        return;
    }
    const auto earlier = gEarlierAction.sa_handler;
    // A signal sent by someone (not a fault) that was ignored stays ignored.
    if (earlier == SIG_IGN && info->si_code <= 0)
        return;
    if (earlier != SIG_DFL && earlier != SIG_IGN)
    {
        earlier(signal);
        return;
    }
    // The default action ends the process once the handler returns, the signal being blocked
    // until then; a fault would only repeat.
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(SIGBUS, &fallback, nullptr);
    ::raise(SIGBUS);
}

void OnBusError(int signal, siginfo_t* info, void* context)
{
    const int savedErrno = errno;
    // Only a fault (a positive code) carries the address read; a sent signal never is ours.
    if (!(info && info->si_code > 0 && ZeroFillFrom(reinterpret_cast<uintptr_t>(info->si_addr))))
        PassOn(signal, info, context);
    errno = savedErrno;
}

bool InstallHandler()
{
    gPageSize = uintptr_t(::sysconf(_SC_PAGESIZE));
    struct sigaction action = {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESTART;
    sigemptyset(&action.sa_mask);
    return ::sigaction(SIGBUS, &action, &gEarlierAction) == 0;
}

// Whether our handler is in place, installing it the first time.
bool HandlerInPlace()
{
    static const bool installed = InstallHandler();
    struct sigaction current = {};
    return installed && ::sigaction(SIGBUS, nullptr, &current) == 0 &&
           (current.sa_flags & SA_SIGINFO) && current.sa_sigaction == OnBusError;
}

} // namespace

bool FileChangeWatch::Changed() const
{
    if (changed_.load(std::memory_order_relaxed))
        return true;
    for (const Registration& registration : UsedRegistrations())
        if (registration.state.load(std::memory_order_acquire) == kLive &&
            registration.watch.load(std::memory_order_relaxed) == this &&
            registration.cut.load(std::memory_order_seq_cst))
            return true;
    return false;
}

void FileChangeWatch::Reset()
{
    for (Registration& registration : UsedRegistrations())
    {
        FileChangeWatch* mine = this;
        if (registration.watch.load(std::memory_order_relaxed) == mine)
            registration.watch.compare_exchange_strong(mine, nullptr, std::memory_order_relaxed);
    }
    changed_.store(false, std::memory_order_relaxed);
    opened_.clear();
    reopenedAsAnother_ = false;
}

bool FileChangeWatch::OpenedFilesChanged() const
{
    if (reopenedAsAnother_)
        return true;
    for (const auto& [path, stamp] : opened_)
        if (FileStamp::OfPath(path.c_str()) != stamp)
            return true;
    return false;
}

void FileChangeWatch::NoteOpened(const char* path, const FileStamp& stamp)
{
    FileChangeWatch* watch = tCurrent;
    std::string system;
    if (!watch || !KitPath::SystemPath(path, system))
        return;
    for (const auto& [openedPath, openedStamp] : watch->opened_)
        if (openedPath == system)
        {
            // What a file read in several opens gives is one file's only when it is one file.
            if (openedStamp != stamp)
                watch->reopenedAsAnother_ = true;
            return;
        }
    watch->opened_.emplace_back(std::move(system), stamp);
}

void FileChangeWatch::ForgetOpened(const char* path)
{
    FileChangeWatch* watch = tCurrent;
    std::string system;
    if (!watch || !KitPath::SystemPath(path, system))
        return;
    std::erase_if(watch->opened_, [&system](const auto& opened) { return opened.first == system; });
}

FileChangeWatch::Scope::Scope(FileChangeWatch& watch) : outer_(tCurrent)
{
    tCurrent = &watch;
}

FileChangeWatch::Scope::~Scope()
{
    tCurrent = outer_;
}

FileChangeWatch* FileChangeWatch::Current()
{
    return tCurrent;
}

int RegisterMappedFile(const void* bytes, size_t length)
{
    if (!bytes || length == 0 || !HandlerInPlace())
        return -1;
    const uintptr_t begin = reinterpret_cast<uintptr_t>(bytes);
    for (int i = 0; i < kMaxWatchedMappings; ++i)
    {
        Registration& registration = gRegistrations[i];
        int expected = kFree;
        if (!registration.state.compare_exchange_strong(expected, kClaimed,
                                                        std::memory_order_acquire))
            continue;
        registration.begin.store(begin, std::memory_order_relaxed);
        registration.end.store((begin + length + gPageSize - 1) & ~(gPageSize - 1),
                               std::memory_order_relaxed);
        registration.cut.store(false, std::memory_order_relaxed);
        registration.watch.store(tCurrent, std::memory_order_relaxed);
        // The walks must reach this registration before anything reads its mapping.
        int used = gEverUsed.load(std::memory_order_relaxed);
        while (used <= i &&
               !gEverUsed.compare_exchange_weak(used, i + 1, std::memory_order_release))
        {
        }
        registration.state.store(kLive, std::memory_order_release);
        return i;
    }
    return -1;
}

void UnregisterMappedFile(int registration)
{
    if (registration < 0 || registration >= kMaxWatchedMappings)
        return;
    Registration& ending = gRegistrations[registration];
    ending.state.store(kClaimed, std::memory_order_release);
    FileChangeWatch* watch = ending.watch.exchange(nullptr, std::memory_order_relaxed);
    if (watch && ending.cut.load(std::memory_order_relaxed))
        watch->changed_.store(true, std::memory_order_relaxed);
    ending.state.store(kFree, std::memory_order_release);
}

} // namespace kit
