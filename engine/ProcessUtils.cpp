#include "engine/ProcessUtils.h"

#include <cstdio>
#include <cstdlib>

namespace Urho3D
{

void PrintLine(const String& text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
}

void ErrorExit(const String& message, int exitCode)
{
    if (!message.empty())
    {
        std::fwrite(message.data(), 1, message.size(), stderr);
        std::fputc('\n', stderr);
    }
    // Nothing is left to release that the system does not take back at once: only the
    // buffered output needs writing.
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

} // namespace Urho3D
