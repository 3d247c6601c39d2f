// The sections of a file: the table found from the footers at its end, and opening a section
// with the check of its footer code.
#include "fileio/ByteOrder.h"
#include "fileio/FieldFile.h"
#include "fileio/FieldScope.h"
#include "fileio/FieldValues.h"
#include "fileio/FooterCode.h"
#include "foundation/KitMemory.h"

#include <cstring>

namespace kit
{

namespace
{
constexpr uint64_t kFooterRecordSize = 128;
constexpr uint8_t kFooterTag[16] = {0xf8, 0x5a, 0x8c, 0x6a, 0xde, 0xf5, 0xd9, 0x7e,
                                    0xec, 0xe9, 0x0c, 0xe3, 0x75, 0x8f, 0x29, 0x0b};
// A footer record and its tag.
constexpr uint64_t kFooterSize = kFooterRecordSize + sizeof kFooterTag;
// The section version a footer gives when it says 0.
constexpr int32_t kUnstatedSectionVersion = 4000;

// The first value of the first record of a name in a level, or null.
FieldRecord* FirstRecord(FieldScope& scope, const char* name)
{
    FieldEntry* entry = scope.FindEntry(name);
    FieldRecord* record = entry ? scope.RecordOf(*entry, 0) : nullptr;
    return record && record->valueCount > 0 ? record : nullptr;
}
} // namespace

int FieldFile::ExtraSectionCount() const
{
    int count = sectionStarts_.Count() - 1;
    return count > 0 ? count : 0;
}

int32_t FieldFile::SectionVersion(int index) const
{
    return index >= 0 && index < sectionVersions_.Count() ? sectionVersions_[index] : 0;
}

bool FieldFile::ReadSectionFooter(uint64_t end, uint64_t& start, int32_t& version)
{
    uint64_t aligned = end & ~uint64_t(15);
    if (aligned < kFooterSize)
        return false;
    uint64_t footer = aligned - kFooterSize;
    if (!bytes_.Holds(footer, kFooterSize) ||
        std::memcmp(bytes_.At(footer + kFooterRecordSize), kFooterTag, sizeof kFooterTag) != 0)
        return false;
    uint32_t distance = ByteOrder::Load32(bytes_.At(footer), swap_);
    version = int32_t(ByteOrder::Load32(bytes_.At(footer + 4), swap_));
    if (distance > footer)
        return false;
    start = distance ? footer - distance : 0;
    return true;
}

void FieldFile::LoadSectionTable(uint64_t firstStart)
{
    sectionStarts_.Append(int64_t(firstStart));
    sectionVersions_.Append(version_);
    // Footers are met from the last section backwards; the later sections are collected in
    // that order and then put after the first.
    KitArray<int64_t> starts;
    KitArray<int32_t> versions;
    uint64_t end = bytes_.End();
    uint64_t start;
    int32_t version;
    while (ReadSectionFooter(end, start, version) && start < end)
    {
        if (start == 0)
        {
            if (version != 0)
                sectionVersions_[0] = version;
            break;
        }
        // A section cannot start inside the header or the first section's start.
        if (start <= firstStart)
            break;
        starts.Append(int64_t(start));
        versions.Append(version ? version : kUnstatedSectionVersion);
        end = start;
    }
    for (int i = starts.Count() - 1; i >= 0; --i)
    {
        sectionStarts_.Append(starts[i]);
        sectionVersions_.Append(versions[i]);
    }
}

bool FieldFile::OpenSection(int index)
{
    if (top_)
        return false;
    if (index < 0 || index >= sectionStarts_.Count())
    {
        status_->SetFixed(KitStatus::UnknownError);
        return false;
    }
    currentSection_ = index;
    if (index == 0 && cachedSection0_)
    {
        top_ = current_ = cachedSection0_;
        ReadPasswordRecord(*top_);
        return true;
    }
    FieldScope* scope = KitNew<FieldScope>(&bytes_, uint64_t(sectionStarts_[index]), bytes_.End(),
                                           binary_, swap_,
                                           wide_ ? FieldScope::kWidth64 : FieldScope::kWidth32);
    if (!scope)
    {
        currentSection_ = -1;
        status_->SetFixed(KitStatus::InsufficientMemory);
        return false;
    }
    top_ = current_ = scope;
    if (!scope->Parse() || (binary_ && !ReadFileIdRecords(*scope)))
    {
        CloseSection();
        return ReportCorrupt();
    }
    if (index == 0)
        cachedSection0_ = scope;
    ReadPasswordRecord(*scope);
    return true;
}

void FieldFile::CloseSection()
{
    StopReleasingAsRead();
    if (top_ && top_ == cachedSection0_)
        top_->Rewind();
    else
        KitDelete(top_);
    top_ = current_ = nullptr;
    currentSection_ = -1;
    storedPassword_ = KitString();
    needsPassword_ = false;
}

bool FieldFile::ReadFileIdRecords(FieldScope& top)
{
    uint8_t fileId[FooterCode::kSize] = {};
    bool haveId = false;
    if (FieldRecord* record = FirstRecord(top, "FileId"))
    {
        uint32_t length;
        const uint8_t* bytes = top.ValuesOf(*record).BytesAt(0, &length);
        if (bytes && length == FooterCode::kSize)
        {
            std::memcpy(fileId, bytes, FooterCode::kSize);
            haveId = true;
        }
    }
    if (!haveId)
        if (FieldRecord* record = FirstRecord(top, "Source"))
        {
            // Older files name their id as text, padded with zeros.
            std::string_view text = top.ValuesOf(*record).StringViewAt(0);
            if (text.size() > FooterCode::kSize)
                return false;
            std::memcpy(fileId, text.data(), text.size());
            haveId = true;
        }
    bool haveTime = false;
    if (FieldRecord* record = FirstRecord(top, "CreationTime"))
        haveTime = FooterCode::ParseCreationTime(top.ValuesOf(*record).StringAt(0),
                                                 creationTime_) > 0;
    // The footer code follows the top level's null record.
    uint64_t after = top.LevelEnd() + (wide_ ? 25 : 13);
    bool codeRead = top.EndsWithNullRecord() && bytes_.Holds(after, FooterCode::kSize);
    if (haveId && haveTime && codeRead)
    {
        uint8_t expected[FooterCode::kSize];
        return FooterCode::Compute(fileId, creationTime_, expected) &&
               std::memcmp(expected, bytes_.At(after), FooterCode::kSize) == 0;
    }
    if (haveId || haveTime)
        return false;
    bool lastSection = currentSection_ == sectionStarts_.Count() - 1;
    return !lastSection || bytes_.End() <= after;
}

} // namespace kit
