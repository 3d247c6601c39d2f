// Opening a file, its header, the version gate and the header extension.
#include "fileio/FieldFile.h"

#include "fileio/ByteOrder.h"
#include "fileio/FieldScope.h"
#include "fileio/FileHeaderInfo.h"
#include "foundation/KitFile.h"
#include "foundation/KitMemory.h"
#include "foundation/KitPath.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <sys/stat.h>

namespace kit
{

namespace
{
// Magic in bytes 0 to 21, the byte-order flag at 22 and the 32-bit version at 23 to 26, so 27
// bytes in all.
constexpr uint64_t kBinaryHeaderSize = 27;
// Versions 7401 to 7499 lie between the two bounds, so the width check accepts either record width
// for them.
constexpr int32_t kLastNarrowVersion = 7400;
constexpr int32_t kFirstWideVersion = 7500;
// The largest major an ASCII first line gives: major * 1000 + 999 still fits an int32_t.
constexpr int kMaxHeaderMajor = 999999;

// A binary magic: one word of ASCII letters, " FBX Binary", blanks up to byte 20, a NUL at
// byte 20, then 0x1A (the writers' names differ; the pattern does not).
bool IsBinaryMagic(const uint8_t* header)
{
    static const char kMiddle[] = " FBX Binary";
    const size_t middleLength = sizeof kMiddle - 1;
    size_t word = 0;
    // The word ends at the first non-letter or at byte 20. A seven-letter word puts the middle at
    // bytes 7 to 17 and blanks at 18 and 19.
    while (word < 20 && std::isalpha(header[word]))
        ++word;
    // An empty word, or one too long for the middle to end by byte 20, is no magic.
    if (word == 0 || word + middleLength > 20 ||
        std::memcmp(header + word, kMiddle, middleLength) != 0)
        return false;
    for (size_t i = word + middleLength; i < 20; ++i)
        if (header[i] != ' ')
            return false;
    return header[20] == 0 && header[21] == 0x1A;
}

bool IsRegularFile(const char* path)
{
    std::string system;
    struct stat status;
    // stat follows links, so a link to a regular file passes; a missing path, a folder or a device
    // gives false.
    return path && KitPath::SystemPath(path, system) && ::stat(system.c_str(), &status) == 0 &&
           S_ISREG(status.st_mode);
}
} // namespace

FieldFile::FieldFile(KitStatus* status, bool wideRecords)
    : status_(status ? status : &ownStatus_), wide_(wideRecords),
      extracted_(20, false)
{
    status_->Reset();
    ResetState();
}

FieldFile::~FieldFile()
{
    CloseFile();
}

bool FieldFile::CloseFile()
{
    ResetState();
    return true;
}

void FieldFile::ResetState()
{
    // The section's scopes read from bytes_, and bytes_ may view the stream's memory, so they go
    // in that order.
    CloseSection();
    KitDelete(cachedSection0_);
    cachedSection0_ = nullptr;
    // The bytes may be a view of the stream's mapping: release them first.
    bytes_.Release();
    if (stream_)
        stream_->Close();
    KitDelete(stream_);
    stream_ = nullptr;
    version2000_ = false;
    foundCorrupt_ = false;
    binary_ = false;
    swap_ = false;
    encrypted_ = false;
    version_ = kFirstWideVersion;
    sectionStarts_.Clear();
    sectionVersions_.Clear();
    projectFolder_ = KitString();
    givenPath_ = KitString();
    projectName_ = KitString();
    openedPath_ = KitString();
    mediaFolder_ = KitString();
    mediaHandle_.Close();
    RemoveMadeMediaFolder();
    noMediaFolder_ = false;
    otherFolder_ = KitString();
    otherHandle_.Close();
    skippedMedia_ = 0;
    userData_ = nullptr;
    creationTime_ = LocalTimeStamp();
    // Frees each stored path before the map empties, since the map's values are allocated strings.
    for (int i = 0; i < extracted_.Count(); ++i)
        FreeAndNull(extracted_.ValueSlotAt(i));
    extracted_.RemoveAll();
    firstFreeMediaNumbers_.clear();
    mediaNumbersTried_ = 0;
}

bool FieldFile::PrepareStream()
{
    // Every open starts here, so each one first forgets the file that was open.
    ResetState();
    stream_ = KitNew<KitStream>();
    return stream_ != nullptr;
}

bool FieldFile::ReportUnopened()
{
    status_->SetFormatted(KitStatus::UnknownError, "Unable to open file %s", PathInMessages());
    return false;
}

bool FieldFile::ReadOpenedHeader(bool strict, bool crcCheck, bool openSection0,
                                 FileHeaderInfo* info)
{
    if (ReadHeader(strict, crcCheck, openSection0, info))
        return true;
    stream_->Close();
    return false;
}

bool FieldFile::OpenPath(const char* path, void* userData, bool crcCheck, bool openSection0,
                         FileHeaderInfo* info)
{
    if (!PrepareStream())
        return false;
    givenPath_ = path;
    userData_ = userData;
    // Asks for an existing ".fbd" folder named like the path without making one; empty means the
    // path itself is opened.
    projectFolder_ = DataFolder(false, ".fbd");
    if (projectFolder_.IsEmptyText())
    {
        // A path that is not a regular file leaves the stream closed, and the IsOpen check below
        // reports it.
        if (IsRegularFile(path))
            stream_->OpenCached(path, 1, true, cacheKiB_);
        openedPath_ = path;
        projectFolder_ = KitPath::FolderPart(path);
        projectName_ = KitPath::NamePart(path, true);
    }
    else
    {
        // A project folder holds the file as "Project.txt" or "Project.bin".
        projectName_ = "Project";
        openedPath_ = KitPath::JoinFolderAndName(projectFolder_, "Project", false);
        KitString project = openedPath_;
        // ".txt" is tried before ".bin". When neither opens, openedPath_ keeps the ".bin" path,
        // which the message then names.
        for (const char* extension : {".txt", ".bin"})
        {
            openedPath_ = project + extension;
            if (IsRegularFile(openedPath_) && stream_->OpenCached(openedPath_, 1, true, cacheKiB_))
                break;
        }
    }
    if (!stream_->IsOpen())
        return ReportUnopened();
    return ReadOpenedHeader(true, crcCheck, openSection0, info);
}

bool FieldFile::OpenPathCached(const char* path, void* userData, bool crcCheck, bool openSection0,
                               FileHeaderInfo* info)
{
    if (!PrepareStream())
        return false;
    givenPath_ = path;
    userData_ = userData;
    projectFolder_ = KitPath::FolderPart(path);
    projectName_ = KitPath::NamePart(path, true);
    // The path is rebuilt from its folder and name parts rather than used as given.
    openedPath_ = KitPath::JoinFolderAndName(projectFolder_, projectName_, false);
    if (!IsRegularFile(openedPath_) || !stream_->OpenCached(openedPath_, 1, true, cacheKiB_))
        return ReportUnopened();
    // Not strict: a file that names no version anywhere reads as version 1000 instead of failing
    // as corrupt.
    return ReadOpenedHeader(false, crcCheck, openSection0, info);
}

bool FieldFile::OpenStream(CallerStream* stream, void* streamData, void* userData, bool crcCheck,
                           bool openSection0, FileHeaderInfo* info)
{
    if (!PrepareStream())
        return false;
    userData_ = userData;
    if (!stream || !stream_->Open(stream, streamData, "rb"))
    {
        status_->SetFormatted(KitStatus::UnknownError, "Unable to open stream %lx with data %lx",
                              static_cast<unsigned long>(reinterpret_cast<uintptr_t>(stream)),
                              static_cast<unsigned long>(reinterpret_cast<uintptr_t>(streamData)));
        return false;
    }
    return ReadOpenedHeader(true, crcCheck, openSection0, info);
}

bool FieldFile::OpenKitFile(KitFile* file, void* userData, bool crcCheck, bool openSection0,
                            FileHeaderInfo* info)
{
    if (!PrepareStream())
        return false;
    userData_ = userData;
    if (file)
    {
        givenPath_ = file->PathName();
        openedPath_ = givenPath_;
        projectFolder_ = KitPath::FolderPart(givenPath_);
        projectName_ = KitPath::NamePart(givenPath_, true);
        // Any other mode fails with the bare code 1 and no message.
        int mode = file->ModeNumber();
        if (mode != 1 && mode != 3 && mode != 4 && mode != 5)
        {
            status_->SetFixed(KitStatus::UnknownError);
            return false;
        }
    }
    // A null file is reported through ReportUnopened with empty paths, since none were set.
    if (!file || !file->IsOpened() || !stream_->AttachFile(file))
        return ReportUnopened();
    // The header is at the start, wherever an earlier reader left the caller's file.
    stream_->Seek(0, 0);
    return ReadOpenedHeader(true, crcCheck, openSection0, info);
}

bool FieldFile::OpenMemory(const void* buffer, uint64_t size, void* userData, bool crcCheck,
                           bool openSection0, FileHeaderInfo* info)
{
    if (!PrepareStream())
        return false;
    userData_ = userData;
    if (!buffer || !stream_->OpenMemory(buffer, size))
        return ReportUnopened();
    return ReadOpenedHeader(true, crcCheck, openSection0, info);
}

bool FieldFile::MatchBinaryMagic()
{
    // The start is kept so that a file without the magic is read again from the same place as
    // ASCII.
    int64_t start = stream_->Tell();
    uint8_t header[kBinaryHeaderSize];
    if (stream_->Read(header, sizeof header) == sizeof header && IsBinaryMagic(header))
    {
        binary_ = true;
        // Any nonzero flag means the file's numbers are in the other byte order; the version is
        // read with that swap.
        swap_ = header[22] != 0;
        version_ = int32_t(ByteOrder::Load32(header + 23, swap_));
        return true;
    }
    // A mismatch or a short read rewinds, so ParseAsciiHeader sees the same first line.
    stream_->Seek(start, 0);
    return false;
}

bool FieldFile::ParseAsciiHeader()
{
    if (!stream_->IsOpen())
        return false;
    int64_t start = stream_->Tell();
    char line[64] = {};
    bool read = stream_->ReadLine(line, sizeof line, false) != nullptr;
    // Rewinds after the peek, so the ASCII header line stays inside the first section that starts
    // here.
    stream_->Seek(start, 0);
    if (!read)
        return false;
    char first = 0;
    char product[64] = {};
    char separator1 = 0;
    char separator2 = '.';
    char word1[64] = {};
    char word2[64] = {};
    int major = 0;
    int minor = 0;
    int revision = 0;
    bool twoNumbers = false;
    // Nine digits at most per number: a longer one would overflow the conversion.
    if (std::sscanf(line, "%c %63s %9d%c%9d%c%9d %63s %63s", &first, product, &major, &separator1,
                    &minor, &separator2, &revision, word1, word2) != 9)
    {
        // The three-number form failed, so the line is tried as major.minor with revision 0.
        revision = 0;
        separator2 = '.';
        twoNumbers = true;
        if (std::sscanf(line, "%c %63s %9d%c%9d %63s %63s", &first, product, &major, &separator1,
                        &minor, word1, word2) != 7)
            return false;
    }
    // %c takes the very first character, so the line must begin with ';'. The two closing words
    // are compared ignoring case.
    if (first != ';' || separator1 != '.' || separator2 != '.' || major < 0 || minor < 0 ||
        revision < 0 || strcasecmp(word1, "project") != 0 || strcasecmp(word2, "file") != 0)
        return false;
    // A far-future major stays far in the future (and unsupported) without overflowing.
    major = std::min(major, kMaxHeaderMajor);
    // A two-number line of this product goes through its own table; an unlisted pair falls through
    // to the general formula.
    if (twoNumbers && std::strcmp(product, "Vididiz") == 0)
    {
        // The old product's own version pairs.
        static const struct
        {
            int major;
            int minor;
            int32_t version;
        } kPairs[] = {{1, 5, 1000}, {2, 7, 2001}, {3, 0, 3000},
                      {4, 0, 4000}, {4, 1, 4001}, {4, 5, 4050}};
        for (const auto& pair : kPairs)
            if (pair.major == major && pair.minor == minor)
            {
                version_ = pair.version;
                return true;
            }
    }
    // minor % 10 and revision % 100 keep each number in its digit slot: 6.1.2 gives 6000 + 100 + 2
    // = 6102, and a minor of 12 adds 200.
    version_ = major * 1000 + (minor % 10) * 100 + (revision % 100);
    return true;
}

bool FieldFile::ReadHeader(bool strict, bool crcCheck, bool openSection0, FileHeaderInfo* info)
{
    if (info)
    {
        info->cameraResolution.present = false;
        info->timeStampPresent = false;
    }
    // Some older exporters write no version line: the header extension may still name the
    // version, and the width check waits for it.
    bool versionLine = true;
    if (!MatchBinaryMagic())
    {
        if (!ParseAsciiHeader())
        {
            versionLine = false;
            version_ = 0;
        }
        binary_ = false;
    }
    if (info)
        info->binary = binary_;
    // The record width must fit the version; a caller may retry with the other width.
    auto wrongWidth = [this] {
        return (version_ <= kLastNarrowVersion && wide_) ||
               (version_ >= kFirstWideVersion && !wide_);
    };
    // With a version line the width is checked at once; without one, after the extension has had
    // its chance to name the version.
    if (versionLine && wrongWidth())
        return false;
    version2000_ = version_ >= 2000;
    // After the binary magic this is 27; the ASCII parse rewinds, so there it is where the header
    // line begins.
    uint64_t position = uint64_t(stream_->Tell());
    // The whole file is loaded from offset 0 so that the extension is parsed in place. Any Load
    // failure reports code InsufficientMemory here.
    if (!bytes_.Load(*stream_, 0))
    {
        status_->SetFixed(KitStatus::InsufficientMemory);
        return false;
    }
    if (!ReadHeaderExtension(position, info))
        return false;
    if (!versionLine)
    {
        // Version 0 means that neither the header line nor the extension named one. Strict opens
        // stop here; OpenPathCached goes on as version 1000.
        if (version_ == 0 && strict)
        {
            status_->SetFormatted(KitStatus::UnknownError, "File is corrupted %s",
                                  PathInMessages());
            return false;
        }
        if (version_ == 0)
            version_ = 1000;
        version2000_ = version_ >= 2000;
        if (wrongWidth())
            return false;
    }
    // The stream goes back to the first section's start, which in a binary file now lies past the
    // extension.
    stream_->Seek(int64_t(position), 0);
    int32_t major = version_ / 1000;
    // For example, 7500 has major 7 and opens only in version-7 mode; 8000 never opens. The
    // message shows 7500 as 7.5.0.
    if (major > 7 || (major == 7 && !version7Mode_))
    {
        status_->SetFormatted(KitStatus::UnsupportedFileVersion,
                              "FBX file version %d.%d.%d is not supported in this product", major,
                              (version_ % 1000) / 100, version_ % 100);
        // Only the refused version is kept, so SectionVersion(0) can still tell it.
        sectionVersions_.Clear();
        sectionVersions_.Append(version_);
        return false;
    }
    // Only the extension tells whether the file is encrypted. The switch moves position past the
    // encryption block.
    if (encrypted_ && !SwitchToDecryption(crcCheck, position))
        return false;
    sectionStarts_.Clear();
    sectionVersions_.Clear();
    if (binary_)
    {
        // A binary file's sections are found from position on; an ASCII file is one section that
        // starts at position.
        LoadSectionTable(position);
    }
    else
    {
        sectionStarts_.Append(int64_t(position));
        sectionVersions_.Append(version_);
    }
    return openSection0 ? OpenSection(0) : true;
}

bool FieldFile::ReadHeaderExtension(uint64_t& position, FileHeaderInfo* info)
{
    // The extension is searched from the header's end to the end of the loaded bytes, in the
    // record width chosen at construction.
    FieldScope extension(&bytes_, position, bytes_.End(), binary_, swap_,
                         wide_ ? FieldScope::kWidth64 : FieldScope::kWidth32);
    uint64_t next = position;
    // Older files have no header extension.
    if (!extension.FindTopRecord("FBXHeaderExtension", &next))
        return true;
    // In a binary file the first section starts after the extension; an ASCII file's one
    // section holds it.
    if (binary_)
        position = next;
    if (!extension.Parse())
        return ReportCorrupt();
    // The by-name reads work on current_, so the extension becomes the current level for them. The
    // outer level is restored below, and no return comes between.
    FieldScope* outer = current_;
    current_ = &extension;
    int32_t headerVersion = IntOf("FBXHeaderVersion", 0);
    // FBXVersion replaces the version the header gave, and a missing record gives 0.
    version_ = IntOf("FBXVersion", 0);
    bool supported = true;
    if (binary_)
    {
        int32_t encryption = IntOf("EncryptionType", 0);
        // Type 1 is read through decryption and 0 is plain; any other type is refused only after
        // info has been filled.
        encrypted_ = encryption == 1;
        if (encryption != 0 && encryption != 1)
        {
            status_->SetFormatted(KitStatus::UnknownError, "Encryption type is not supported");
            supported = false;
        }
    }
    if (info)
    {
        info->fileVersion = version_;
        ReadHeaderFacts(headerVersion, *info);
    }
    // The caller reads its own records of the extension (such as "SceneInfo") at its level.
    bool accepted = supported && (!info || info->Accept(*this));
    current_ = outer;
    return accepted;
}

void FieldFile::ReadHeaderFacts(int32_t headerVersion, FileHeaderInfo& info)
{
    // Each group needs a header version above its own bound: 1000 for the camera, 1001 for the
    // time stamp and creator, and 1002 for the flags. So 1002 reads the first two groups only.
    if (headerVersion > 1000 && SelectField("CurrentCameraResolution") && EnterChildren())
    {
        CameraResolutionInfo& camera = info.cameraResolution;
        camera.cameraName = StringOf("CameraName", "");
        camera.resolutionMode = StringOf("CameraResolutionMode", "");
        camera.width = DoubleOf("CameraResolutionW", 0.0);
        camera.height = DoubleOf("CameraResolutionH", 0.0);
        camera.present = true;
        LeaveChildren();
    }
    if (headerVersion > 1001)
    {
        if (SelectField("CreationTimeStamp") && EnterChildren())
        {
            // The time stamp counts only when its own Version is at least 1000; otherwise
            // timeStampPresent stays false as ReadHeader set it.
            if (IntOf("Version", 0) >= 1000)
            {
                LocalTimeStamp& time = info.timeStamp;
                info.timeStampPresent = true;
                time.year = IntOf("Year", 0);
                time.month = IntOf("Month", 0);
                time.day = IntOf("Day", 0);
                time.hour = IntOf("Hour", 0);
                time.minute = IntOf("Minute", 0);
                time.second = IntOf("Second", 0);
                time.millisecond = IntOf("Millisecond", 0);
            }
            LeaveChildren();
        }
        // Read at the extension's level, after the time stamp's children were left.
        info.creator = StringOf("Creator", "");
    }
    if (headerVersion > 1002 && SelectField("OtherFlags") && EnterChildren())
    {
        info.ple = IntOf("FlagPLE", 0) == 1;
        info.ioPlugin = IntOf("FlagIOPlugin", 0) == 1;
        LeaveChildren();
    }
}

const char* FieldFile::PathInMessages() const
{
    // messagePath_ is not cleared by ResetState, so a name given once holds for later opens too.
    return messagePath_.IsEmptyText() ? openedPath_.ConstChars() : messagePath_.ConstChars();
}

bool FieldFile::ReportCorrupt()
{
    // The flag stays set until the next open resets it.
    foundCorrupt_ = true;
    status_->SetFormatted(KitStatus::InvalidFile, "File is corrupted %s", PathInMessages());
    return false;
}

int32_t FieldFile::VersionFromName(const char* name)
{
    static const struct
    {
        const char* name;
        int32_t version;
    } kNames[] = {
        {"FBX201600", 201600},      {"FBX201400", 201400}, {"FBX201300", 201300},
        {"FBX201200", 201200},      {"FBX201100", 201100}, {"FBX201000", 201000},
        {"FBX200900", 200900},      {"FBX200611", 200611}, {"FBX200608", 200608},
        {"FBX200602_MB75", 200602}, {"FBX60_MB60", 6000},  {"FBX200508_MB70", 2005},
    };
    // Names match exactly, with case. A null or unlisted name gives -1, and the entries are not
    // all of one form: "FBX60_MB60" gives 6000.
    if (name)
        for (const auto& entry : kNames)
            if (std::strcmp(name, entry.name) == 0)
                return entry.version;
    return -1;
}

void SplitFormatVersion(int32_t version, int32_t& major, int32_t& minor, int32_t& revision)
{
    // 7500 gives 7, 5 and 0; 201400 gives 201, 4 and 0.
    major = version / 1000;
    minor = (version % 1000) / 100;
    revision = version % 100;
}

} // namespace kit
