// The folders that belong to an open file, and the extraction of its embedded media.
#include "fileio/FieldFile.h"
#include "fileio/MediaExtractionScope.h"
#include "fileio/MediaRecords.h"
#include "objects/XRefManager.h"
#include "foundation/KitFileUtil.h"
#include "foundation/KitMemory.h"
#include "foundation/KitPath.h"
#include "foundation/ReplacingFile.h"
#include "foundation/SystemRoots.h"
#include "foundation/TempFolderList.h"
#include "foundation/UserNotification.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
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

// The last component of a path named by a file, or "" when it is not a usable file name, with
// the reason in fault.
KitString SafeFileName(const char* path, const char*& fault)
{
    KitString name = KitPath::NamePart(path, true);
    fault = MediaNameFault(name);
    if (fault)
        return KitString();
    for (const char* c = name; *c; ++c)
        if (static_cast<unsigned char>(*c) < 0x20 || *c == 0x7f)
        {
            fault = "its name holds control characters";
            return KitString();
        }
    return name;
}

// The numbered folder of the k-th media of one name: its name "k", and "k/" to join.
struct NumberedFolder
{
    explicit NumberedFolder(int k)
    {
        std::snprintf(name, sizeof name, "%d", k);
        std::snprintf(text, sizeof text, "%d/", k);
    }
    char name[16];
    char text[16];
};

// The notification-log entry of problems met while reading a file.
constexpr int kReadingFileEntry = 7;
constexpr int kWarningLevel = 2;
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
    if (folder.IsEmptyText())
        return false;
    const bool existed = KitFileUtil::PathExists(folder);
    if (!KitPath::MakeFolders(folder) || !mediaHandle_.Open(folder))
        return false;
    mediaFolder_ = WithTrailingSlash(folder);
    madeMediaFolder_ = existed ? KitString() : mediaFolder_;
    // Runs that were killed while they wrote here leave their temporary files behind.
    if (existed)
        ReplacingFile::RemoveStale(mediaHandle_);
    return true;
}

KitString FieldFile::MediaFolderBeside() const
{
    std::string system;
    if (givenPath_.IsEmptyText() || !KitPath::SystemPath(givenPath_, system) ||
        !MayMakeFolderBeside(system.c_str()))
        return KitString();
    return KitPath::ReplaceExtension(givenPath_, ".fbm");
}

void FieldFile::RemoveMadeMediaFolder()
{
    // Only an empty folder is removed; one that holds anything, or a link put in its place,
    // stays.
    std::string system;
    if (!madeMediaFolder_.IsEmptyText() && KitPath::SystemPath(madeMediaFolder_, system))
        ::rmdir(system.c_str());
    madeMediaFolder_ = KitString();
}

KitString FieldFile::MediaFolderName() const
{
    return KitPath::ReplaceExtension(KitPath::NamePart(givenPath_, true), ".fbm");
}

bool FieldFile::UsePrivateMediaFolder()
{
    return !PrivateTempFolder().IsEmptyText() &&
           UseMediaFolder(KitPath::JoinFolderAndName(privateTemp_, MediaFolderName(), false));
}

FolderHandle* FieldFile::FolderFor(const KitString& folder)
{
    FolderHandle* handle = &otherHandle_;
    if (folder == mediaFolder_)
        handle = &mediaHandle_;
    else if (folder == privateTemp_)
        handle = &privateHandle_;
    else if (!(folder == otherFolder_))
    {
        otherFolder_ = folder;
        otherHandle_.Close();
    }
    if (!handle->IsOpen())
        handle->Open(folder);
    return handle->IsOpen() ? handle : nullptr;
}

const FolderHandle* FieldFile::MediaFolderHandle()
{
    return mediaFolder_.IsEmptyText() ? nullptr : FolderFor(mediaFolder_);
}

void FieldFile::NoteSkippedMedia(const char* file, const char* reason)
{
    ++skippedMedia_;
    MediaExtractionScope* scope = MediaExtractionScope::Current();
    UserNotification* log = scope ? scope->Log() : nullptr;
    if (!log)
        return;
    log->RegisterEntry(kReadingFileEntry, "Reading or writing file.",
                       "While reading or writing a file the following notifications have been "
                       "raised.",
                       kWarningLevel);
    KitString detail =
        KitString("The embedded file ") + file + " was not written: " + reason + ".";
    log->AppendDetail(kReadingFileEntry, detail);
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
        KitString mediaName = MediaFolderName();
        // A candidate in whose place a link stands is passed over.
        bool found =
            (extractFolder && *extractFolder &&
             UseMediaFolder(KitPath::JoinFolderAndName(KitPath::Normalize(extractFolder),
                                                       mediaName, false))) ||
            (manager && TryMediaFolderUnder(
                            manager->FindUrlForName(kit::XRefManager::kEmbeddedFileProject),
                            mediaName)) ||
            UseMediaFolder(MediaFolderBeside()) ||
            (manager && TryMediaFolderUnder(
                            manager->FindUrlForName(kit::XRefManager::kTemporaryFileProject),
                            mediaName));
        if (!found)
            UsePrivateMediaFolder();
    }
    path = mediaFolder_;
    return !mediaFolder_.IsEmptyText();
}

