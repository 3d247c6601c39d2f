// The folders that belong to an open file, and the extraction of its embedded media.
#include "fileio/FieldFile.h"
#include "fileio/MediaExtractionScope.h"
#include "objects/XRefManager.h"
#include "foundation/KitFileUtil.h"
#include "foundation/KitMemory.h"
#include "foundation/KitPath.h"
#include "foundation/TempFolderList.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace kit
{

namespace
{
bool EndsWithSeparator(const KitString& path)
{
    size_t length = path.Length();
    return length > 0 && (path[length - 1] == '/' || path[length - 1] == '\\');
}

KitString WithTrailingSlash(const KitString& path)
{
    return path.IsEmptyText() || EndsWithSeparator(path) ? path : path + "/";
}

// The folder name that keeps the media of different files with one name apart: the Adler-32
// checksum of the path in lower case, in upper-case hexadecimal.
KitString PathChecksumName(const char* path)
{
    KitString lower = KitString(path).ToLowerCopy();
    uLong checksum = adler32(1, reinterpret_cast<const Bytef*>(lower.ConstChars()),
                             uInt(lower.Length()));
    char text[32];
    std::snprintf(text, sizeof text, "%lX", static_cast<unsigned long>(checksum));
    return KitString(text);
}

// The last component of a path named by a file, or "" when it is not a usable file name.
KitString SafeFileName(const char* path)
{
    KitString name = KitPath::NamePart(path, true);
    if (name.IsEmptyText() || name == "." || name == "..")
        return KitString();
    for (const char* c = name; *c; ++c)
        if (static_cast<unsigned char>(*c) < 0x20 || *c == 0x7f)
            return KitString();
    return name;
}

bool IsRegularFile(const char* path)
{
    std::string system;
    struct stat status;
    return KitPath::SystemPath(path, system) && ::lstat(system.c_str(), &status) == 0 &&
           S_ISREG(status.st_mode);
}
} // namespace

const char* FieldFile::JoinFileFolder(const char* name)
{
    scratch_ = KitPath::JoinFolderAndName(projectFolder_, name, true);
    return scratch_;
}

const char* FieldFile::ResolveRelativePath(const char* path)
{
    scratch_ = KitPath::RelativeFileName(WithTrailingSlash(projectFolder_), path);
    return scratch_;
}

const char* FieldFile::RelativeFolderPath(const char* folder)
{
    scratch_ = KitPath::RelativeFolderPath(WithTrailingSlash(projectFolder_), folder);
    return scratch_;
}

KitString FieldFile::DataFolder(bool create, const char* extension)
{
    // A file opened from a stream or memory has no name to put a folder beside.
    if (givenPath_.IsEmptyText())
        return KitString();
    KitString folder = WithTrailingSlash(KitPath::ReplaceExtension(givenPath_, extension));
    if (KitPath::IsExistingFolder(folder))
        return folder;
    if (!create)
        return KitString();
    if (!KitPath::MakeFolders(folder))
        status_->SetFormatted(KitStatus::UnknownError, "Unable to create directory %s",
                              folder.ConstChars());
    return folder;
}

KitString FieldFile::PrivateTempFolder()
{
    // The system's temporary folder is shared: media go to a folder of this process's own, made
    // with owner-only rights, so that no one else can place files or links in it. It goes with
    // the import that made it, or with this file outside any import.
    if (privateTemp_.IsEmptyText())
    {
        MediaExtractionScope* scope = MediaExtractionScope::Current();
        privateTemp_ = (scope ? scope->Folders() : ownTempFolders_).Make("kestrova-media-");
    }
    return privateTemp_;
}

bool FieldFile::UseMediaFolder(const KitString& folder)
{
    if (folder.IsEmptyText() || !KitPath::MakeFolders(folder))
        return false;
    mediaFolder_ = WithTrailingSlash(folder);
    return true;
}

bool FieldFile::TryMediaFolderUnder(const char* projectFolder, const KitString& mediaName)
{
    if (!projectFolder || !*projectFolder || !KitPath::MakeFolders(projectFolder))
        return false;
    if (givenPath_.IsEmptyText())
        return UseMediaFolder(projectFolder);
    KitString checksumFolder =
        KitPath::JoinFolderAndName(projectFolder, PathChecksumName(givenPath_), false);
    return KitPath::MakeFolders(checksumFolder) &&
           UseMediaFolder(KitPath::JoinFolderAndName(checksumFolder, mediaName, false));
}

bool FieldFile::FindMediaFolder(kit::XRefManager* manager, KitString& path,
                                const char* extractFolder)
{
    if (mediaFolder_.IsEmptyText())
    {
        KitString mediaName = KitPath::ReplaceExtension(KitPath::NamePart(givenPath_, true), ".fbm");
        bool found =
            (extractFolder && *extractFolder &&
             UseMediaFolder(KitPath::JoinFolderAndName(KitPath::Normalize(extractFolder),
                                                       mediaName, false))) ||
            (manager && TryMediaFolderUnder(
                            manager->FindUrlForName(kit::XRefManager::kEmbeddedFileProject),
                            mediaName)) ||
            (!givenPath_.IsEmptyText() &&
             UseMediaFolder(KitPath::ReplaceExtension(givenPath_, ".fbm"))) ||
            (manager && TryMediaFolderUnder(
                            manager->FindUrlForName(kit::XRefManager::kTemporaryFileProject),
                            mediaName));
        if (!found && !PrivateTempFolder().IsEmptyText())
            UseMediaFolder(KitPath::JoinFolderAndName(privateTemp_, mediaName, false));
    }
    path = mediaFolder_;
    return !mediaFolder_.IsEmptyText();
}

KitString FieldFile::MediaFolder(bool create, const char* extractFolder)
{
    if (create && mediaFolder_.IsEmptyText())
    {
        KitString found;
        if (!xrefs_ || !FindMediaFolder(xrefs_, found, extractFolder))
            mediaFolder_ = DataFolder(true, ".fbm");
    }
    return mediaFolder_;
}

KitString FieldFile::TemplatesFolder(const char* dottedName, bool create)
{
    if (create && mediaFolder_.IsEmptyText())
        MediaFolder(true, nullptr);
    if (mediaFolder_.IsEmptyText())
        return KitString();
    KitString folder = KitPath::JoinFolderAndName(KitPath::Normalize(mediaFolder_), "templates",
                                                  false);
    KitPath::MakeFolders(folder);
    // Each token but the last names a folder; tokens come from files, so each must stay inside.
    KitString name(dottedName);
    int tokens = name.CountTokens(".");
    for (int i = 0; i + 1 < tokens; ++i)
    {
        KitString inside;
        if (!KitPath::JoinInsideFolder(folder, name.TokenAt(i, "."), inside))
            return KitString();
        folder = inside;
        KitPath::MakeFolders(folder);
    }
    return folder;
}

bool FieldFile::UniqueMediaPath(const char* folder, const char* name, KitString& path,
                                bool create)
{
    KitString base = WithTrailingSlash(KitString(folder));
    path = base + name;
    if (!extracted_.Lookup(path))
        return true;
    std::string key(path.ConstChars());
    for (char& c : key)
        c = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    int& first = firstFreeMediaNumbers_.try_emplace(key, 1).first->second;
    // Each extraction adds at most two entries, so a free number is found within their count.
    // Entries are only forgotten right after they were added, so the smaller numbers stay taken.
    const int last = first + extracted_.Count();
    for (int k = first; k <= last; ++k)
    {
        char numbered[16];
        std::snprintf(numbered, sizeof numbered, "%d/", k);
        path = base + numbered + name;
        ++mediaNumbersTried_;
        if (!extracted_.Lookup(path))
        {
            first = k;
            if (create)
                KitPath::MakeFolders(base + numbered);
            return true;
        }
    }
    return false;
}

void FieldFile::ForgetExtraction(const char* path)
{
    int index;
    extracted_.Lookup(path, &index);
    if (index < 0)
        return;
    FreeAndNull(extracted_.ValueSlotAt(index));
    extracted_.EraseAt(index);
}

int FieldFile::CreateMediaFile(const KitString& path)
{
    std::string system;
    if (!KitPath::SystemPath(path, system))
        return -1;
    return ::open(system.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
}

bool FieldFile::ExtractEmbeddedMedia(KitString& path, KitString& relativeName,
                                     const char* targetFolder, bool* written)
{
    if (written)
        *written = false;
    KitString name = SafeFileName(path);
    if (name.IsEmptyText())
        return false;

    KitString folder;
    if (targetFolder && *targetFolder)
    {
        folder = WithTrailingSlash(KitString(targetFolder));
        KitPath::MakeFolders(folder);
    }
    else
    {
        folder = givenPath_.IsEmptyText() ? PrivateTempFolder() : MediaFolder(true, nullptr);
    }

    // Where this path was extracted before, or a new target that no one has used.
    bool haveResult = false;
    bool toWrite = false;
    int descriptor = -1;
    KitString target;
    auto tryFolder = [&](const KitString& into) {
        KitString inside;
        if (into.IsEmptyText() || !KitPath::JoinInsideFolder(into, name, inside) ||
            !UniqueMediaPath(KitPath::FolderPart(inside), name, target, true))
            return;
        descriptor = CreateMediaFile(target);
        if (descriptor >= 0)
        {
            haveResult = toWrite = true;
            return;
        }
        if (status_->Code() != KitStatus::InvalidFile)
            status_->Reset();
        // A file left by an earlier run is reused, but never through a link.
        haveResult = IsRegularFile(target);
    };
    if (const char* before = extracted_.Lookup(path))
    {
        target = before;
        haveResult = true;
    }
    else
    {
        tryFolder(folder);
    }
    if (!haveResult || !(KitFileUtil::PathExists(target) || KitFileUtil::PathExists(path)))
    {
        if (!haveResult)
            tryFolder(PrivateTempFolder());
        if (!haveResult)
        {
            if (KitFileUtil::PathExists(path))
            {
                relativeName = ResolveRelativePath(path);
                return true;
            }
            target = KitPath::JoinFolderAndName(KitPath::WorkingFolder(), relativeName, false);
            if (!KitFileUtil::PathExists(target))
                return false;
        }
    }

    if (toWrite)
    {
        extracted_.Insert(path, KitDuplicateText(target));
        extracted_.Insert(target, KitDuplicateText(target));
        bool lastHeldBytes = false;
        bool writeFailed = false;
        int values = ValueCount();
        for (int i = 0; i < values; ++i)
        {
            int32_t length = 0;
            const uint8_t* bytes = NextBytes(&length);
            lastHeldBytes = length > 0;
            if (lastHeldBytes && ::write(descriptor, bytes, size_t(length)) != ssize_t(length))
                writeFailed = true;
        }
        ::close(descriptor);
        if (!lastHeldBytes || writeFailed)
        {
            // A record without content, or a failed write: nothing is left behind.
            KitFileUtil::DeleteFile(target);
            ForgetExtraction(path);
            ForgetExtraction(target);
            return false;
        }
        if (written)
            *written = true;
    }
    path = target;
    relativeName = ResolveRelativePath(target);
    return true;
}

} // namespace kit
