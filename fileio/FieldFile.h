// The FBX file object through which every reader reads a file, binary or ASCII.
//
// Opening reads the header (binary magic or ASCII first line), checks that the file's version
// fits this object (its record width, and a major version of at most 7, 7 itself only in
// version-7 mode), reads the "FBXHeaderExtension" facts and finds the file's sections from the
// footers at its end. A section is opened before it is read: its top level is parsed, and in a
// binary file its footer code is checked against its "FileId" and "CreationTime".
//
// Reading goes through a cursor, one level at a time: SelectField picks the next record of a
// name at the current level (names ignore ASCII case), the Next* reads take its values in
// order, EnterChildren/LeaveChildren step into and out of its nested records, and ReleaseField
// moves on so that the next SelectField of the name yields the following record. Reads never
// fail loudly: no open section, no record or no value gives 0, "", null or an empty array.
// Structural faults are reported in the status as code 7, "File is corrupted %s"; an array that
// does not decode (truncated, oversized, a stream that does not fill it) is one, in every record.
// The file remembers that it was found corrupt, whatever a reader reports after.
//
// Strings, raw bytes and arrays point into the level that holds their record: they stay valid
// until the next array or raw-bytes read of the same record (strings until the level is left),
// at the latest until the level is left, rewound from above, or its section closed. Callers copy
// what they keep, or decode arrays straight into their own buffers (NextArrayInto). Path texts
// returned as C strings are valid until the next such call.
//
// Encrypted binary files are read through a decrypting stream from the end of their encryption
// block on. A section that stores a password locks the file: until TryPassword accepts the
// password, the cursor finds no record at all.
//
// Status codes: 1 with a message of its own, 5 wrong password, 6 unsupported version, 7 corrupt
// file.
#pragma once

