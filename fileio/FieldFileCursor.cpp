// The read cursor: record selection by name, levels, typed value reads and typed arrays.
#include "fileio/FieldFile.h"
#include "fileio/FieldScope.h"
#include "fileio/FieldValues.h"
#include "fileio/PageDrops.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>

namespace kit
{

// Returns the record selected at the current level, or null when there is no level or nothing is
// selected. Almost every reader below starts here, so a null result turns into its fallback or
// empty answer.
FieldRecord* FieldFile::SelectedRecord()
{
    return current_ ? current_->CurrentRecord() : nullptr;
}

// Callers reach this only after SelectedRecord returned a record, so current_ is set by then.
FieldValues FieldFile::ValuesOf(FieldRecord& record)
{
    return current_->ValuesOf(record);
}

// Fetches the selected record and consumes one value index from it. On false, index is left
// unassigned and must not be read.
bool FieldFile::TakeValue(FieldRecord*& record, int& index)
{
    record = SelectedRecord();
    if (!record)
        return false;
    index = PassValue(*record);
    return true;
}

// Hands out the cursor and then advances it. The increment stops at UINT32_MAX so the cursor never
// wraps back to 0 and rereads the first value. For example, a cursor of 5 returns 5 and leaves 6.
int FieldFile::PassValue(FieldRecord& record)
{
    const int index = int(record.valueCursor);
    if (record.valueCursor < UINT32_MAX)
        ++record.valueCursor;
    return index;
}

// Reads one value through the given FieldValues accessor. Without a selected record it returns
// none and no cursor moves.
template <class T>
T FieldFile::NextValue(T (FieldValues::*read)(int) const, T none)
{
    FieldRecord* record;
    int index;
    return TakeValue(record, index) ? (ValuesOf(*record).*read)(index) : none;
}

// Reads the first value of a named field: SelectField has reset the cursor to 0, so next reads
// index 0. ReleaseField must come after the read, because it passes the record the read depends
// on.
template <class T> T FieldFile::FirstValueOf(FieldName name, T fallback, T (FieldFile::*next)())
{
    if (!SelectNamed(name))
        return fallback;
    T value = (this->*next)();
    ReleaseField();
    return value;
}

// A name that is not given fails without any lookup.
bool FieldFile::SelectNamed(FieldName name)
{
    return name.Given() && SelectField(name.Key());
}

FieldEntry* FieldFile::EntryNamed(FieldName name)
{
    return name.Given() ? EntryOf(name.Key()) : nullptr;
}

// The cursor is reset to 0 so reads start at the first value, even if this record was partly read
// before.
bool FieldFile::SelectField(const FieldNameKey& name)
{
    FieldEntry* entry = EntryOf(name);
    if (!entry)
        return false;
    current_->SelectEntry(*entry);
    FieldRecord* record = current_->CurrentRecord();
    if (!record)
        return false;
    record->valueCursor = 0;
    return true;
}

void FieldFile::ReleaseField()
{
    if (current_)
        current_->PassRecord();
}

// EntryNamed yields null when no level exists, and SelectRecordIn then returns false.
bool FieldFile::SelectRecordOf(FieldName name, int index)
{
    return SelectRecordIn(EntryNamed(name), index);
}

bool FieldFile::SelectRecordAt(int nameIndex, int index)
{
    return SelectRecordIn(current_ ? current_->EntryAt(nameIndex) : nullptr, index);
}

// A non-null entry only comes from the current level, so current_ is set whenever it is
// dereferenced here. A newly selected record starts reading at its first value.
bool FieldFile::SelectRecordIn(FieldEntry* entry, int index)
{
    if (!entry || !current_->SelectRecord(*entry, index))
        return false;
    current_->CurrentRecord()->valueCursor = 0;
    return true;
}

// A missing name counts as zero records.
int FieldFile::RecordCountOf(FieldName name)
{
    FieldEntry* entry = EntryNamed(name);
    return entry ? entry->recordCount : 0;
}

FieldEntry* FieldFile::EntryOf(const FieldNameKey& name)
{
    return current_ ? current_->FindEntry(name) : nullptr;
}

int FieldFile::NameCount()
{
    return current_ ? current_->EntryCount() : 0;
}

// Without a level the name is empty rather than null.
const char* FieldFile::NameAt(int index)
{
    return current_ ? current_->EntryNameAt(index) : "";
}

// A nestedOffset of 0 marks a record with no nested level.
bool FieldFile::HasChildren()
{
    FieldRecord* record = SelectedRecord();
    return record && record->nestedOffset != 0;
}

// Opens and parses the nested level of the selected record. If parsing fails, the child is dropped
// and current_ stays on the parent; the result is whatever ReportCorrupt returns.
bool FieldFile::EnterChildren()
{
    FieldRecord* record = SelectedRecord();
    if (!record || !record->nestedOffset)
        return false;
    FieldScope* child = current_->OpenChild(*record);
    if (!child)
        return false;
    if (!child->Parse())
    {
        current_->DropChild();
        return ReportCorrupt();
    }
    current_ = child;
    return true;
}

// Does nothing at the top level. When the level being left is the one released as read, its
// pending page drops are flushed before the child scope is dropped.
void FieldFile::LeaveChildren()
{
    FieldScope* parent = current_ ? current_->Parent() : nullptr;
    if (!parent)
        return;
    if (current_ == releasedLevel_)
        StopReleasingAsRead();
    parent->DropChild();
    current_ = parent;
}

// Forgets the nested bytes of the selected record. This happens only with a stream and a nested
// span whose end lies past its start, so ForgetBytes always gets a non-empty range.
void FieldFile::ForgetChildren()
{
    const FieldRecord* record = SelectedRecord();
    if (!stream_ || !record || record->nestedOffset == 0 || record->nestedEnd <= record->nestedOffset)
        return;
    ForgetBytes(record->nestedOffset, record->nestedEnd);
}

// Removes [begin, end) from memory. Every caller makes sure end is greater than begin.
void FieldFile::ForgetBytes(uint64_t begin, uint64_t end)
{
    // A thread of its own waits for the system to unmap the pages; without it the warming
    // thread must leave them first, or it would make them resident again.
    if (bytes_.ForgetInBackground(begin, end - begin))
        return;
    bytes_.LeaveWarmed(begin, end - begin);
    stream_->ForgetBytes(begin, end - begin);
}

// Starts dropping the pages of the current level as its records are read. Any earlier release is
// flushed first, each record span is registered with the counts, and the runs NextUnread reports
// from the start of the level are dropped at once.
void FieldFile::ReleaseAsRead()
{
    StopReleasingAsRead();
    // Bytes read into memory have no pages to drop: the calls that find out whether single
    // pages are worth it are not made for them.
    if (!current_ || !stream_ || !bytes_.IsMapped())
        return;
    // Single pages are worth dropping only where many runs cost one call.
    const uint64_t page = uint64_t(::sysconf(_SC_PAGESIZE));
    // With batched drops a single page is the smallest run worth dropping; otherwise it is
    // kMinRunBytes. For example, a 4096-byte page size makes the smallest run 4096 bytes in the
    // batched case.
    const uint64_t smallestRun = BatchedPageDrops() ? page : PageReadCounts::kMinRunBytes;
    // If the counts cannot start, releasedLevel_ stays null, as StopReleasingAsRead just left it.
    if (!readCounts_.Start(current_->Start(), current_->Limit(), page, smallestRun))
        return;
    // Must be set before DropReadPages runs, since that method clamps each run to this level's
    // bounds.
    releasedLevel_ = current_;
    uint64_t begin, end;
    for (int i = 0; i < current_->RecordCount(); ++i)
        if (current_->RecordSpan(current_->RecordAt(i), begin, end))
            readCounts_.AddRecord(begin, end);
    for (PageReadCounts::Run run = readCounts_.NextUnread(0); !run.Empty();
         run = readCounts_.NextUnread(run.end))
        DropReadPages(run);
}

// Outside the released level, this forgets the selected record's nested bytes. Inside it,
// ReleaseRecord marks the record read and returns the run whose pages no longer hold unread
// records, which is then dropped.
void FieldFile::ForgetRecord()
{
    const FieldRecord* record = SelectedRecord();
    if (!record)
        return;
    uint64_t begin, end;
    if (current_ != releasedLevel_)
        ForgetChildren();
    else if (current_->RecordSpan(*record, begin, end))
        DropReadPages(readCounts_.ReleaseRecord(begin, end));
}

// Pending and gathered runs are flushed while releasedLevel_ is still set, because DropReadPages
// clamps against it. Only then is the state cleared.
void FieldFile::StopReleasingAsRead()
{
    if (releasedLevel_ && stream_)
    {
        DropReadPages(readCounts_.TakePending());
        DropGatheredRuns();
    }
    gatheredRuns_.Clear();
    readCounts_.Stop();
    releasedLevel_ = nullptr;
}

namespace
{
// The most runs gathered before they are dropped: what one call of the system takes.
constexpr int kGatheredRuns = 1024;
} // namespace

// Clamps the run to the released level. For example, a run [0, 8192) in a level spanning [100,
// 8000) becomes [100, 8000).
void FieldFile::DropReadPages(PageReadCounts::Run run)
{
    // Pages shared with the bytes around the level are not the level's to drop: bytes there
    // may be warmed or read.
    const uint64_t begin = std::max(run.begin, releasedLevel_->Start());
    const uint64_t end = std::min(run.end, releasedLevel_->Limit());
    if (begin >= end)
        return;
    // If the run cannot be gathered, it is forgotten on its own right away.
    if (gatheredRuns_.Append(PageReadCounts::Run{begin, end}) < 0)
    {
        ForgetBytes(begin, end);
        return;
    }
    // A run of kMinRunBytes or more, or a full batch, flushes everything gathered so far.
    if (end - begin >= PageReadCounts::kMinRunBytes || gatheredRuns_.Count() >= kGatheredRuns)
        DropGatheredRuns();
}

// Hands all gathered runs to the background thread in one call. Failing that, each run leaves the
// warming thread before it is forgotten, and the list is emptied either way.
void FieldFile::DropGatheredRuns()
{
    if (gatheredRuns_.IsEmpty())
        return;
    if (!bytes_.ForgetInBackground(gatheredRuns_.begin(), gatheredRuns_.Count()))
        for (const PageReadCounts::Run& run : gatheredRuns_)
        {
            bytes_.LeaveWarmed(run.begin, run.end - run.begin);
            stream_->ForgetBytes(run.begin, run.end - run.begin);
        }
    gatheredRuns_.RemoveRange(0, gatheredRuns_.Count());
}

// Staggers prefetching over the records ahead of the read cursor and copies count values, starting
// at first, from the record ahead into values, which must hold count items. For example, with
// readCursor 10 and ahead 2, it prefetches record 15, the first value of 14 and the bytes of 13,
// then reads from record 12. The guard keeps index + 3 below INT32_MAX, and without a record every
// output is 0.
void FieldFile::LookAhead(int ahead, int lines, int first, int count, int64_t* values)
{
    FieldEntry* entry = current_ ? current_->CurrentEntry() : nullptr;
    FieldRecord* record = nullptr;
    if (entry && ahead > 0 && entry->readCursor < INT32_MAX - 3 - ahead)
    {
        const int index = entry->readCursor + ahead;
        current_->PrefetchRecordOf(*entry, index + 3);
        current_->PrefetchFirstValueOf(*entry, index + 2);
        current_->PrefetchBytesOf(*entry, index + 1, lines);
        record = current_->RecordOf(*entry, index);
    }
    for (int value = 0; value < count; ++value)
        values[value] = record ? ValuesOf(*record).Int64At(first + value) : 0;
}

namespace
{
// Handing a range to the warming thread costs about as much as touching a few pages, and
// starting the thread far more: smaller ranges are read cold.
constexpr uint64_t kWarmedBytes = uint64_t(64) << 10;
} // namespace

// Warms the nested bytes of the record ahead only when they span at least kWarmedBytes (64 KiB).
void FieldFile::WarmRecordAhead(int ahead)
{
    const FieldRecord* record = RecordAhead(ahead);
    if (record && record->nestedOffset != 0 &&
        record->nestedEnd >= record->nestedOffset + kWarmedBytes)
        bytes_.Warm(record->nestedOffset, record->nestedEnd - record->nestedOffset);
}

// Looks up the name as a raw string and warms the nested bytes of its first record, under the same
// size threshold.
void FieldFile::WarmChildrenOf(const char* name)
{
    FieldEntry* entry = current_ ? current_->FindEntry(name) : nullptr;
    const FieldRecord* record = entry ? current_->RecordOf(*entry, 0) : nullptr;
    if (record && record->nestedOffset != 0 &&
        record->nestedEnd >= record->nestedOffset + kWarmedBytes)
        bytes_.Warm(record->nestedOffset, record->nestedEnd - record->nestedOffset);
}

void FieldFile::StopWarming()
{
    bytes_.StopWarming();
}

// The guard keeps readCursor + ahead from overflowing. A zero or negative ahead yields null.
FieldRecord* FieldFile::RecordAhead(int ahead)
{
    FieldEntry* entry = current_ ? current_->CurrentEntry() : nullptr;
    return entry && ahead > 0 && entry->readCursor < INT32_MAX - ahead
               ? current_->RecordOf(*entry, entry->readCursor + ahead)
               : nullptr;
}

// The release is stopped before rewinding, so its pending drops still match the level's current
// state.
void FieldFile::RewindScope()
{
    if (current_ && current_ == releasedLevel_)
        StopReleasingAsRead();
    if (current_)
        current_->Rewind();
}

int FieldFile::ValueCount()
{
    FieldRecord* record = SelectedRecord();
    return record ? int(record->valueCount) : 0;
}

// Yields 0 once the cursor reaches or passes the count, including a cursor stopped at UINT32_MAX.
int FieldFile::ValuesLeft()
{
    FieldRecord* record = SelectedRecord();
    return record && record->valueCursor < record->valueCount
               ? int(record->valueCount - record->valueCursor)
               : 0;
}

// Peeks at the type without advancing the cursor, and gives 'S' when no record is selected.
char FieldFile::NextValueType()
{
    FieldRecord* record = SelectedRecord();
    return record ? ValuesOf(*record).TypeAt(int(record->valueCursor)) : 'S';
}

char FieldFile::NextChar()
{
    return NextValue(&FieldValues::CharAt, char());
}

// Without a record the result is an empty string, never null.
const char* FieldFile::NextString()
{
    FieldRecord* record;
    int index;
    return TakeValue(record, index) ? ValuesOf(*record).StringAt(index) : "";
}

std::string_view FieldFile::NextStringView()
{
    FieldRecord* record;
    int index;
    return TakeValue(record, index) ? ValuesOf(*record).StringViewAt(index) : std::string_view();
}

// Advances the cursor once per view, and texts must hold count items. Without a record all count
// views are set to empty.
void FieldFile::NextStringViews(std::string_view* texts, int count)
{
    FieldRecord* record = SelectedRecord();
    if (!record)
    {
        std::fill(texts, texts + count, std::string_view());
        return;
    }
    FieldValues values = ValuesOf(*record);
    for (int i = 0; i < count; ++i)
        texts[i] = values.StringViewAt(PassValue(*record));
}

// Reads by absolute index and leaves the cursor where it is.
std::string_view FieldFile::ValueTextAt(int index)
{
    FieldRecord* record = SelectedRecord();
    return record ? ValuesOf(*record).StringViewAt(index) : std::string_view();
}

int32_t FieldFile::NextInt()
{
    return NextValue(&FieldValues::Int32At, int32_t());
}

uint32_t FieldFile::NextUInt()
{
    return NextValue(&FieldValues::UInt32At, uint32_t());
}

int64_t FieldFile::NextInt64()
{
    return NextValue(&FieldValues::Int64At, int64_t());
}

uint64_t FieldFile::NextUInt64()
{
    return NextValue(&FieldValues::UInt64At, uint64_t());
}

int16_t FieldFile::NextShort()
{
    return NextValue(&FieldValues::Int16At, int16_t());
}

uint16_t FieldFile::NextUShort()
{
    return NextValue(&FieldValues::UInt16At, uint16_t());
}

// Reads the value as an unsigned byte and reinterprets its bits as signed.
int8_t FieldFile::NextSByte()
{
    return int8_t(NextUByte());
}

uint8_t FieldFile::NextUByte()
{
    return NextValue(&FieldValues::ByteAt, uint8_t());
}

float FieldFile::NextFloat()
{
    return NextValue(&FieldValues::FloatAt, float());
}

double FieldFile::NextDouble()
{
    return NextValue(&FieldValues::DoubleAt, double());
}

// Length is zeroed before anything else, so every failure reports 0. A size above INT32_MAX
// returns null even though the cursor has already advanced.
const uint8_t* FieldFile::NextBytes(int32_t* length)
{
    *length = 0;
    FieldRecord* record;
    int index;
    if (!TakeValue(record, index))
        return nullptr;
    uint32_t size = 0;
    const uint8_t* bytes = ValuesOf(*record).BytesAt(index, &size);
    if (!bytes || size > uint32_t(INT32_MAX))
        return nullptr;
    *length = int32_t(size);
    return bytes;
}

// Each element consumes one value, so n values are taken; without a record all n are 0.
void FieldFile::NextFloats(float* out, int n)
{
    for (int i = 0; i < n; ++i)
        out[i] = NextFloat();
}

void FieldFile::NextDoubles(double* out, int n)
{
    for (int i = 0; i < n; ++i)
        out[i] = NextDouble();
}

// Binary files hold ticks for 'L' values and seconds as a double for anything else. Without a
// selected record the result is TimeValue(0).
TimeValue FieldFile::NextTime()
{
    FieldRecord* record;
    int index;
    if (!TakeValue(record, index))
        return TimeValue(0);
    FieldValues values = ValuesOf(*record);
    if (binary_)
        return values.TypeAt(index) == 'L' ? TimeValue(values.Int64At(index))
                                            : TimeValue::FromSeconds(values.DoubleAt(index));
    // ASCII sections before 2001 write seconds, later ones ticks.
    if (currentSection_ < 0 || CurrentSectionVersion() < 2001)
        return TimeValue::FromSeconds(values.DoubleAt(index));
    return TimeValue(values.Int64At(index));
}

// Start is read in its own statement so it is surely taken before the end value; the two NextTime
// calls consume consecutive values.
TimeSpan FieldFile::NextTimeSpan()
{
    TimeValue start = NextTime();
    return TimeSpan(start, NextTime());
}

char FieldFile::CharOf(FieldName name, char fallback)
{
    return FirstValueOf(name, fallback, &FieldFile::NextChar);
}

// A missing or unselectable name gives the fallback, which may be null, unlike NextString.
const char* FieldFile::StringOf(FieldName name, const char* fallback)
{
    if (!SelectNamed(name))
        return fallback;
    const char* value = NextString();
    ReleaseField();
    return value;
}

int32_t FieldFile::IntOf(FieldName name, int32_t fallback)
{
    return FirstValueOf(name, fallback, &FieldFile::NextInt);
}

uint32_t FieldFile::UIntOf(FieldName name, uint32_t fallback)
{
    return FirstValueOf(name, fallback, &FieldFile::NextUInt);
}

int64_t FieldFile::Int64Of(FieldName name, int64_t fallback)
{
    return FirstValueOf(name, fallback, &FieldFile::NextInt64);
}

uint64_t FieldFile::UInt64Of(FieldName name, uint64_t fallback)
{
    return FirstValueOf(name, fallback, &FieldFile::NextUInt64);
}

int16_t FieldFile::ShortOf(FieldName name, int16_t fallback)
{
    return FirstValueOf(name, fallback, &FieldFile::NextShort);
}

uint16_t FieldFile::UShortOf(FieldName name, uint16_t fallback)
{
    return FirstValueOf(name, fallback, &FieldFile::NextUShort);
}

int8_t FieldFile::SByteOf(FieldName name, int8_t fallback)
{
    return FirstValueOf(name, fallback, &FieldFile::NextSByte);
}

uint8_t FieldFile::UByteOf(FieldName name, uint8_t fallback)
{
    return FirstValueOf(name, fallback, &FieldFile::NextUByte);
}

float FieldFile::FloatOf(FieldName name, float fallback)
{
    return FirstValueOf(name, fallback, &FieldFile::NextFloat);
}

double FieldFile::DoubleOf(FieldName name, double fallback)
{
    return FirstValueOf(name, fallback, &FieldFile::NextDouble);
}

TimeValue FieldFile::TimeOf(FieldName name)
{
    if (!SelectNamed(name))
        return TimeValue(0);
    TimeValue value = NextTime();
    ReleaseField();
    return value;
}

TimeSpan FieldFile::TimeSpanOf(FieldName name)
{
    if (!SelectNamed(name))
        return TimeSpan();
    TimeSpan value = NextTimeSpan();
    ReleaseField();
    return value;
}

// Length is zeroed before the lookup, so a missing name also reports 0.
const uint8_t* FieldFile::BytesOf(FieldName name, int32_t* length)
{
    *length = 0;
    if (!SelectNamed(name))
        return nullptr;
    const uint8_t* bytes = NextBytes(length);
    ReleaseField();
    return bytes;
}

// Copies n fallback floats when the name is missing. With no fallback, out is left untouched.
void FieldFile::FloatsOf(FieldName name, float* out, const float* fallback, int n)
{
    if (SelectNamed(name))
    {
        NextFloats(out, n);
        ReleaseField();
    }
    else if (fallback)
    {
        std::memcpy(out, fallback, size_t(n) * sizeof(float));
    }
}

// Works the same as FloatsOf, but for doubles.
void FieldFile::DoublesOf(FieldName name, double* out, const double* fallback, int n)
{
    if (SelectNamed(name))
    {
        NextDoubles(out, n);
        ReleaseField();
    }
    else if (fallback)
    {
        std::memcpy(out, fallback, size_t(n) * sizeof(double));
    }
}

namespace
{
// The value at the cursor carries the array letter of the kind (any array token in ASCII).
bool FitsArrayKind(char type, bool binary, FieldArrayKind kind)
{
    return binary ? type == ArrayLetterOf(kind) : type == 'a';
}

// Gives callers a non-null, 8-aligned pointer whenever an array read yields no elements.
alignas(8) const uint8_t kNoElements[8] = {};
} // namespace

// Count is zeroed first. On a type mismatch the cursor stays put, so another reader can try the
// same value. On a match the cursor advances before decoding, whether or not decoding succeeds.
const void* FieldFile::NextArray(FieldArrayKind kind, int32_t* count)
{
    *count = 0;
    FieldRecord* record = SelectedRecord();
    if (!record || !FitsArrayKind(NextValueType(), binary_, kind))
        return kNoElements;
    int index = int(record->valueCursor++);
    const void* elements;
    ReportArrayFault(ValuesOf(*record).ArrayAt(index, kind, count, &elements));
    return elements;
}

// Maps Corrupt to ReportCorrupt and NoMemory to a fixed InsufficientMemory status, and returns the
// status unchanged.
ArrayStatus FieldFile::ReportArrayFault(ArrayStatus status)
{
    if (status == ArrayStatus::Corrupt)
        ReportCorrupt();
    else if (status == ArrayStatus::NoMemory)
        status_->SetFixed(KitStatus::InsufficientMemory);
    return status;
}

const uint8_t* FieldFile::NextBoolArray(int32_t* count)
{
    return static_cast<const uint8_t*>(NextArray(FieldArrayKind::Bool, count));
}

const int8_t* FieldFile::NextCharArray(int32_t* count)
{
    return static_cast<const int8_t*>(NextArray(FieldArrayKind::Char, count));
}

const uint8_t* FieldFile::NextUCharArray(int32_t* count)
{
    return static_cast<const uint8_t*>(NextArray(FieldArrayKind::UChar, count));
}

const int16_t* FieldFile::NextShortArray(int32_t* count)
{
    return static_cast<const int16_t*>(NextArray(FieldArrayKind::Short, count));
}

const uint16_t* FieldFile::NextUShortArray(int32_t* count)
{
    return static_cast<const uint16_t*>(NextArray(FieldArrayKind::UShort, count));
}

const int32_t* FieldFile::NextIntArray(int32_t* count)
{
    return static_cast<const int32_t*>(NextArray(FieldArrayKind::Int, count));
}

const uint32_t* FieldFile::NextUIntArray(int32_t* count)
{
    return static_cast<const uint32_t*>(NextArray(FieldArrayKind::UInt, count));
}

const int64_t* FieldFile::NextInt64Array(int32_t* count)
{
    return static_cast<const int64_t*>(NextArray(FieldArrayKind::Int64, count));
}

const uint64_t* FieldFile::NextUInt64Array(int32_t* count)
{
    return static_cast<const uint64_t*>(NextArray(FieldArrayKind::UInt64, count));
}

const float* FieldFile::NextFloatArray(int32_t* count)
{
    return static_cast<const float*>(NextArray(FieldArrayKind::Float, count));
}

const double* FieldFile::NextDoubleArray(int32_t* count)
{
    return static_cast<const double*>(NextArray(FieldArrayKind::Double, count));
}

// Peeks at the array length without advancing the cursor, so a following NextArrayInto decodes the
// same value. Faults are reported, and count stays 0 when the type does not fit.
int32_t FieldFile::NextArrayCount(FieldArrayKind kind)
{
    FieldRecord* record = SelectedRecord();
    if (!record || !FitsArrayKind(NextValueType(), binary_, kind))
        return 0;
    int32_t count = 0;
    ReportArrayFault(ValuesOf(*record).ArrayCountAt(int(record->valueCursor), kind, &count));
    return count;
}

// Returns true only when the status is Decoded. On a type match the cursor has advanced even if
// decoding fails.
bool FieldFile::NextArrayInto(FieldArrayKind kind, void* destination, int32_t count)
{
    FieldRecord* record = SelectedRecord();
    if (!record || !FitsArrayKind(NextValueType(), binary_, kind))
        return false;
    int index = int(record->valueCursor++);
    return ReportArrayFault(ValuesOf(*record).DecodeArrayAt(index, kind, destination, count)) ==
           ArrayStatus::Decoded;
}

// Only binary files are accepted; ASCII files, like a wrong kind, give NotArray and leave the
// cursor unmoved.
ArrayStatus FieldFile::NextBinaryArray(FieldArrayKind kind, BinaryArray* array)
{
    FieldRecord* record = SelectedRecord();
    if (!record || !binary_ || !FitsArrayKind(NextValueType(), binary_, kind))
        return ArrayStatus::NotArray;
    int index = int(record->valueCursor++);
    return ReportArrayFault(ValuesOf(*record).BinaryArrayAt(index, kind, array));
}

} // namespace kit
