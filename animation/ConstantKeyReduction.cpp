#include "animation/ConstantKeyReduction.h"

#include "animation/AnimKeyCurve.h"
#include "foundation/KitArray.h"

#include <cstring>

namespace kit
{

namespace
{

bool IsAny(const char* name, const char* a, const char* b)
{
    return name && (std::strcmp(name, a) == 0 || std::strcmp(name, b) == 0);
}

// Keys a - 2 .. a + 2 within [first, last] all inside the band, the cubic ones flat.
bool IsKeyRemovable(AnimKeyCurve& curve, int a, int first, int last, double low, double high,
                    bool autoKeysOnly)
{
    for (int i = a + 2; i >= a - 2; --i)
    {
        if (i < first || i > last)
            continue;
        if (KeyFlags::IsCubic(curve.KeyFlagsAt(i)))
        {
            const bool flat = autoKeysOnly ? curve.IsFlatAutoKey(i)
                                           : curve.LeftAutoBias(i, true) == 0.0f &&
                                                 curve.RightAutoBias(i, true) == 0.0f;
            if (!flat)
                return false;
        }
        const double value = curve.KeyValue(i);
        if (!(value >= low && value <= high))
            return false;
    }
    return true;
}

} // namespace

bool ConstantKeyReduction::Run(AnimKeyCurve& curve, int first, int c) const
{
    const int total = curve.KeyCount();
    if (total == 0 || first < 0)
        return false;
    int lo = first;
    int n = c;
    if (keepFirstAndLast)
    {
        n = c - 1;
        if (n < 0)
            return true;
        lo = first + 1;
    }
    // Runs go from the top of the keys not yet looked at, so that removing one in the curve
    // itself would move every key above it. The work runs on a copy that keeps only the keys
    // a later test still reads above that top; those further up are set aside, finished, and
    // the curve takes the result once.
    AnimKeyCurve* work = AnimKeyCurve::Create();
    if (!work || !work->CopyKeysFrom(curve, true))
    {
        AnimKeyCurve::Destroy(work);
        return false;
    }
    // The tests read two keys past the one tested, whose auto tangents read two more.
    constexpr int kKeptAbove = 6;
    KitArray<AnimKeyData> finished;
    int present = total;
    bool changed = false;
    while (n >= lo)
    {
        while (work->KeyCount() - 1 > n + kKeptAbove)
        {
            const int last = work->KeyCount() - 1;
            finished.Append(work->KeyDataAt(last));
            work->DropKey(last);
        }
        const double v = work->KeyValue(n);
        double low = v - valueTolerance;
        double high = v + valueTolerance;
        if (floatBand)
        {
            low = float(low);
            high = float(high);
        }
        int run = 0;
        int lowest = n;
        while (n >= lo && IsKeyRemovable(*work, n, first, c, low, high, autoKeysOnly))
        {
            lowest = n;
            ++run;
            --n;
        }
        --n;
        if (run == 0)
            continue;
        changed = true;
        if (run != present)
        {
            work->DropKeyRange(lowest, lowest + run - 1);
        }
        else if (keepOneKey)
        {
            work->DropKeyRange(first + 1, c);
        }
        else
        {
            const float firstValue = work->KeyValue(0);
            work->ClearKeys();
            work->SetDefaultValue(firstValue);
        }
        present -= run;
        c -= run;
    }
    if (changed)
    {
        KitArray<AnimKeyData> keys;
        keys.SetSize(work->KeyCount() + finished.Count());
        int at = 0;
        for (int k = 0; k < work->KeyCount(); ++k)
            keys[at++] = work->KeyDataAt(k);
        for (int k = finished.Count() - 1; k >= 0; --k)
            keys[at++] = finished[k];
        if (at == 0)
        {
            curve.ClearKeys();
            curve.SetDefaultValue(work->DefaultValue());
        }
        else
        {
            curve.SetKeysRaw(keys.Items(), at);
        }
    }
    AnimKeyCurve::Destroy(work);
    return true;
}

double ChannelPrecisions::For(const char* name, const char* parentName) const
{
    const char* names[2] = {name, parentName};
    for (const char* n : names)
        if (IsAny(n, "R", "Lcl Rotation"))
            return rotation;
    for (const char* n : names)
        if (IsAny(n, "S", "Lcl Scaling"))
            return scaling;
    for (const char* n : names)
        if (IsAny(n, "T", "Lcl Translation"))
            return translation;
    return other;
}

} // namespace kit
