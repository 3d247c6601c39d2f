/*
 * Runs the constant key reduction on the keys of one curve, from the key at or before the span's
 * start to the key at or after its stop. On a curve node it first checks the channel tree and
 * looks up a band from the channel names, then runs the base node walk. The precisions can be read
 * from import or export options.
 */
#include "animation/CurveFilterConstantKeyReducer.h"

#include "animation/AnimCurveChannelNode.h"
#include "animation/AnimKeyCurve.h"
#include "animation/FbxAnimCurve.h"
#include "animation/FbxAnimCurveNode.h"
#include "foundation/KitFormat.h"

namespace kit
{

void CurveFilterConstantKeyReducer::Reset()
{
    CurveFilter::Reset();
    ResetOptions(false);
}

bool CurveFilterConstantKeyReducer::RunOnCurve(FbxAnimCurve* curve, KitStatus* status)
{
    ResetStatus(status);
    // A null curve, a curve with no key storage and an empty curve all fail with the same message.
    AnimKeyCurve* keys = curve ? curve->KeyCurve() : nullptr;
    if (!keys || keys->KeyCount() == 0)
        return Fail(status, "No key to be filtered");
    return reduction_.Run(*keys, FirstKeyIndexInSpan(curve), LastKeyIndexInSpan(curve));
}

bool CurveFilterConstantKeyReducer::RunOnNode(FbxAnimCurveNode* node, KitStatus* status)
{
    // These cases answer false and leave the status untouched.
    if (!node || !node->HasKeyedChannels(false) || node->QuaternionMode() != 0)
        return false;
    // A tree the node already had stays; one made for the check goes again.
    const bool hadTree = node->ChannelTree(true) != nullptr;
    const AnimCurveChannelNode* tree = node->ChannelTree(false);
    if (!tree)
        return false;
    // Every read of tree comes before the drop below, which can discard the tree.
    const bool onlyConstant = tree->AllKeysMatch(KeyFlags::kConstant, false);
    const AnimCurveChannelNode* parent = tree->ParentNode();
    const double band = precisions_.For(tree->Name(), parent ? parent->Name() : nullptr);
    if (!hadTree)
        node->DropChannelTree();
    if (onlyConstant)
        return false;
    // channelBand lives until the return, so the base node walk runs while it is in place.
    const ChannelBand channelBand(*this, band);
    return CurveFilter::RunOnNode(node, status);
}

void CurveFilterConstantKeyReducer::ReadPrecisions(bool isExport, OptionReader read, void* settings)
{
    if (!read)
        return;
    const char* group = isExport ? "Export" : "Import";
    const struct
    {
        char letter;
        double fallback;
        double* target;
    } precisions[] = {{'O', 0.009, &precisions_.other},
                      {'T', 9e-5, &precisions_.translation},
                      {'R', 0.009, &precisions_.rotation},
                      {'S', 0.004, &precisions_.scaling}};
    for (const auto& p : precisions)
    {
        // For example, export with 'T' reads "Export|IncludeGrp|...|CurveFilterCstKeyRedTPrec",
        // and a missing option leaves the fallback.
        char path[160];
        KitFormatText(path, sizeof path,
                      "%s|IncludeGrp|Animation|CurveFilter|CurveFilterApplyCstKeyRed|"
                      "CurveFilterCstKeyRed%cPrec",
                      group, p.letter);
        *p.target = read(settings, path, p.fallback);
    }
    if (!isExport)
        reduction_.keepOneKey = true;
}

} // namespace kit
