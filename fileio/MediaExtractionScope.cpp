/*
 * A per-thread chain of scopes: each new scope becomes current and remembers the outer one, which
 * its destructor restores, so scopes must end innermost first.
 */
#include "fileio/MediaExtractionScope.h"

namespace kit
{

namespace
{
thread_local MediaExtractionScope* tCurrent = nullptr;
} // namespace

MediaExtractionScope::MediaExtractionScope(TempFolderList& folders, UserNotification* log)
    : folders_(folders), log_(log), outer_(tCurrent)
{
    tCurrent = this;
}

MediaExtractionScope::~MediaExtractionScope()
{
    tCurrent = outer_;
}

MediaExtractionScope* MediaExtractionScope::Current()
{
    return tCurrent;
}

} // namespace kit
