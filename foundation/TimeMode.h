#pragma once

#include <cstdint>

namespace kit
{

class KitString;

// Frame-rate modes of the scene kit, kept in one process-wide table. A mode argument of 0
// means the process-wide current mode; 7 and values outside the table are modes without
// frames (0 ticks per frame, no time code).
enum TimeMode : int32_t
{
    TimeModeCurrent = 0,
    TimeModeFrames120 = 1,
    TimeModeFrames100 = 2,
    TimeModeFrames60 = 3,
    TimeModeFrames50 = 4,
    TimeModeFrames48 = 5,
    TimeModeFrames30 = 6,
    TimeModeFrames30Drop = 7,
    TimeModeNtscDrop = 8,
    TimeModeNtscFull = 9,
    TimeModePal = 10,
    TimeModeFrames24 = 11,
    TimeModeFrames1000 = 12,
    TimeModeFilmFull = 13,
    TimeModeCustom = 14,
    TimeModeFrames96 = 15,
    TimeModeFrames72 = 16,
    TimeModeFrames5994 = 17,
    TimeModeCount = 18
};

// How times are written and read as text: as time codes or as frame counts; the default
// selector stands for the process-wide setting.
enum TimeProtocol : int32_t
{
    TimeProtocolTimeCode = 0,
    TimeProtocolFrameCount = 1,
    TimeProtocolDefault = 2
};

// One row of the frame-rate table. Names are null for the rows without a mode (0 and 7).
struct TimeModeRecord
{
    double rate = 0.0; // frames per second
    const char* shortName = nullptr;
    int32_t mode = 0;
    int32_t legacyCode = 0; // frame-rate code of old files
    const char* longName = nullptr;
    int32_t listFlags = 0; // bit 0: listed for time-code text, bit 1: for frame-count text

    void Set(double rowRate, const char* rowShortName, int32_t rowMode, int32_t rowLegacyCode,
             const char* rowLongName, int32_t rowListFlags);
    // The rate as a fraction; the NTSC-based modes give their fixed decimal fractions.
    void GetRateFraction(uint32_t& numerator, uint32_t& denominator) const;
};

// The process-wide table of frame-rate modes: row i describes mode i. Only the custom row's
// rate and short name change after start-up. Used from one thread, without locking.
class TimeModeTable
{
public:
    static constexpr int32_t RowCount = TimeModeCount;
    static constexpr int32_t CustomNameSize = 20;

    // The one table of the process, built on first use.
    static TimeModeTable& Process();

    TimeModeTable(const TimeModeTable&) = delete;
    TimeModeTable& operator=(const TimeModeTable&) = delete;

    void Build();
    // The row of a mode, or null for a mode outside the table.
    const TimeModeRecord* Row(int32_t mode) const;
    // The mode whose short or long name is the text; otherwise the text is taken as a custom
    // rate (kept when usable) and the result is the custom mode.
    TimeMode FindByName(const char* text);
    // Makes a usable rate the custom rate and its "%g" text the custom short name.
    bool SetCustomRate(double rate);
    // The long names of the rows listed for a protocol, in mode order, joined by "~".
    void NameList(KitString& list, int32_t protocol) const;

private:
    TimeModeTable();

    TimeModeRecord rows_[RowCount];
    char customName_[CustomNameSize];
};

// Makes a mode the process-wide current mode; for the custom mode a usable rate becomes the
// custom rate. A mode outside the table is refused (false) and the current mode stays.
bool SetProcessTimeMode(TimeMode mode, double customRate);
// The same, compared with the last number set, so that repeating the custom mode changes its
// rate; mode 0 does nothing.
bool SetProcessTimeModeByNumber(TimeMode mode, double customRate);
// The current mode (30 fps until set); 0 when the current row has no mode.
TimeMode GetProcessTimeMode();
TimeMode GetProcessTimeModeCopy();
// Makes the current mode valid (30 fps) when nothing has set it yet; the form with a flag does
// so only when the flag is 0.
void EnsureProcessTimeMode();
void EnsureProcessTimeMode(int32_t skip);
// Store the protocol and return it.
int32_t SetTimeTextProtocol(int32_t protocol);
int32_t SetTimeTextProtocolCopy(int32_t protocol);
int32_t GetTimeTextProtocol();
int32_t GetTimeTextProtocolCopy();
// Rebuilds the process table as at start-up: every row refilled, the custom mode back to 12.5
// fps with an empty short name.
void InitTimeModeTableStatic();

// Rate of a mode, mode 0 resolved to the current mode.
double TimeModeFrameRate(TimeMode mode);
// Rate stored in a mode's own row.
double TimeModeRecordRate(TimeMode mode);
// The first mode 1 to 17 whose rate lies within the tolerance of the given rate, else 0.
TimeMode TimeModeFromFrameRate(double rate, double tolerance);
const char* TimeModeShortName(TimeMode mode);
const char* TimeModeLongName(TimeMode mode);
const char* TimeModeLongNameCopy(TimeMode mode);
int32_t TimeModeLegacyCode(TimeMode mode);
// The first mode whose legacy code equals the value; 30 fps when none does.
TimeMode TimeModeFromLegacyCode(int32_t legacyCode);
TimeMode TimeModeFromName(const char* text);
void TimeModeNameList(KitString& list, int32_t protocol);
bool TimeModeIsDropFrame(TimeMode mode);
// Ticks of one frame, truncated where the exact length is fractional; 0 for modes without
// frames.
int64_t TicksPerFrame(TimeMode mode);
// Whether a rate is at least 1 and gives a whole number of ticks per frame.
bool IsUsableCustomRate(double rate);
// Searches the rate and the whole numbers above it (below 6000) for a usable custom rate;
// stores the first one found in the argument.
bool FindUsableCustomRate(double& rate);

} // namespace kit
