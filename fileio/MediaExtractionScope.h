// What an import lends the files its reader reads while it runs on this thread: the list that
// keeps the private temporary folders their embedded media had to go to (the importer's, so that
// the folders go with the importer, or with whoever takes them over), and the notification log
// told of embedded files that were skipped (null when there is none). Scopes nest; a file read
// outside every scope keeps its folders itself and tells no log.
#pragma once

namespace kit
{

class TempFolderList;
class UserNotification;

class MediaExtractionScope
{
public:
    MediaExtractionScope(TempFolderList& folders, UserNotification* log);
    ~MediaExtractionScope();
    MediaExtractionScope(const MediaExtractionScope&) = delete;
    MediaExtractionScope& operator=(const MediaExtractionScope&) = delete;

    // The innermost scope of this thread, or null.
    static MediaExtractionScope* Current();

    TempFolderList& Folders() const { return folders_; }
    UserNotification* Log() const { return log_; }

private:
    TempFolderList& folders_;
    UserNotification* log_;
    MediaExtractionScope* outer_;
};

} // namespace kit
