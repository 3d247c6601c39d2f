// Process-wide values that the curve filters and the legacy take conversion read. Nothing in
// the system writes them, so each keeps its default for the whole run; they are plain values
// for the one working thread.
#pragma once

#include "foundation/TimeValue.h"

#include <cstdint>

namespace kit
{

namespace CurveFilterSettings
{

// 1 the gimbal-flip filter, 2 the unroll filter (the default), anything else none.
int32_t ReaderRotationFilter();
void SetReaderRotationFilter(int32_t filter);
// Whether take conversion reduces constant keys of the curve nodes it merged (true).
bool ReaderKeyReduction();
void SetReaderKeyReduction(bool on);
// Read by the unroll filters at construction and reset (0.25, false).
double UnrollQuality();
void SetUnrollQuality(double quality);
bool UnrollPathTest();
void SetUnrollPathTest(bool on);
// The step at which take conversion samples the layers and warps it merges (1/30 s).
TimeValue LegacyMergePeriod();
void SetLegacyMergePeriod(TimeValue period);
// The left derivative rule of TCB keys (false).
bool TcbLeftFromRight();
void SetTcbLeftFromRight(bool on);
// The constant key reduction of take conversion (true, 5e-13, 0.0005, 5e-13, 5e-13).
bool ReaderKeepOneKey();
void SetReaderKeepOneKey(bool on);
double ReaderPrecisionT();
void SetReaderPrecisionT(double precision);
double ReaderPrecisionR();
void SetReaderPrecisionR(double precision);
double ReaderPrecisionS();
void SetReaderPrecisionS(double precision);
double ReaderPrecisionOther();
void SetReaderPrecisionOther(double precision);
// Four further switches kept beside these (true, true, false, false); nothing consults them.
bool UnusedFlag(int index);
void SetUnusedFlag(int index, bool on);

} // namespace CurveFilterSettings

} // namespace kit
