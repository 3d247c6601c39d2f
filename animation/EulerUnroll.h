// What the unroll filters and the channel trees share about continuous Euler rotations: the
// whole-turn offsets that bring one triple next to another, how much a step between two triples
// turns the rotation itself, and the unroll of a run of keys of three synchronised curves.
#pragma once

#include "foundation/TimeValue.h"
#include "foundation/Vec4d.h"

#include <cstdint>

namespace kit
{

class AnimKeyCurve;

// Offsets (multiples of 360, plus 180 each for the alternative solution) that bring a next to
// b in the rotation order; true when the alternative solution (x + 180, 180 - y, z + 180) is
// taken.
bool EulerTurnOffsets(int32_t order, Vec4d& offsets, const Vec4d& a, const Vec4d& b);

// About 0 for a step that only adds whole turns, about 1 for a genuine rotation: the squared
// angle of the rotation between the two XYZ triples over their squared distance (100 when they
// are equal).
double UnrollPathMetric(const Vec4d& reference, const Vec4d& candidate);

// The settings of one unroll.
struct UnrollSettings
{
    int32_t rotationOrder = 0;
    bool pathTest = false;
    double quality = 0.25;
    // Keys that take the alternative solution become flat auto keys where they were user keys.
    bool resetFlippedTangents = false;
};

// The earliest first key and latest last key of the curves (null ones skipped); false without
// keys.
bool KeySpanOfCurves(AnimKeyCurve* const* curves, int count, TimeValue& first, TimeValue& last);

// Whether keys first..last of the three curves lie at the same times.
bool SameKeyTimes(AnimKeyCurve* const curves[3], int first, int last);

// Makes keys first..last of the three curves (X, Y, Z, keys at the same times) each the triple
// nearest the previous one: whole turns added or the alternative solution taken. Key first
// keeps its values (it is the reference) unless it is key 0, which follows (0, 0, 0).
void UnrollKeyRange(AnimKeyCurve* const curves[3], int first, int last,
                    const UnrollSettings& settings);

} // namespace kit