#include "fileio/FieldArray.h"
#include "fileio/FieldBytes.h"
#include "fileio/FieldNameKey.h"
#include "fileio/KitStream.h"
#include "fileio/PageReadCounts.h"
#include "foundation/FolderHandle.h"
#include "foundation/KitArray.h"
#include "foundation/KitStatus.h"
#include "foundation/KitString.h"
#include "foundation/LocalTimeStamp.h"
#include "foundation/ProcessHashKey.h"
#include "foundation/SortedStringMap.h"
#include "foundation/TempFolderList.h"
#include "foundation/TimeSpan.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kit
{

class CallerStream;
struct FieldEntry;
struct FieldRecord;
class FieldScope;
class FieldValues;
class FileHeaderInfo;
class KitFile;
class XRefManager;

// A record name as the by-name reads take it: built inline where the name is written, so a
// literal's look-up key costs nothing at run time; a null name names no record.
class FieldName
{
public:
    [[gnu::always_inline]] FieldName(const char* name)
        : key_(FieldNameKey::Of(name ? std::string_view(name) : std::string_view())),
          given_(name != nullptr)
    {
    }
    bool Given() const { return given_; }
    const FieldNameKey& Key() const { return key_; }

private:
    FieldNameKey key_;
    bool given_;
};

class FieldFile
{
public:
    // Reports into status (the caller's; an internal one when null). Files of version 7400 or
    // less need 32-bit record words (wideRecords false), 7500 or more 64-bit ones; 7401 to 7499
    // open with either.
    FieldFile(KitStatus* status, bool wideRecords);
    FieldFile(const FieldFile&) = delete;
    FieldFile& operator=(const FieldFile&) = delete;
    virtual ~FieldFile();

    // --- Opening (each closes what was open first) ---
    // Paths open only when they name regular files: names may come from other files, and a
    // device or pipe would never end. A path, or the "Project.txt" / "Project.bin" of a folder
    // named like it with ".fbd".
    // crcCheck is for encrypted files; openSection0 opens the first section at the end; info,
    // when given, receives the header facts.
    bool OpenPath(const char* path, void* userData, bool crcCheck, bool openSection0,
                  FileHeaderInfo* info);
    // A path read through the read cache; a file that is neither binary nor ASCII FBX reads as
    // ASCII of version 1000.
    bool OpenPathCached(const char* path, void* userData, bool crcCheck, bool openSection0,
                        FileHeaderInfo* info);
    bool OpenStream(CallerStream* stream, void* streamData, void* userData, bool crcCheck,
                    bool openSection0, FileHeaderInfo* info);
    // An open KitFile (modes 1, 3, 4 or 5), not owned.
    bool OpenKitFile(KitFile* file, void* userData, bool crcCheck, bool openSection0,
                     FileHeaderInfo* info);
    // A caller's block, which must outlive the open file.
    bool OpenMemory(const void* buffer, uint64_t size, void* userData, bool crcCheck,
                    bool openSection0, FileHeaderInfo* info);
    // Closes the section and the stream and forgets the file; always true.
    bool CloseFile();

    // --- File facts ---
    bool IsBinaryFile() const { return binary_; }
    // Bytes of the open file held in memory (mapped or read in): what a read walks.
    uint64_t LoadedBytes() const { return bytes_.End() - bytes_.Begin(); }
    bool UsesEncryption() const { return encrypted_; }
    bool IsVersion2OrLater() const { return version2000_; }
    void SetVersion2OrLater(bool on) { version2000_ = on; }
    // major x 1000 + minor x 100 + revision.
    int32_t FormatVersion() const { return version_; }
    // The read cache of OpenPathCached in KiB (8 by default).
    void SetCacheSize(int32_t kib) { cacheKiB_ = kib; }
    int32_t CacheSize() const { return cacheKiB_; }
    // Lets an open accept files of major version 7.
    void SetVersion7Mode(bool on) { version7Mode_ = on; }
    bool IsVersion7Mode() const { return version7Mode_; }
    // A flag of the legacy readers, kept across opens.
    void SetLegacyLayout(bool on) { legacyLayout_ = on; }
    bool IsLegacyLayout() const { return legacyLayout_; }
    // The user data given to the open.
    void* UserData() const { return userData_; }
    // The status the file reports into; readers of its records report there too.
    KitStatus* Status() const { return status_; }

    // --- Sections ---
    bool OpenFirstSection() { return OpenSection(0); }
    int ExtraSectionCount() const;
    bool OpenExtraSection(int index) { return OpenSection(index + 1); }
    void CloseCurrentSection() { CloseSection(); }
    int CurrentSection() const { return currentSection_; }
    // 0 when no section is open or the index is out of range.
    int32_t CurrentSectionVersion() const { return SectionVersion(currentSection_); }
    int32_t SectionVersion(int index) const;
    // A section is already open: false, status untouched; an index out of range: status 1.
    bool OpenSection(int index);
    void CloseSection();

    // --- Protection ---
    // True while the open section stores a password that TryPassword has not accepted yet.
    bool NeedsPassword() const { return needsPassword_; }
    // True at once when no password is needed; otherwise unlocks the file when the text is the
    // stored password (compared in constant time), else status 5 "Wrong password" and false.
    bool TryPassword(const char* text);
    // The checksum at the end of an encrypted binary file; true without a check for any other
    // file or when none is open. A mismatch gives status 1 "CRC check failed".
    bool CheckCrc();

    // --- Cursor ---
    // Names are mostly literals: inline, their lengths are known where they are written.
    [[gnu::always_inline]] bool SelectField(const char* name)
    {
        return name && SelectField(FieldNameKey::Of(std::string_view(name)));
    }
    [[gnu::always_inline]] bool SelectField(std::string_view name)
    {
        return SelectField(FieldNameKey::Of(name));
    }
    bool SelectField(const FieldNameKey& name);
    void ReleaseField();
    // Makes record `index` of a name (or of the n-th name, in name order) the selected one.
    bool SelectRecordOf(FieldName name, int index);
    bool SelectRecordAt(int nameIndex, int index);
    int RecordCountOf(FieldName name);
    // The records of a name at the current level (null without any), for a walk that selects
    // them in turn by SelectRecordIn without looking the name up again; valid while the cursor
    // is back at that level.
    [[gnu::always_inline]] FieldEntry* EntryOf(const char* name)
    {
        return name ? EntryOf(FieldNameKey::Of(std::string_view(name))) : nullptr;
    }
    [[gnu::always_inline]] FieldEntry* EntryOf(std::string_view name)
    {
        return EntryOf(FieldNameKey::Of(name));
    }
    FieldEntry* EntryOf(const FieldNameKey& name);
    // Makes record `index` of an entry of the current level (none: false) the selected one.
    bool SelectRecordIn(FieldEntry* entry, int index);
    int NameCount();
    // Null out of range, "" without a level.
    const char* NameAt(int index);
    bool HasChildren();
    // Parses the selected record's nested records and makes them the current level; a parse
    // failure reports code 7 and stays on the parent level.
    bool EnterChildren();
    void LeaveChildren();
    // The selected record's nested records will not be read again: where the file is mapped,
    // their pages leave resident memory, so that reading a large file does not keep it resident
    // whole beside what is made of it. Reading them after all still works.
    void ForgetChildren();
    // The records of the current level will each be read once, in any order, and forgotten
    // (ForgetRecord) once read: where the file is mapped, each page of the level's bytes leaves
    // resident memory as soon as every record on it has been forgotten, and pages that no
    // record's values or nested records lie on leave at once. Ends when the level is left or
    // rewound.
    void ReleaseAsRead();
    // The selected record will not be read again: in a level released as read its values and
    // nested records count as read; elsewhere as ForgetChildren.
    void ForgetRecord();
    // For a walk over the records of the selected name that lie far apart in the file, or that
    // name things far apart in memory: starts loading what the records ahead will be read for,
    // a stage per record, each stage reading only what the one before had loaded a record
    // earlier: the record `ahead + 3` on, the first value of the one `ahead + 2` on, the first
    // `lines` cache lines of the bytes of the one `ahead + 1` on. Then reads the values
    // [first, first + count) of the record `ahead` on as NextInt64 would (0 when there is no
    // such record or value), without moving the cursor: their bytes have arrived by now, and
    // the walk can start loading what they name.
    void LookAhead(int ahead, int lines, int first, int count, int64_t* values);
    // Has the nested records of the selected name's record `ahead` records on touched in the
    // background while this one is read, when they are large enough to be worth it (see
    // FieldBytes::Warm): their first reading then finds them resident.
    void WarmRecordAhead(int ahead);
    // Has the nested records of the current level's first record of this name touched in the
    // background (as WarmRecordAhead does): for a section about to be entered, whose parse
    // then finds many of its pages resident. Nothing happens when the level has no such record.
    void WarmChildrenOf(const char* name);
    // The walk that called WarmRecordAhead ends: what it named is not touched any more.
    void StopWarming();
    // Every record of the current level can be selected again.
    void RewindScope();

    // --- Values of the selected record, in order ---
    int ValueCount();
    int ValuesLeft();
    // The value at the index as NextStringView would read it, without moving the cursor; empty
    // outside the values.
    std::string_view ValueTextAt(int index);
    // The next value's type letter without reading it ('a' for ASCII arrays); 'S' for none.
    char NextValueType();
    char NextChar();
    const char* NextString();
    const char* NextStringAlt() { return NextString(); }
    // The same text, in place in the file when possible (no copy, no NUL).
    std::string_view NextStringView();
    // The next count texts, as count NextStringView calls read them, for a reader that takes
    // several in a row: the record is found once.
    void NextStringViews(std::string_view* texts, int count);
    bool NextBool() { return NextInt() != 0; }
    int32_t NextInt();
    uint32_t NextUInt();
    int64_t NextInt64();
    uint64_t NextUInt64();
    int16_t NextShort();
    uint16_t NextUShort();
    int8_t NextSByte();
    uint8_t NextUByte();
    float NextFloat();
    double NextDouble();
    // Raw bytes ('R' and 'S' payloads; Base64 in ASCII files); null and 0 when there are none.
    const uint8_t* NextBytes(int32_t* length);
    // n consecutive values; missing ones read as 0.
    void NextFloats(float* out, int n);
    void NextFloat3(float* out) { NextFloats(out, 3); }
    void NextFloat4(float* out) { NextFloats(out, 4); }
    void NextDoubles(double* out, int n);
    void NextDouble3(double* out) { NextDoubles(out, 3); }
    void NextDouble4(double* out) { NextDoubles(out, 4); }
    // Binary 'L' values are ticks, other values seconds; ASCII values are seconds in sections
    // before version 2001 (or with no section open), ticks from then on.
    TimeValue NextTime();
    TimeSpan NextTimeSpan();

    // --- Read by name: select, read the first value, release; the default when the record is
    // missing (a record without values gives the type's zero) ---
    char CharOf(FieldName name, char fallback);
    const char* StringOf(FieldName name, const char* fallback);
    const char* ConstStringOf(FieldName name, const char* fallback)
    {
        return StringOf(name, fallback);
    }
    bool BoolOf(FieldName name, bool fallback) { return IntOf(name, fallback ? 1 : 0) != 0; }
    int32_t IntOf(FieldName name, int32_t fallback);
    uint32_t UIntOf(FieldName name, uint32_t fallback);
    int64_t Int64Of(FieldName name, int64_t fallback);
    uint64_t UInt64Of(FieldName name, uint64_t fallback);
    int16_t ShortOf(FieldName name, int16_t fallback);
    uint16_t UShortOf(FieldName name, uint16_t fallback);
    int8_t SByteOf(FieldName name, int8_t fallback);
    uint8_t UByteOf(FieldName name, uint8_t fallback);
    float FloatOf(FieldName name, float fallback);
    double DoubleOf(FieldName name, double fallback);
    // 0 (and (0, 0)) when the record is missing.
    TimeValue TimeOf(FieldName name);
    TimeSpan TimeSpanOf(FieldName name);
    const uint8_t* BytesOf(FieldName name, int32_t* length);
    // n values, or n copied from fallback when the record is missing (nothing when null).
    void FloatsOf(FieldName name, float* out, const float* fallback, int n);
    void Float3Of(FieldName name, float* out, const float* fallback)
    {
        FloatsOf(name, out, fallback, 3);
    }
    void Float4Of(FieldName name, float* out, const float* fallback)
    {
        FloatsOf(name, out, fallback, 4);
    }
    void DoublesOf(FieldName name, double* out, const double* fallback, int n);
    void Double3Of(FieldName name, double* out, const double* fallback)
    {
        DoublesOf(name, out, fallback, 3);
    }
    void Double4Of(FieldName name, double* out, const double* fallback)
    {
        DoublesOf(name, out, fallback, 4);
    }

    // --- Typed arrays ---
    // The value at the cursor must be an array of the element type's letter (any array token
    // in an ASCII file); otherwise the cursor stays and the result is count 0 with a pointer
    // to a static empty array (never null). An array that does not decode also gives count 0
    // and, when corrupt, code 7. Boolean elements are the stored bytes.
    const uint8_t* NextBoolArray(int32_t* count);
    const int8_t* NextCharArray(int32_t* count);
    const uint8_t* NextUCharArray(int32_t* count);
    const int16_t* NextShortArray(int32_t* count);
    const uint16_t* NextUShortArray(int32_t* count);
    const int32_t* NextIntArray(int32_t* count);
    const uint32_t* NextUIntArray(int32_t* count);
    const int64_t* NextInt64Array(int32_t* count);
    const uint64_t* NextUInt64Array(int32_t* count);
    const float* NextFloatArray(int32_t* count);
    const double* NextDoubleArray(int32_t* count);
    const uint8_t* NextBoolArrayAlt(int32_t* count) { return NextBoolArray(count); }
    const int8_t* NextCharArrayAlt(int32_t* count) { return NextCharArray(count); }
    const uint8_t* NextUCharArrayAlt(int32_t* count) { return NextUCharArray(count); }
    const int16_t* NextShortArrayAlt(int32_t* count) { return NextShortArray(count); }
    const uint16_t* NextUShortArrayAlt(int32_t* count) { return NextUShortArray(count); }
    const int32_t* NextIntArrayAlt(int32_t* count) { return NextIntArray(count); }
    const uint32_t* NextUIntArrayAlt(int32_t* count) { return NextUIntArray(count); }
    const int64_t* NextInt64ArrayAlt(int32_t* count) { return NextInt64Array(count); }
    const uint64_t* NextUInt64ArrayAlt(int32_t* count) { return NextUInt64Array(count); }
    const float* NextFloatArrayAlt(int32_t* count) { return NextFloatArray(count); }
    const double* NextDoubleArrayAlt(int32_t* count) { return NextDoubleArray(count); }
    // The element count of the array at the cursor without decoding it or moving the cursor;
    // 0 when the value there is no array of the kind or holds nothing. The stored bytes are
    // shown to hold that many elements, so the caller may size its buffer by it.
    int32_t NextArrayCount(FieldArrayKind kind);
    // Decodes the array at the cursor into the caller's buffer of exactly NextArrayCount
    // elements and moves on: the reader's final buffer, with no copy in between.
    bool NextArrayInto(FieldArrayKind kind, void* destination, int32_t count);
    // The binary array at the cursor, checked but not decoded, and moves on; it stays valid
    // until the file is closed, so a reader may decode many of them later on several threads
    // (BinaryArray::DecodeInto). NotArray for ASCII files.
    ArrayStatus NextBinaryArray(FieldArrayKind kind, BinaryArray* array);

    // --- Paths and folders ---
    // The file name with its extension.
    const char* ProjectName() const { return projectName_; }
    // The path that status messages name: the opened path, unless the opener named the file as
    // its own caller gave it (a reader that opens the full path made of a relative one). The
    // name given is kept across opens.
    void NameInMessages(const char* path) { messagePath_ = path; }
    // Reports the file as corrupt: code 7, "File is corrupted <path>"; false.
    bool ReportCorrupt();
    // Whether ReportCorrupt was called since the file was opened.
    bool FoundCorrupt() const { return foundCorrupt_; }
    // The file's folder joined with a name and cleaned (an absolute name stays as it is).
    const char* JoinFileFolder(const char* name);
    const char* JoinFileFolderAlt(const char* name) { return JoinFileFolder(name); }
    // A path written relative to the file's folder, and the path from that folder to another.
    const char* ResolveRelativePath(const char* path);
    const char* RelativeFolderPath(const char* folder);
    // The folder named like the file with another extension, with a trailing "/": returned
    // when it exists, made when create is set (status 1 "Unable to create directory %s" when
    // that fails), "" otherwise.
    KitString DataFolder(bool create, const char* extension);
    KitString ProjectDataFolder(bool create) { return DataFolder(create, ".fbd"); }
    void SetXRefManager(kit::XRefManager* manager) { xrefs_ = manager; }
    kit::XRefManager* XRefManager() const { return xrefs_; }
    void SetMediaFolder(const char* folder)
    {
        mediaFolder_ = folder;
        mediaHandle_.Close();
    }
    const char* MediaFolderText() const { return mediaFolder_; }
    // The folder that embedded media are extracted into, established once per open file when
    // create is set (see FindMediaFolder, else the ".fbm" folder beside the file, or the private
    // one when that folder may not or cannot be made or a link stands in its place, see
    // MediaFolderBeside); "" when none can be
    // made, which is not tried again. A media folder the file made is removed when the file
    // closes if it is empty then.
    KitString MediaFolder(bool create, const char* extractFolder);
    // Tries, in order: the cached folder, the extract folder, the manager's
    // "EmbeddedFileProject" folder, the ".fbm" folder beside the file, the manager's
    // "TemporaryFileProject" folder, and a private folder made under the temporary folder;
    // the first that can be made and opened as a real folder (no link) is cached and returned
    // in path. The private folder goes with the import that reads the file (see
    // MediaExtractionScope), or with this object outside any import.
    bool FindMediaFolder(kit::XRefManager* manager, KitString& path, const char* extractFolder);
    // The media folder, opened once: files are made in it through this handle only. Null when
    // no media folder is established or it does not open as a real folder.
    const FolderHandle* MediaFolderHandle();
    // The media folder's "templates" folder with one folder per token of a dotted name but the
    // last ("a.b.c" gives <media>/templates/a/b).
    KitString TemplatesFolder(const char* dottedName, bool create);
    // Writes the raw values of the selected record into a file in the target folder (the media
    // folder when none is given), named by the last component of path, and sets path and
    // relativeName to the written file. Names from the file never leave the folder, which is
    // opened once and must be a real folder. The file is written under a temporary name and
    // renamed over the name once complete, so a file already there is replaced, never written
    // into; where the folder takes no new file, a regular file already there is the result. A
    // symbolic link under the name skips the file: nothing is written, the names stay, the
    // skip is noted (NoteSkippedMedia) and the answer is false. A name already extracted for
    // another path goes to "<k>/" below the folder. Content that cannot be written (a name
    // that names no file, no folder, no room) skips the file the same way, with the reason.
    virtual bool ExtractEmbeddedMedia(KitString& path, KitString& relativeName,
                                      const char* targetFolder, bool* written);
    // An embedded file not written, named by its path or as the file gives it (NamedMedia), for
    // a reason (a phrase): counted, and told to the notification log of the import that reads
    // the file as "The embedded file <file> was not written: <reason>."
    void NoteSkippedMedia(const char* file, const char* reason);
    int SkippedMediaCount() const { return skippedMedia_; }
    // folder + name, or folder + "<k>/" + name for the smallest k whose path was not extracted
    // yet (that folder made when create is set).
    bool UniqueMediaPath(const char* folder, const char* name, KitString& path, bool create);
    // The numbered paths tried for media of one name (by extraction or UniqueMediaPath) since
    // the file was opened, so that tests can tell that they do not each count up from 1 again.
    int64_t MediaNumbersTried() const { return mediaNumbersTried_; }

    // The number of a version name ("FBX201400" gives 201400), -1 for any other text.
    static int32_t VersionFromName(const char* name);

private:
    // Opening and the header.
    bool PrepareStream();
    void ResetState();
    bool ReportUnopened();
    // Reads the header of a freshly opened stream; a failed read closes the stream again.
    bool ReadOpenedHeader(bool strict, bool crcCheck, bool openSection0, FileHeaderInfo* info);
    bool ReadHeader(bool strict, bool crcCheck, bool openSection0, FileHeaderInfo* info);
    bool MatchBinaryMagic();
    bool ParseAsciiHeader();
    bool ReadHeaderExtension(uint64_t& position, FileHeaderInfo* info);
    void ReadHeaderFacts(int32_t headerVersion, FileHeaderInfo& info);
    void LoadSectionTable(uint64_t firstStart);
    bool ReadSectionFooter(uint64_t end, uint64_t& start, int32_t& version);
    bool ReadFileIdRecords(FieldScope& top);
    const char* PathInMessages() const;
    // From the encryption block after the header extension on, reads through a decrypting
    // stream; position moves past the block.
    bool SwitchToDecryption(bool crcCheck, uint64_t& position);
    // Takes the password a section's top level stores, which locks the cursor.
    void ReadPasswordRecord(FieldScope& top);

    // The cursor.
    FieldRecord* SelectedRecord();
    // SelectField and EntryOf for the by-name reads: none for a null name.
    bool SelectNamed(FieldName name);
    FieldEntry* EntryNamed(FieldName name);
    // Ends ReleaseAsRead: the pages that wait to be dropped go.
    void StopReleasingAsRead();
    // Drops the whole pages of a run of the level released as read that lie inside the level:
    // a large run at once (with the small ones gathered before it), small ones gathered until
    // kGatheredRuns wait, as one hand-over costs about as much as many.
    void DropReadPages(PageReadCounts::Run run);
    // Drops the gathered runs.
    void DropGatheredRuns();
    // Drops the whole pages of [begin, end) (end > begin) of a mapped file from memory.
    void ForgetBytes(uint64_t begin, uint64_t end);
    // The selected name's record `ahead` records on, if there is one.
    FieldRecord* RecordAhead(int ahead);
    // The selected record's values and the index of its next value, which the cursor passes.
    bool TakeValue(FieldRecord*& record, int& index);
    // The index of a record's next value, which the cursor passes.
    static int PassValue(FieldRecord& record);
    FieldValues ValuesOf(FieldRecord& record);
    // One value of the selected record read by a FieldValues getter; none without a record.
    template <class T> T NextValue(T (FieldValues::*read)(int) const, T none);
    // Select, one read, release; the fallback when the record is missing.
    template <class T> T FirstValueOf(FieldName name, T fallback, T (FieldFile::*next)());
    const void* NextArray(FieldArrayKind kind, int32_t* count);
    // Puts an array read's fault into the status: Corrupt as code 7, NoMemory as code 2.
    ArrayStatus ReportArrayFault(ArrayStatus status);

    // Folders.
    KitString PrivateTempFolder();
    // Makes the folder when missing and, when it opens as a real folder, caches it as the media
    // folder with its handle.
    bool UseMediaFolder(const KitString& folder);
    // Removes the media folder this file made when nothing was left in it.
    void RemoveMadeMediaFolder();
    // The file's name with the extension ".fbm".
    KitString MediaFolderName() const;
    // The ".fbm" folder beside the file as it was named, when a folder may be made there: the
    // name leads to a regular file outside the system's pseudo-file systems, and names it in a
    // folder outside them (not so for /dev/stdin, /proc/self/fd/3). "" otherwise.
    KitString MediaFolderBeside() const;
    // The media folder of that name inside the private temporary folder.
    bool UsePrivateMediaFolder();
    bool TryMediaFolderUnder(const char* projectFolder, const KitString& mediaName);
    // The folder opened as a real folder, once while it stays the media, private or last other
    // folder asked for; null when it does not open.
    FolderHandle* FolderFor(const KitString& folder);
    // 0 when base + name was not extracted yet, else the smallest k for which base + "k/" +
    // name was not; -1 when none is found.
    int FreeMediaNumber(const KitString& base, const char* name);
    void ForgetExtraction(const char* path);

    KitStatus ownStatus_;
    KitStatus* status_;
    const bool wide_;

    KitStream* stream_ = nullptr;
    FieldBytes bytes_;
    FieldScope* top_ = nullptr;
    FieldScope* current_ = nullptr;
    FieldScope* cachedSection0_ = nullptr;
    // The level released as read (ReleaseAsRead), and its pages' counts of unread records.
    const FieldScope* releasedLevel_ = nullptr;
    PageReadCounts readCounts_;
    // Its runs not dropped yet.
    KitArray<PageReadCounts::Run> gatheredRuns_;

    KitArray<int64_t> sectionStarts_;
    KitArray<int32_t> sectionVersions_;
    int currentSection_ = -1;

    bool version2000_ = false;
    bool binary_ = false;
    bool swap_ = false;
    bool encrypted_ = false;
    bool version7Mode_ = false;
    bool legacyLayout_ = false;
    bool needsPassword_ = false;
    bool foundCorrupt_ = false;
    // As the file stores it, scrambled.
    KitString storedPassword_;
    int32_t cacheKiB_ = 8;
    int32_t version_ = 7500;

    KitString projectFolder_;
    KitString givenPath_;
    KitString projectName_;
    KitString openedPath_;
    KitString messagePath_;
    KitString scratch_;
    // The private temporary folders this object made outside any import.
    TempFolderList ownTempFolders_;
    KitString mediaFolder_;
    FolderHandle mediaHandle_;
    // The media folder when this file made it, "" otherwise; and whether none could be made.
    KitString madeMediaFolder_;
    bool noMediaFolder_ = false;
    KitString privateTemp_;
    FolderHandle privateHandle_;
    KitString otherFolder_;
    FolderHandle otherHandle_;
    int skippedMedia_ = 0;
    void* userData_ = nullptr;
    kit::XRefManager* xrefs_ = nullptr;
    LocalTimeStamp creationTime_;
    // Extracted media: every source path and every written path, each to the written path.
    SortedStringMap<char*> extracted_;
    // Per unnumbered media path (ASCII lower case, as extracted_ compares), the number to try
    // first: every smaller one is taken, so many media of one name do not each count up from 1.
    std::unordered_map<std::string, int, KeyedTextHash> firstFreeMediaNumbers_;
    int64_t mediaNumbersTried_ = 0;
};

// major = version / 1000, minor = (version % 1000) / 100, revision = version % 100.
void SplitFormatVersion(int32_t version, int32_t& major, int32_t& minor, int32_t& revision);

} // namespace kit
