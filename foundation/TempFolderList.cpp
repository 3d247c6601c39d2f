/*
 * Makes owner-only folders under the temporary folder and keeps each one open and flock-locked for
 * as long as its list holds it. Make takes the cross-process turn on the temporary folder,
 * collects and locks the user's unheld folders of that prefix, then makes and locks the new folder
 * under ListedMutex and records it both in the list and in the process-wide ListedFolders. Only
 * after the turn is left are the collected folders deleted. RemoveAll and RemoveAllForStop delete
 * folders under the same mutex, so the stop never misses a folder being made.
 */
#include "foundation/TempFolderList.h"

#include "foundation/FolderRemoval.h"
#include "foundation/FolderTurn.h"
#include "foundation/KitPath.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kit
{

namespace
{
constexpr std::size_t kRandomCharacters = 6;
// A turn lasts a listing and a few calls; one held up longer (a stopped process) is not waited
// for: the folder is made without it.
constexpr std::chrono::milliseconds kTurnLimit{5000};
// O_NOFOLLOW and O_DIRECTORY make a name that is a link or a plain file fail to open, so only a
// real folder is locked.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// The folders of every list of the process, and the stop, take turns here.
std::mutex& ListedMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::vector<std::string>& ListedFolders()
{
    static std::vector<std::string> folders;
    return folders;
}

void Unlist(const std::string& path)
{
    auto& folders = ListedFolders();
    const auto found = std::find(folders.begin(), folders.end(), path);
    if (found != folders.end())
        folders.erase(found);
}

bool IsFolderName(const char* name, const char* prefix)
{
    const std::size_t length = std::strlen(prefix);
    // Only the prefix followed by exactly six characters counts: for prefix "ab", "ab12cdef" does
    // and "ab12cde" does not.
    return std::strncmp(name, prefix, length) == 0 &&
           std::strlen(name) == length + kRandomCharacters;
}

// The user's folders of the prefix in the open temporary folder that no process holds, each
// locked by this one now.
std::vector<std::pair<std::string, int>> TakeStaleFolders(int temp, const std::string& tempPath,
                                                          const char* prefix)
{
    std::vector<std::pair<std::string, int>> stale;
    // The listing reopens the already open temporary folder, so it reads the same folder the
    // caller took its turn on; closedir below also closes this descriptor.
    const int listing = openat(temp, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = listing >= 0 ? fdopendir(listing) : nullptr;
    if (!dir)
    {
        if (listing >= 0)
            close(listing);
        return stale;
    }
    while (const dirent* entry = readdir(dir))
    {
        if (!IsFolderName(entry->d_name, prefix))
            continue;
        const int folder = openat(temp, entry->d_name, kFolderFlags);
        struct stat info;
        // A folder that another process still holds fails the non-blocking lock and is left alone;
        // one that succeeds stays locked until it is deleted.
        if (folder >= 0 && fstat(folder, &info) == 0 && info.st_uid == geteuid() &&
            flock(folder, LOCK_EX | LOCK_NB) == 0)
            stale.emplace_back(tempPath + entry->d_name, folder);
        else if (folder >= 0)
            close(folder);
    }
    closedir(dir);
    return stale;
}
} // namespace

TempFolderList::TempFolderList(TempFolderList&& other) noexcept
    : folders_(std::move(other.folders_))
{
    // Clearing the source makes sure its destructor removes none of the folders now owned here.
    other.folders_.clear();
}

TempFolderList& TempFolderList::operator=(TempFolderList&& other) noexcept
{
    if (this != &other)
    {
        RemoveAll();
        folders_ = std::move(other.folders_);
        other.folders_.clear();
    }
    return *this;
}

TempFolderList::~TempFolderList()
{
    RemoveAll();
}

KitString TempFolderList::Make(const char* prefix)
{
    std::string temp;
    if (!KitPath::SystemPath(KitPath::TempFolder(), temp))
        return KitString();
    if (temp.empty() || temp.back() != '/')
        temp += '/';
    const int tempFolder = open(temp.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (tempFolder < 0)
        return KitString();
    std::vector<std::pair<std::string, int>> stale;
    std::string pattern = temp + prefix + std::string(kRandomCharacters, 'X');
    bool made = false;
    {
        FolderTurn turn;
        turn.Take(tempFolder, kTurnLimit);
        stale = TakeStaleFolders(tempFolder, temp, prefix);
        const std::lock_guard<std::mutex> listed(ListedMutex());
        // mkdtemp writes the six random characters into pattern in place, so from here on pattern
        // is the new folder's path.
        if (mkdtemp(pattern.data()))
        {
            made = true;
            const int lock = open(pattern.c_str(), kFolderFlags);
            if (lock >= 0)
                flock(lock, LOCK_EX | LOCK_NB);
            folders_.push_back({pattern, lock});
            ListedFolders().push_back(pattern);
        }
    }
    close(tempFolder);
    for (const auto& [path, lock] : stale)
    {
        // Stale folders are deleted outside the turn while their lock descriptors stay open; each
        // is closed only once its tree is gone.
        KitPath::DeleteFolderTree(path.c_str());
        close(lock);
    }
    return made ? KitString((pattern + '/').c_str()) : KitString();
}

void TempFolderList::TakeOver(TempFolderList& other)
{
    if (&other == this)
        return;
    folders_.insert(folders_.end(), other.folders_.begin(), other.folders_.end());
    other.folders_.clear();
}

void TempFolderList::RemoveAll()
{
    if (folders_.empty())
        return;
    const std::lock_guard<std::mutex> listed(ListedMutex());
    for (const Folder& folder : folders_)
    {
        KitPath::DeleteFolderTree(folder.path.c_str());
        if (folder.lock >= 0)
            close(folder.lock);
        Unlist(folder.path);
    }
    folders_.clear();
}

void TempFolderList::RemoveAllForStop()
{
    // Held until the process ends.
    ListedMutex().lock();
    for (const std::string& path : ListedFolders())
        RemoveFolderUntilGone(path);
}

} // namespace kit
