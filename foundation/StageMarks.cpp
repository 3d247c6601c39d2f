/*
 * Keeps one listener and its context in globals; MarkStageEnd passes each stage name to it, or
 * does nothing without one.
 */
#include "foundation/StageMarks.h"

namespace kit
{

namespace
{
StageListener gListener = nullptr;
void* gContext = nullptr;
} // namespace

void ListenToStages(StageListener listener, void* context)
{
    gListener = listener;
    gContext = context;
}

void MarkStageEnd(const char* stage)
{
    if (gListener)
        gListener(gContext, stage);
}

} // namespace kit
