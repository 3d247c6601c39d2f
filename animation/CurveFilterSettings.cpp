/*
 * Holds the process-wide curve-filter settings in one file-local Settings instance. Each getter
 * returns one field and each setter overwrites it, with no validation and no synchronisation, so a
 * change is seen by whatever reads the value next. Only the four spare flags are indexed, and
 * their accessors bound the index.
 */
#include "animation/CurveFilterSettings.h"

namespace kit
{

namespace
{

// The default member initialisers are the values every getter reports until its setter is called.
struct Settings
{
    int32_t readerRotationFilter = 2;
    bool readerKeyReduction = true;
    double unrollQuality = 0.25;
    bool unrollPathTest = false;
    TimeValue legacyMergePeriod = TimeValue(1539538600);
    bool tcbLeftFromRight = false;
    bool readerKeepOneKey = true;
    double readerPrecisionT = 5e-13;
    double readerPrecisionR = 0.0005;
    double readerPrecisionS = 5e-13;
    double readerPrecisionOther = 5e-13;
    bool unused[4] = {true, true, false, false};
};

Settings gSettings;

} // namespace

namespace CurveFilterSettings
{

int32_t ReaderRotationFilter()
{
    return gSettings.readerRotationFilter;
}
// Any value is stored as given; it is not checked against the filter codes.
void SetReaderRotationFilter(int32_t filter)
{
    gSettings.readerRotationFilter = filter;
}
bool ReaderKeyReduction()
{
    return gSettings.readerKeyReduction;
}
void SetReaderKeyReduction(bool on)
{
    gSettings.readerKeyReduction = on;
}
double UnrollQuality()
{
    return gSettings.unrollQuality;
}
void SetUnrollQuality(double quality)
{
    gSettings.unrollQuality = quality;
}
bool UnrollPathTest()
{
    return gSettings.unrollPathTest;
}
void SetUnrollPathTest(bool on)
{
    gSettings.unrollPathTest = on;
}
TimeValue LegacyMergePeriod()
{
    return gSettings.legacyMergePeriod;
}
void SetLegacyMergePeriod(TimeValue period)
{
    gSettings.legacyMergePeriod = period;
}
bool TcbLeftFromRight()
{
    return gSettings.tcbLeftFromRight;
}
void SetTcbLeftFromRight(bool on)
{
    gSettings.tcbLeftFromRight = on;
}
bool ReaderKeepOneKey()
{
    return gSettings.readerKeepOneKey;
}
void SetReaderKeepOneKey(bool on)
{
    gSettings.readerKeepOneKey = on;
}
double ReaderPrecisionT()
{
    return gSettings.readerPrecisionT;
}
void SetReaderPrecisionT(double precision)
{
    gSettings.readerPrecisionT = precision;
}
double ReaderPrecisionR()
{
    return gSettings.readerPrecisionR;
}
void SetReaderPrecisionR(double precision)
{
    gSettings.readerPrecisionR = precision;
}
double ReaderPrecisionS()
{
    return gSettings.readerPrecisionS;
}
void SetReaderPrecisionS(double precision)
{
    gSettings.readerPrecisionS = precision;
}
double ReaderPrecisionOther()
{
    return gSettings.readerPrecisionOther;
}
void SetReaderPrecisionOther(double precision)
{
    gSettings.readerPrecisionOther = precision;
}

// An index outside 0..3 reads as false instead of reaching past the array.
bool UnusedFlag(int index)
{
    return index >= 0 && index < 4 && gSettings.unused[index];
}

// A write with an index outside 0..3 is ignored without any report.
void SetUnusedFlag(int index, bool on)
{
    if (index >= 0 && index < 4)
        gSettings.unused[index] = on;
}

} // namespace CurveFilterSettings

} // namespace kit
