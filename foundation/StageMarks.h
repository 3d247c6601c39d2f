// Where a long operation spends its time, for the programs that measure it: the operation marks
// the end of each of its stages by name, and a listener installed by a measuring program (a
// benchmark) hears every mark and keeps the time. With no listener a mark costs a load and a
// branch. Process-wide and single-threaded, like the readers that mark.
#pragma once

namespace kit
{
// Hears the end of a stage; the name lives only during the call.
using StageListener = void (*)(void* context, const char* stage);

// Installs the listener (null stops listening).
void ListenToStages(StageListener listener, void* context);
void MarkStageEnd(const char* stage);
} // namespace kit
