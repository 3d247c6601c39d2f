// What an import lends the files its reader reads while it runs on this thread: the list that
// keeps the private temporary folders their embedded media had to go to (the importer's, so that
// the folders go with the importer, or with whoever takes them over). Scopes nest; a file read
// outside every scope keeps its folders itself.
#pragma once

namespace kit
{

class TempFolderList;

class MediaExtractionScope
{
public:
    explicit MediaExtractionScope(TempFolderList& folders);
    ~MediaExtractionScope();
    MediaExtractionScope(const MediaExtractionScope&) = delete;
    MediaExtractionScope& operator=(const MediaExtractionScope&) = delete;

    // The innermost scope of this thread, or null.
    static MediaExtractionScope* Current();

    TempFolderList& Folders() const { return folders_; }

private:
    TempFolderList& folders_;
    MediaExtractionScope* outer_;
};

} // namespace kit
