/*
 * Tests whether several curves need key synchronisation, and runs that synchronisation on their
 * key storages over the filter's span. One curve alone is never worth it, and running on one does
 * nothing.
 */
#include "animation/CurveFilterKeySync.h"

#include "animation/AnimKeyCurve.h"
#include "animation/FbxAnimCurve.h"
#include "animation/KeyCurveFilterKeySync.h"
#include "foundation/KitArray.h"
#include "foundation/KitStatus.h"

namespace kit
{

bool CurveFilterKeySync::IsUsefulForCurve(FbxAnimCurve*)
{
    return false;
}

bool CurveFilterKeySync::IsUsefulForCurves(FbxAnimCurve** curves, int count, KitStatus* status)
{
    if (!curves || count <= 1)
        return false;
    ResetStatus(status);
    // A null first curve counts as zero keys, and a null later curve always counts as a count
    // mismatch.
    const int keys = curves[0] ? curves[0]->KeyTotal() : 0;
    for (int c = 1; c < count; ++c)
        if (!curves[c] || curves[c]->KeyTotal() != keys)
        {
            Fail(status, "Key count is different in the Curves to be filtered");
            return true;
        }
    // This loop is reached only when every curve has the same count, so each curve holds key k.
    // When the first curve is null, keys is zero and the curve is never read.
    for (int k = 0; k < keys; ++k)
        for (int c = 1; c < count; ++c)
            if (curves[c]->TimeOfKey(k) != curves[0]->TimeOfKey(k))
            {
                Fail(status, "Keys are not synchronized");
                return true;
            }
    return false;
}

bool CurveFilterKeySync::RunOnCurve(FbxAnimCurve*, KitStatus*)
{
    return true;
}

bool CurveFilterKeySync::RunOnCurves(FbxAnimCurve** curves, int count, KitStatus* status)
{
    ResetStatus(status);
    if (!curves || count < 2)
        return Fail(status, "No key were changed by filter");
    KitArray<AnimKeyCurve*> storages;
    for (int c = 0; c < count; ++c)
    {
        AnimKeyCurve* storage = curves[c] ? curves[c]->KeyCurve() : nullptr;
        // One curve without storage fails the whole run before any storage is changed.
        if (!storage)
            return Fail(status, "No key were changed by filter");
        storages.Append(storage);
    }
    if (!KeyCurveFilterKeySync::Synchronize(storages.Items(), count, start_, stop_))
        return Fail(status, "Out of memory");
    return true;
}

} // namespace kit
