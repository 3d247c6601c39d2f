#include "engine/ProcessUtils.h"

#include "engine/SafeText.h"

#include <cstdio>
#include <cstdlib>

namespace Urho3D
{

namespace
{

void WriteLine(const String& text, std::FILE* stream)
{
    const String line = ConsoleLine(text);
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fputc('\n', stream);
}

} // namespace

void PrintLine(const String& text)
{
    WriteLine(text, stdout);
}

void ErrorExit(const String& message, int exitCode)
{
    if (!message.empty())
        WriteLine(message, stderr);
    // Nothing is left to release that the system does not take back at once: only the
    // buffered output needs writing.
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

} // namespace Urho3D
