/*
 * Reads one animation curve's keys from the file's current record level: its "Default" value, then
 * either the key arrays (key version 4007 and later) or the older "Key" list, then both
 * extrapolations and an optional colour. ReadKeys turns change delivery off while keys are rebuilt
 * and, once done, discards the pending changes before turning it back on. It drops the keys the
 * list reader marked corrupt, converts tangents for versions below 4000, and finally merges equal
 * key attributes. Corruption is reported through the file's status, which ReadKeyArrays resets
 * first so that ReadKeys can test it afterwards.
 */
#include "fileio/KeyCurveReading.h"

#include "animation/AnimKeyCurve.h"
#include "animation/FbxAnimCurve.h"
#include "fileio/FieldArray.h"
#include "fileio/FieldFile.h"
#include "fileio/KeyListReading.h"
#include "fileio/ScratchArray.h"

#include <cstring>
#include <string_view>

namespace kit
{

namespace
{

constexpr const char* kCorruptArrays = "Corrupted animation data.";
// From this key version on, keys are stored as parallel arrays; older versions use the "Key" list.
constexpr int kFirstArrayVersion = 4007;
// Versions below this one have their tangents converted once the keys are read.
constexpr int kFirstCurrentTangentVersion = 4000;
// Words of KeyAttrData per attribute in "KeyAttrDataFloat".
constexpr int kWordsPerAttr = 4;

void ReportCorrupt(FieldFile& file)
{
    file.Status()->SetFormatted(KitStatus::UnknownError, "%s", kCorruptArrays);
}

// The values of "KeyValueFloat", else of "KeyValueDouble"; false unless there is one per key.
bool ReadValues(AnimKeyCurve& curve, FieldFile& file, int keyCount)
{
    // With neither field present this stays false, so a curve that has times but no values is
    // reported corrupt.
    bool stored = false;
    if (file.SelectField("KeyValueFloat"))
    {
        ScratchArray<float> values;
        values.Decode(file, FieldArrayKind::Float);
        // A count that differs from the number of keys leaves the values unset.
        stored = values.Count() == keyCount && curve.SetKeyValues(values.Items(), keyCount);
        file.ReleaseField();
    }
    else if (file.SelectField("KeyValueDouble"))
    {
        ScratchArray<double> values;
        values.Decode(file, FieldArrayKind::Double);
        stored = values.Count() == keyCount && curve.SetKeyValues(values.Items(), keyCount);
        file.ReleaseField();
    }
    return stored;
}

// Attributes kept inline: curves often give each key an attribute of its own.
constexpr int32_t kInlineAttrs = 64;

// The attribute arrays of a curve, as raw 32-bit patterns: each attribute's flags and four
// data words, and how many keys share it.
struct AttrArrays
{
    ScratchArray<uint32_t, kInlineAttrs> flags;
    ScratchArray<uint32_t, kInlineAttrs * kWordsPerAttr> words; // per attribute, or none
    ScratchArray<int32_t, kInlineAttrs> refCounts;
};

// The attribute arrays; false when they do not describe the same attributes.
bool ReadAttrArrays(FieldFile& file, int version, AttrArrays& attrs)
{
    bool consistent = true;
    if (file.SelectField("KeyAttrFlags"))
    {
        attrs.flags.Decode(file, FieldArrayKind::Int);
        file.ReleaseField();
    }
    const int attrCount = attrs.flags.Count();
    // Without flags there are no attributes, so the data words and reference counts are not read.
    if (attrCount < 1)
        return false;
    if (file.SelectField("KeyAttrDataFloat"))
    {
        // Raw 32-bit patterns: floats in binary files and in text files of version 4007, whose
        // writers printed them as numbers; integers in later text files.
        attrs.words.Decode(file, file.IsBinaryFile() || version == kFirstArrayVersion
                                     ? FieldArrayKind::Float
                                     : FieldArrayKind::Int);
        file.ReleaseField();
    }
    // Three attributes need 12 words; with 8 the words are cleared and the arrays count as
    // inconsistent, but the flags are still used.
    if (attrs.words.Count() / kWordsPerAttr != attrCount)
    {
        consistent = false;
        attrs.words.Clear();
    }
    if (file.SelectField("KeyAttrRefCount"))
    {
        attrs.refCounts.Decode(file, FieldArrayKind::Int);
        file.ReleaseField();
    }
    return consistent;
}

// Gives each attribute to the keys its reference count names, in order, and the default
// attribute to keys no count covers; false when the counts do not cover the keys exactly.
bool ShareAttrs(AnimKeyCurve& curve, const AttrArrays& attrs)
{
    const int keyCount = curve.KeyCount();
    const int attrCount = attrs.flags.Count();
    // Reference counts are used only when there is exactly one per attribute, and they are summed
    // in 64 bits so that large counts cannot overflow.
    const bool counted = attrs.refCounts.Count() == attrCount;
    int64_t covered = 0;
    for (int i = 0; counted && i < attrCount; ++i)
        covered += attrs.refCounts[i];
    const AnimKeyCurve::AttrRuns runs{attrs.flags.Items(),
                                      attrs.words.IsEmpty() ? nullptr : attrs.words.Items(),
                                      counted ? attrs.refCounts.Items() : nullptr, attrCount};
    // next is taken as the first key the runs did not reach.
    const int next = curve.ShareAttrRuns(0, runs);
    // Keys no attribute reaches read and evaluate as the default key.
    if (next < keyCount)
        curve.ShareAttrOverKeys(next, keyCount - next, KeyFlags::kDefault, DefaultKeyAttrData());
    // With 3 keys, counts {2,1} cover them exactly; {2,2} cover 4 and return false, as do counts
    // that were not used.
    return counted && covered == keyCount;
}

} // namespace

int ExtrapolationTypeOfLetter(char letter)
{
    switch (letter)
    {
    case 'A':
        return kExtrapolateRelative;
    case 'C':
        return kExtrapolateConstant;
    case 'K':
        return kExtrapolateKeepSlope;
    case 'M':
        return kExtrapolateMirror;
    case 'R':
        return kExtrapolateRepetition;
    default:
        // This also covers the '0' that ReadExtrapolation passes when "Type" is absent.
        return 0;
    }
}

void ReadKeyArrays(AnimKeyCurve& curve, FieldFile& file, int version)
{
    // Clearing the status here means ReadKeys' later success check sees only this curve's arrays.
    file.Status()->Reset();
    curve.ClearKeys();
    if (file.SelectField("KeyTime"))
    {
        ScratchArray<int64_t> ticks;
        ticks.Decode(file, FieldArrayKind::Int64);
        // The key count comes from the number of times found; without "KeyTime" there are no keys
        // and no values are read.
        curve.SetKeyTimes(ticks.Items(), ticks.Count());
        file.ReleaseField();
    }
    const int keyCount = curve.KeyCount();
    if (keyCount > 0 && !ReadValues(curve, file, keyCount))
        ReportCorrupt(file);
    AttrArrays attrs;
    bool consistent = ReadAttrArrays(file, version, attrs);
    // Attributes are shared even when the arrays are inconsistent, so that every key still gets
    // one.
    if (!ShareAttrs(curve, attrs))
        consistent = false;
    if (!consistent)
        ReportCorrupt(file);
    // Extrapolation is still read after corruption.
    ReadExtrapolation(curve, file);
}

void ReadExtrapolation(AnimKeyCurve& curve, FieldFile& file)
{
    using namespace std::string_view_literals;
    for (bool pre : {true, false})
    {
        if (!file.SelectField(pre ? "Pre-Extrapolation"sv : "Post-Extrapolation"sv))
            continue;
        // A record whose children cannot be entered is released without changing the curve.
        if (file.EnterChildren())
        {
            const int type = ExtrapolationTypeOfLetter(file.CharOf("Type", '0'));
            const uint32_t count = uint32_t(file.IntOf("Repetition", 0));
            if (pre)
            {
                curve.SetPreExtrapolationType(type);
                curve.SetPreExtrapolationCount(count);
            }
            else
            {
                curve.SetPostExtrapolationType(type);
                curve.SetPostExtrapolationCount(count);
            }
            file.LeaveChildren();
        }
        file.ReleaseField();
    }
}

bool ReadKeys(AnimKeyCurve& curve, FieldFile& file, bool defaultOnly, bool readColour)
{
    // Delivery stays off while keys are cleared and rebuilt; the changes made meanwhile are
    // discarded at the end rather than delivered.
    curve.SetDeliverChanges(false);
    curve.ClearKeys();
    curve.SetDefaultValue(float(file.NextDouble()));
    file.ReleaseField();

    // Default-only reads skip "KeyVer", so version 0 never takes either key path.
    const int version = defaultOnly ? 0 : file.IntOf("KeyVer", 0);
    KitArray<int> corrupt;
    if (!defaultOnly)
    {
        if (version >= kFirstArrayVersion)
        {
            ReadKeyArrays(curve, file, version);
            // On a corrupt array read it returns at once: no colour is read and the later steps do
            // not run.
            if (!file.Status()->IsSuccess())
                return false;
        }
        else
        {
            // Corrupt list keys do not stop the read; their indices are kept and dropped below.
            corrupt = ReadKeyList(curve, file, version);
            ReadExtrapolation(curve, file);
        }
    }
    if (readColour && file.SelectField("Color"))
    {
        double colour[3];
        file.NextDouble3(colour);
        curve.SetColour(float(colour[0]), float(colour[1]), float(colour[2]));
        file.ReleaseField();
    }
    // The list of indices is empty for the array path and for default-only reads.
    curve.DropKeys(corrupt);
    if (!defaultOnly && version < kFirstCurrentTangentVersion && curve.KeyCount() > 0)
        ConvertLegacyTangents(curve);
    curve.DiscardPendingChanges();
    curve.SetDeliverChanges(true);
    // Runs after delivery is back on, over every key.
    curve.CoalesceKeyAttrs(0, curve.KeyCount());
    return true;
}

bool ReadKeysIfDefault(AnimKeyCurve& curve, FieldFile& file, bool defaultOnly, bool readColour)
{
    // ReadKeys runs only once "Default" has been selected, so nothing is touched without it.
    return file.SelectField("Default") && ReadKeys(curve, file, defaultOnly, readColour);
}

bool ReadAnimCurveKeys(FbxAnimCurve& curve, FieldFile& file)
{
    AnimKeyCurve* keys = curve.KeyCurve();
    if (!keys)
        return false;
    const bool read = ReadKeysIfDefault(*keys, file, false, false);
    // Extrapolation is copied even when the keys were corrupt; the counts are narrowed to 32 bits.
    curve.SetExtrapolation(keys->PreExtrapolationType(), int32_t(keys->PreExtrapolationCount()),
                           keys->PostExtrapolationType(), int32_t(keys->PostExtrapolationCount()));
    return read;
}

AnimKeyCurve* ReadKeyCurveInto(FieldFile& file, AnimKeyCurve* curve, bool defaultOnly,
                               bool readColour)
{
    if (!file.SelectField("Default"))
        return nullptr;
    // A new curve is created only when none is given; when creation fails, null is returned.
    AnimKeyCurve* target = curve ? curve : AnimKeyCurve::Create();
    if (target)
        ReadKeys(*target, file, defaultOnly, readColour);
    return target;
}

AnimKeyCurve* ReadKeyCurve(FieldFile& file, bool defaultOnly, bool readColour)
{
    return ReadKeyCurveInto(file, nullptr, defaultOnly, readColour);
}

} // namespace kit
