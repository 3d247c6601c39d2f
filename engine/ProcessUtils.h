#pragma once
// Console output of the program: a line on standard output, or a fatal message on
// standard error followed by the process exit. Both write the text as one console line
// (ConsoleLine): names quoted in it can neither break the line nor command the terminal.

#include "engine/Containers.h"

namespace Urho3D
{

// Writes the text and a newline to standard output.
void PrintLine(const String& text);
// Writes the text and a newline to standard error (nothing for an empty text), then ends
// the process with the exit code once the buffered output is written, without destructors
// or exit handlers.
[[noreturn]] void ErrorExit(const String& message = String(), int exitCode = 1);

} // namespace Urho3D