KitString FieldFile::MediaFolder(bool create, const char* extractFolder)
{
    if (create && mediaFolder_.IsEmptyText() && !noMediaFolder_)
    {
        KitString found;
        // A folder beside the file that cannot be made (no room, no rights) or opens as no real
        // folder (a link in its place) takes no media: they go to the private folder. Where
        // neither can be made, the media are skipped; the file itself is sound.
        noMediaFolder_ =
            !(xrefs_ && FindMediaFolder(xrefs_, found, extractFolder)) &&
            !(!givenPath_.IsEmptyText() &&
              (UseMediaFolder(MediaFolderBeside()) || UsePrivateMediaFolder()));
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
    const int number = FreeMediaNumber(base, name);
    if (number < 0)
        return false;
    if (number == 0)
    {
        path = base + name;
        return true;
    }
    const NumberedFolder numbered(number);
    path = base + numbered.text + name;
    if (create)
        KitPath::MakeFolders(base + numbered.text);
    return true;
}

int FieldFile::FreeMediaNumber(const KitString& base, const char* name)
{
    const KitString path = base + name;
    if (!extracted_.Lookup(path))
        return 0;
    std::string key(path.ConstChars());
    for (char& c : key)
        c = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    int& first = firstFreeMediaNumbers_.try_emplace(key, 1).first->second;
    // Each extraction adds at most two entries, so a free number is found within their count.
    // Entries are only forgotten right after they were added, so the smaller numbers stay taken.
    const int last = first + extracted_.Count();
    for (int k = first; k <= last; ++k)
    {
        ++mediaNumbersTried_;
        if (!extracted_.Lookup(base + NumberedFolder(k).text + name))
        {
            first = k;
            return k;
        }
    }
    return -1;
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

bool FieldFile::ExtractEmbeddedMedia(KitString& path, KitString& relativeName,
                                     const char* targetFolder, bool* written)
{
    if (written)
        *written = false;
    const char* fault = nullptr;
    KitString name = SafeFileName(path, fault);
    if (fault)
    {
        NoteSkippedMedia(NamedMedia(path), fault);
        return false;
    }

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

    // Where this path was extracted before, or a new file in an opened folder under a name no
    // one has used, written beside it and renamed over it once complete.
    bool haveResult = false;
    bool skipped = false;
    KitString target;
    // Where a new file was refused last, and why ("" while none was).
    KitString refused;
    KitString refusal;
    FolderHandle numberedFolder;
    std::optional<ReplacingFile> file;
    auto tryFolder = [&](const KitString& into) {
        KitString inside;
        if (into.IsEmptyText() || !KitPath::JoinInsideFolder(into, name, inside))
            return;
        const KitString base = WithTrailingSlash(KitPath::FolderPart(inside));
        const int number = FreeMediaNumber(base, name);
        FolderHandle* in = number < 0 ? nullptr : FolderFor(into);
        if (!in)
            return;
        target = base + name;
        if (number > 0)
        {
            const NumberedFolder numbered(number);
            if (!in->OpenSubfolder(numbered.name, numberedFolder))
                return;
            in = &numberedFolder;
            target = base + numbered.text + name;
        }
        const FolderHandle::EntryKind kind = in->KindOf(name);
        if (kind == FolderHandle::EntryKind::Link)
        {
            skipped = true;
            return;
        }
        if (kind == FolderHandle::EntryKind::Other)
        {
            refused = target;
            refusal = "something that is no file stands under its name";
            return;
        }
        file.emplace(*in, name);
        if (file->Begin())
        {
            haveResult = true;
            return;
        }
        refused = target;
        refusal = std::strerror(file->Error());
        file.reset();
        if (status_->Code() != KitStatus::InvalidFile)
            status_->Reset();
        // A folder that takes no new file keeps a file left by an earlier run as the result.
        haveResult = kind == FolderHandle::EntryKind::File;
    };
    bool extractedBefore = false;
    if (const char* before = extracted_.Lookup(path))
    {
        target = before;
        haveResult = true;
        extractedBefore = true;
    }
    else
    {
        tryFolder(folder);
    }
    if (!skipped && !haveResult)
        tryFolder(PrivateTempFolder());
    if (skipped)
    {
        NoteSkippedMedia(target, kLinkInPlaceOfMedia);
        return false;
    }
    // What follows may still find a file of that name, but not this content.
    if (!extractedBefore && !file)
    {
        if (!refusal.IsEmptyText())
            NoteSkippedMedia(refused, refusal);
        else
            NoteSkippedMedia(NamedMedia(path), kNoMediaFolder);
    }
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

    if (file)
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
            if (lastHeldBytes && !writeFailed && !file->Write(bytes, size_t(length)))
                writeFailed = true;
        }
        if (writeFailed || !lastHeldBytes || !file->Commit())
        {
            // A record without content, or a failed write: the file under the name stays as it
            // was, and nothing else is left behind.
            ForgetExtraction(path);
            ForgetExtraction(target);
            if (writeFailed || lastHeldBytes)
                NoteSkippedMedia(target, std::strerror(file->Error()));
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
