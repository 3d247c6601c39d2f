/*
 * Keeps the process-wide frame-rate table and the current mode, and answers rate, name,
 * legacy-code and tick-length queries on it. TimeModeTable::Process builds the one table on first
 * use and Build fills its rows; after that only the custom row's rate and its short-name buffer
 * change, through SetCustomRate. The current mode is held as a pointer to one row plus the last
 * mode number given to a setter. Readers reach the pointer through CurrentRecord, which calls
 * EnsureProcessTimeMode so the 30 fps row is installed before first use. The setters switch the
 * row and, for the custom mode, pass the rate to SetCustomRate, which keeps it only when
 * IsUsableCustomRate holds.
 */
#include "foundation/TimeMode.h"

#include "foundation/KitFormat.h"
#include "foundation/KitString.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace kit
{

namespace
{

// Divided by the custom rate to get the custom frame length; for example, 12.5 fps gives
// 46186158000 / 12.5 = 3694892640 ticks.
constexpr double TicksPerSecondReal = 46186158000.0;

// Ticks per frame of the fixed-rate rows; the custom row's come from its current rate.
constexpr int64_t FixedTicksPerFrame[TimeModeTable::RowCount] = {
    0,          384884650,  461861580,  769769300,  923723160,  962211625,
    1539538600, 0,          1541078138, 1541078138, 1847446320, 1924423250,
    46186158,   1926347673, 0,          481105812,  641474416,  770539069};

// Current record: null until first read or set, then one row of the table.
const TimeModeRecord* g_currentRecord = nullptr;
// Starts at 30 fps to agree with the row EnsureProcessTimeMode installs, so
// SetProcessTimeModeByNumber compares correctly before any mode has been set.
int32_t g_currentModeNumber = TimeModeFrames30;
// Read wherever a caller passes TimeProtocolDefault.
int32_t g_timeTextProtocol = TimeProtocolFrameCount;

// Bounds check shared by every row lookup; it accepts rows 0 and 7, which have no mode.
bool IsTableMode(int32_t mode)
{
    return mode >= 0 && mode < TimeModeTable::RowCount;
}

// Every read of the current record goes through here, so the pointer is filled before it is
// dereferenced.
const TimeModeRecord& CurrentRecord()
{
    EnsureProcessTimeMode();
    return *g_currentRecord;
}

// The number and the row change before the rate; an unusable custom rate is not kept, but the
// custom mode still becomes current with its previous rate.
void ApplyProcessTimeMode(TimeMode mode, double customRate)
{
    TimeModeTable& table = TimeModeTable::Process();
    g_currentModeNumber = mode;
    g_currentRecord = table.Row(mode);
    if (mode == TimeModeCustom)
        table.SetCustomRate(customRate);
}

} // namespace

void TimeModeRecord::Set(double rowRate, const char* rowShortName, int32_t rowMode,
                         int32_t rowLegacyCode, const char* rowLongName, int32_t rowListFlags)
{
    rate = rowRate;
    shortName = rowShortName;
    mode = rowMode;
    legacyCode = rowLegacyCode;
    longName = rowLongName;
    listFlags = rowListFlags;
}

// The fraction is not reduced: 25 fps gives 25/1 and 12.5 fps gives 1250000000/100000000.
void TimeModeRecord::GetRateFraction(uint32_t& numerator, uint32_t& denominator) const
{
    switch (mode)
    {
    case TimeModeNtscDrop:
    case TimeModeNtscFull:
        numerator = 2997002997u;
        denominator = 100000000u;
        return;
    case TimeModeFilmFull:
        numerator = 2397602397u;
        denominator = 100000000u;
        return;
    case TimeModeFrames5994:
        numerator = 2997002997u;
        denominator = 50000000u;
        return;
    default:
        break;
    }
    if (rate == std::trunc(rate))
    {
        numerator = static_cast<uint32_t>(rate);
        denominator = 1;
        return;
    }
    // Eight decimals of the rate; fewer when the numerator would not fit in 32 bits.
    double scale = 100000000.0;
    // Example: 100.5 gives 10050000000 at eight decimals, which is above 2^32 - 1, so the scale
    // drops to 10^7 and the result is 1005000000/10000000.
    while (scale > 1.0 && std::trunc(rate * scale) > 4294967295.0)
        scale /= 10.0;
    numerator = static_cast<uint32_t>(std::trunc(rate * scale));
    denominator = static_cast<uint32_t>(scale);
}

TimeModeTable& TimeModeTable::Process()
{
    static TimeModeTable table;
    return table;
}

TimeModeTable::TimeModeTable()
{
    Build();
}

// Every row is reset first, so rows 0 and 7, which get no Set call, keep rate 0, mode 0 and null
// names; in every other row the index equals the mode.
void TimeModeTable::Build()
{
    for (TimeModeRecord& row : rows_)
        row = TimeModeRecord();
    // The custom row's short name points into this buffer, so it reads as empty until
    // SetCustomRate writes a rate into it.
    std::memset(customName_, 0, sizeof(customName_));

    rows_[1].Set(120.0, "120", 1, 8, "120 fps", 3);
    rows_[2].Set(100.0, "100", 2, 7, "100 fps", 3);
    rows_[3].Set(60.0, "60", 3, 6, "60 fps", 3);
    rows_[4].Set(50.0, "50", 4, 5, "50 fps", 3);
    rows_[5].Set(48.0, "48", 5, 0, "48 fps", 3);
    rows_[6].Set(30.0, "30", 6, 3, "30 fps", 3);
    rows_[8].Set(30000.0 / 1001.0, "29.97 drop", 8, 4, "NTSC Drop", 3);
    rows_[9].Set(30000.0 / 1001.0, "29.97 full", 9, 9, "NTSC Full", 3);
    rows_[10].Set(25.0, "25", 10, 2, "PAL", 3);
    rows_[11].Set(24.0, "24", 11, 1, "24 fps", 3);
    // List flags of 0 keep 1000 fps out of both name lists.
    rows_[12].Set(1000.0, "1000", 12, 11, "1000 fps", 0);
    rows_[13].Set(24000.0 / 1001.0, "23.976", 13, 0, "23.976 fps", 3);
    // The custom row starts at 12.5 fps, which IsUsableCustomRate accepts because 80 x 46186158 is
    // whole.
    rows_[14].Set(12.5, customName_, 14, 0, "Custom", 3);
    rows_[15].Set(96.0, "96", 15, 0, "96 fps", 3);
    rows_[16].Set(72.0, "72", 16, 0, "72 fps", 3);
    rows_[17].Set(60000.0 / 1001.0, "59.94", 17, 0, "59.94 fps", 3);
}

const TimeModeRecord* TimeModeTable::Row(int32_t mode) const
{
    return IsTableMode(mode) ? &rows_[mode] : nullptr;
}

TimeMode TimeModeTable::FindByName(const char* text)
{
    if (text == nullptr)
        text = "";
    for (const TimeModeRecord& row : rows_)
    {
        // Rows with mode 0 are skipped because their names are null and cannot be passed to
        // strcmp.
        if (row.mode == 0)
            continue;
        // Each row is tried by short name and by long name, so "29.97 drop" and "NTSC Drop" both
        // give mode 8.
        if (std::strcmp(text, row.shortName) == 0 || std::strcmp(text, row.longName) == 0)
            return static_cast<TimeMode>(row.mode);
    }
    // Unmatched text is read as a number by atof; if that rate is unusable the old custom rate
    // stays, yet the custom mode is still returned.
    SetCustomRate(std::atof(text));
    return TimeModeCustom;
}

bool TimeModeTable::SetCustomRate(double rate)
{
    if (!IsUsableCustomRate(rate))
        return false;
    rows_[TimeModeCustom].rate = rate;
    // This "%g" text is what the custom short name shows; for example, a kept rate of 12.5 reads
    // "12.5".
    KitFormatText(customName_, sizeof(customName_), "%g", rate);
    return true;
}

void TimeModeTable::NameList(KitString& list, int32_t protocol) const
{
    list = "";
    if (protocol != TimeProtocolTimeCode && protocol != TimeProtocolFrameCount)
        return;
    // Bit 1 selects time-code text and bit 2 frame-count text, matching listFlags.
    const int32_t flag = protocol == TimeProtocolTimeCode ? 1 : 2;
    for (int32_t mode = 0; mode < RowCount; ++mode)
    {
        if ((rows_[mode].listFlags & flag) == 0)
            continue;
        list += rows_[mode].longName;
        // A separator follows each listed name except row 17's; row 17 is listed for both
        // protocols, so the list never ends in '~'.
        if (mode != RowCount - 1)
            list += '~';
    }
}

bool SetProcessTimeMode(TimeMode mode, double customRate)
{
    if (!IsTableMode(mode))
        return false;
    // The check is against the current row's mode, so asking again for the current custom mode
    // returns true without changing its rate.
    if (CurrentRecord().mode == mode)
        return true;
    ApplyProcessTimeMode(mode, customRate);
    return true;
}

bool SetProcessTimeModeByNumber(TimeMode mode, double customRate)
{
    if (!IsTableMode(mode))
        return false;
    // Mode 0 does nothing; the custom mode is always reapplied so that a new rate takes effect.
    if (mode == TimeModeCurrent || (mode != TimeModeCustom && mode == g_currentModeNumber))
        return true;
    ApplyProcessTimeMode(mode, customRate);
    return true;
}

TimeMode GetProcessTimeMode()
{
    return static_cast<TimeMode>(CurrentRecord().mode);
}

void EnsureProcessTimeMode()
{
    // The first reader gets the 30 fps row.
    if (g_currentRecord == nullptr)
        g_currentRecord = TimeModeTable::Process().Row(TimeModeFrames30);
}

void EnsureProcessTimeMode(int32_t skip)
{
    if (skip == 0)
        EnsureProcessTimeMode();
}

TimeMode GetProcessTimeModeCopy()
{
    return GetProcessTimeMode();
}

int32_t SetTimeTextProtocol(int32_t protocol)
{
    g_timeTextProtocol = protocol;
    return protocol;
}

int32_t SetTimeTextProtocolCopy(int32_t protocol)
{
    return SetTimeTextProtocol(protocol);
}

int32_t GetTimeTextProtocol()
{
    return g_timeTextProtocol;
}

int32_t GetTimeTextProtocolCopy()
{
    return GetTimeTextProtocol();
}

void InitTimeModeTableStatic()
{
    // The current-record pointer points into the same rows, which are refilled in place, so it
    // stays valid and shows the rebuilt row.
    TimeModeTable::Process().Build();
}

double TimeModeFrameRate(TimeMode mode)
{
    if (mode == TimeModeCurrent)
        mode = GetProcessTimeMode();
    return TimeModeRecordRate(mode);
}

double TimeModeRecordRate(TimeMode mode)
{
    const TimeModeRecord* row = TimeModeTable::Process().Row(mode);
    return row != nullptr ? row->rate : 0.0;
}

TimeMode TimeModeFromFrameRate(double rate, double tolerance)
{
    const TimeModeTable& table = TimeModeTable::Process();
    // Row 0 is skipped but row 7, with rate 0, is not, so a rate within the tolerance of 0 gives
    // mode 7. Rows 8 and 9 share a rate, so 8 wins, and row 14 is compared at the current custom
    // rate.
    for (int32_t mode = 1; mode < TimeModeTable::RowCount; ++mode)
    {
        const double rowRate = table.Row(mode)->rate;
        if (rowRate - tolerance <= rate && rate <= rowRate + tolerance)
            return static_cast<TimeMode>(mode);
    }
    return TimeModeCurrent;
}

const char* TimeModeShortName(TimeMode mode)
{
    const TimeModeRecord* row = TimeModeTable::Process().Row(mode);
    return row != nullptr ? row->shortName : nullptr;
}

const char* TimeModeLongName(TimeMode mode)
{
    const TimeModeRecord* row = TimeModeTable::Process().Row(mode);
    return row != nullptr ? row->longName : nullptr;
}

const char* TimeModeLongNameCopy(TimeMode mode)
{
    return TimeModeLongName(mode);
}

int32_t TimeModeLegacyCode(TimeMode mode)
{
    const TimeModeRecord* row = TimeModeTable::Process().Row(mode);
    return row != nullptr ? row->legacyCode : 0;
}

TimeMode TimeModeFromLegacyCode(int32_t legacyCode)
{
    const TimeModeTable& table = TimeModeTable::Process();
    // Row 0 is met first and has legacy code 0 and mode field 0, so a code of 0 returns mode 0.
    for (int32_t mode = 0; mode < TimeModeTable::RowCount; ++mode)
    {
        if (table.Row(mode)->legacyCode == legacyCode)
            return static_cast<TimeMode>(table.Row(mode)->mode);
    }
    return TimeModeFrames30;
}

TimeMode TimeModeFromName(const char* text)
{
    return TimeModeTable::Process().FindByName(text);
}

void TimeModeNameList(KitString& list, int32_t protocol)
{
    TimeModeTable::Process().NameList(list, protocol);
}

bool TimeModeIsDropFrame(TimeMode mode)
{
    if (mode == TimeModeCurrent)
        mode = GetProcessTimeMode();
    return mode == TimeModeNtscDrop;
}

int64_t TicksPerFrame(TimeMode mode)
{
    if (mode == TimeModeCurrent)
    {
        mode = GetProcessTimeMode();
        // This happens when the current row is 0 or 7.
        if (mode == TimeModeCurrent)
            return 0;
    }
    if (mode == TimeModeCustom)
    {
        const double rate = TimeModeTable::Process().Row(TimeModeCustom)->rate;
        // Recomputed from the current custom rate on each call and truncated; 12.5 fps gives
        // 3694892640.
        return static_cast<int64_t>(TicksPerSecondReal / rate);
    }
    // Fixed rows come from the table above; for example, 120 fps gives 46186158000 / 120 =
    // 384884650.
    return IsTableMode(mode) ? FixedTicksPerFrame[mode] : 0;
}

bool IsUsableCustomRate(double rate)
{
    // An infinite rate would pass the whole-number test with a frame length of 0.
    if (!std::isfinite(rate) || rate < 1.0)
        return false;
    // Equals milliseconds per frame times 46186158; 12.5 fps gives 80 x 46186158 = 3694892640, a
    // whole number, so it is usable.
    const double frameLength = 1000.0 / rate * 46186158.0;
    return frameLength == std::trunc(frameLength);
}

bool FindUsableCustomRate(double& rate)
{
    double candidate = rate;
    // No rate below 1 is usable: start the whole-number walk there rather than count up to it.
    if (candidate < 1.0)
        candidate = 1.0;
    // The given value is tried first, even if fractional, then each whole number above it; the
    // search stops once the whole part reaches 6000 and leaves the argument unchanged on failure.
    while (std::trunc(candidate) < 6000.0)
    {
        if (IsUsableCustomRate(candidate))
        {
            rate = candidate;
            return true;
        }
        candidate = std::trunc(candidate + 1.0);
    }
    return false;
}

} // namespace kit
