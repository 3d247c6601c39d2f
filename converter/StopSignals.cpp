#include "converter/StopSignals.h"

#include "converter/OutputStaging.h"
#include "foundation/ReplacingFile.h"
#include "foundation/TempFolderList.h"

#include <csignal>
#include <pthread.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace
{

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

[[noreturn]] void EndOnStop(sigset_t signals)
{
    int signal = 0;
    while (sigwait(&signals, &signal) != 0)
    {
    }
    // Each keeps its own kind from being made again once removed; media files first, as they
    // may lie in a temporary folder.
    kit::ReplacingFile::RemoveAllForStop();
    OutputStaging::RemoveAllForStop();
    kit::TempFolderList::RemoveAllForStop();
    // Ended by the signal itself, so that the shell and the caller see a stopped run, not a
    // failed one.
    std::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
    _exit(128 + signal);
}

} // namespace

void HandleStopSignals()
{
    std::signal(SIGXFSZ, SIG_IGN);
    sigset_t signals;
    sigemptyset(&signals);
    for (const int signal : kStopSignals)
    {
        struct sigaction current;
        // A blocked signal is kept for sigwait even when ignored: only those not ignored.
        if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler != SIG_IGN)
            sigaddset(&signals, signal);
    }
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &signals, &previous);
    try
    {
        std::thread(EndOnStop, signals).detach();
    }
    catch (const std::system_error&)
    {
        // No thread to wait for them: the signals end the program as before.
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    }
}
