#include "foundation/TestHold.h"

#ifdef KESTROVA_TEST_HOOKS
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace kit
{

void HoldHereForTest([[maybe_unused]] const char* point)
{
#ifdef KESTROVA_TEST_HOOKS
    const char* wanted = std::getenv("KESTROVA_TEST_STOP");
    if (!wanted || std::strcmp(wanted, point) != 0)
        return;
    const char* resume = std::getenv("KESTROVA_TEST_RESUME");
    // Opened for reading and writing, a pipe opens at once and its read waits for a byte.
    const int fifo = resume ? open(resume, O_RDWR | O_CLOEXEC) : -1;
    std::raise(SIGSTOP);
    char byte;
    if (fifo >= 0)
    {
        while (read(fifo, &byte, 1) < 0 && errno == EINTR)
        {
        }
        close(fifo);
    }
#endif
}

} // namespace kit
