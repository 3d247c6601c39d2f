#include "foundation/TempFolderList.h"

#include "foundation/KitPath.h"

#include <cstdlib>

namespace kit
{

TempFolderList::TempFolderList(TempFolderList&& other) noexcept
    : folders_(std::move(other.folders_))
{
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
    std::string pattern;
    const KitString name = KitString(prefix) + "XXXXXX";
    if (!KitPath::SystemPath(KitPath::JoinFolderAndName(KitPath::TempFolder(), name, false),
                             pattern) ||
        !::mkdtemp(pattern.data()))
        return KitString();
    folders_.push_back(pattern);
    return KitString((pattern + '/').c_str());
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
    for (const std::string& folder : folders_)
        KitPath::DeleteFolderTree(folder.c_str());
    folders_.clear();
}

} // namespace kit
