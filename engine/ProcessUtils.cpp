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
    std::fflush(stdout);
    std::exit(exitCode);
}

} // namespace Urho3D
