#pragma once
// A notification log that the embedded files skipped while it lives are told to, as an import's
// log is, with its notes read back in order.

#include "fileio/MediaExtractionScope.h"
#include "foundation/TempFolderList.h"
#include "foundation/UserNotification.h"
#include "foundation/UserNotificationEntry.h"

#include <string>
#include <vector>

namespace kit_test
{

class SkippedMediaLog
{
public:
    SkippedMediaLog() { log_.Init(); }

    // The details of the log's entry for problems met while reading or writing a file.
    std::vector<std::string> Notes() const
    {
        std::vector<std::string> notes;
        if (const kit::UserNotificationEntry* entry = log_.EntryById(kReadingFileEntry))
            for (int i = 0; i < entry->DetailCount(); ++i)
                notes.push_back(entry->DetailAt(i)->ConstChars());
        return notes;
    }

    static constexpr int kReadingFileEntry = 7;

private:
    kit::UserNotification log_{nullptr, "", "import"};
    kit::TempFolderList folders_;
    kit::MediaExtractionScope scope_{folders_, &log_};
};

} // namespace kit_test
