// The "Key" list of key versions 4000 to 4006 (and older): per key a time, a value and an
// interpolation letter followed by letter-dependent tangent data. Keys are built as images
// first, because a key's data may change the previous key's attribute; the curve receives them
// all at once.
#include "fileio/KeyListReading.h"

#include "animation/AnimKeyCurve.h"
#include "fileio/FieldFile.h"

#include <cmath>
#include <algorithm>
#include <cstdint>

namespace kit
{

namespace
{

using namespace KeyFlags;

constexpr const char* kCorruptKey = "Corrupted animation data found and ignored.";
// A time that no key can have: the missing time and the corrupt time of a list.
constexpr int64_t kMissingTime = INT64_MAX;
constexpr int64_t kCorruptTime = INT64_MIN;
// The fewest values a key takes: time, value, interpolation letter.
constexpr int kValuesPerKey = 3;
constexpr uint32_t kGenericMask = 0x7000;

struct KeyImage
{
    int64_t ticks = 0;
    float value = 0.0f;
    uint32_t flags = 0;
    KeyAttrData data = DefaultKeyAttrData();
    char letter = 0;
    bool corrupt = false;

    uint32_t Mode() const { return ModeOf(flags); }
    bool IsCubicMode(uint32_t mode) const { return IsCubic(flags) && Mode() == mode; }
    bool IsCubicAuto() const { return IsCubic(flags) && IsAutoMode(Mode()); }
    bool IsCubicUser() const { return IsCubic(flags) && IsUserMode(Mode()); }
    bool IsCubicTcb() const { return IsCubicMode(kTcb); }
    void SetTangent(uint32_t mode) { flags = (flags & ~kModeMask) | mode; }
    // The next key's left weight returns to one third.
    void ResetNextLeftWeight()
    {
        flags &= ~kWeightedNextLeft;
        data.SetShortAt(3, KeyAttrData::kDefaultWeight);
    }
};

// The tangent data that follows a key's letters, read in the order the file writes it.
class KeyListParser
{
public:
    KeyListParser(FieldFile& file, int version) : file_(file), version_(version) {}

    // Reads the next key into image, with the key before it (null for the first).
    void ReadKey(KeyImage& image, KeyImage* previous);

private:
    int64_t ReadTime();
    void ReadInterpolation(KeyImage& image, KeyImage* previous);
    void ReadCubicTangent(KeyImage& image, KeyImage* previous);
    void ReadOlderTangent(KeyImage& image, KeyImage* previous);
    void ReadTcb(KeyImage& image);
    void ReadWeights(KeyImage& image);
    void ReadTangentMode(KeyImage& image);
    float NextFloat() { return float(file_.NextDouble()); }
    // In binary files a letter is a value of type 'C'; anything else is not one.
    bool NextIsLetter() { return !file_.IsBinaryFile() || file_.NextValueType() == 'C'; }

    FieldFile& file_;
    int version_;
    char timeType_ = 0;
};

void MakeCubic(KeyImage& image)
{
    SetKeyInterpolation(image.flags, image.data, kCubic);
}

// The auto bias of the key's left side and of its right side, as the key storage reads them
// for a cubic auto key (without the clamp test).
float LeftAutoBias(const KeyImage& image, const KeyImage* previous)
{
    if (!previous)
        return image.data.FloatAt(0);
    switch (InterpolationOf(previous->flags))
    {
    case kConstant:
        return 0.0f;
    case kLinear:
        return 100.0f;
    case kCubic:
        if (previous->Mode() == kTcb)
            return (image.flags & kBreak) ? 100.0f : -image.data.FloatAt(0);
        return previous->data.FloatAt(1);
    default:
        return 0.0f;
    }
}

int64_t KeyListParser::ReadTime()
{
    if (file_.IsBinaryFile())
    {
        // Values of other types before the time are passed over.
        if (timeType_ == 0)
            timeType_ = file_.NextValueType();
        while (file_.ValuesLeft() > 0 && file_.NextValueType() != timeType_)
            file_.NextInt();
        if (file_.ValuesLeft() <= 0)
            return kMissingTime;
    }
    return file_.NextTime().Ticks();
}

void KeyListParser::ReadKey(KeyImage& image, KeyImage* previous)
{
    image.ticks = ReadTime();
    image.corrupt = image.ticks == kMissingTime || image.ticks == kCorruptTime;
    const char valueType = file_.NextValueType();
    if (file_.IsBinaryFile() && valueType != 'D' && valueType != 'F')
        image.corrupt = true;
    image.value = NextFloat();
    if (!NextIsLetter())
        image.corrupt = true;
    image.letter = file_.NextChar();
    ReadInterpolation(image, previous);
    if (previous && image.ticks <= previous->ticks)
        image.corrupt = true;
}

void KeyListParser::ReadInterpolation(KeyImage& image, KeyImage* previous)
{
    switch (image.letter)
    {
    case 'A':
    case 'C':
    case 'Z':
        image.flags = kConstant;
        if (version_ >= 4004 && file_.NextChar() == 'n')
            image.flags |= kConstantNext;
        break;
    case 'L':
        image.flags = kLinear;
        break;
    case 'U':
        MakeCubic(image);
        ReadCubicTangent(image, previous);
        break;
    case 'T':
        MakeCubic(image);
        ReadTcb(image);
        break;
    case 'B':
    case 'H':
    case 'I':
    case 'O':
    case 'R':
        MakeCubic(image);
        ReadOlderTangent(image, previous);
        break;
    default:
        break;
    }
    if (previous && previous->letter == 'B' &&
        (image.letter == 'B' || image.letter == 'H' || image.letter == 'I' ||
         image.letter == 'O' || image.letter == 'R' || image.letter == 'T'))
    {
        // The previous key stored handle values: they become slopes now that its segment is
        // known.
        const double seconds = TimeValue(image.ticks - previous->ticks).ToSeconds();
        if (seconds > 0.0)
        {
            const float right = (previous->data.FloatAt(0) - previous->value) * 3.0f / float(seconds);
            const float nextLeft = image.letter == 'B'
                                       ? (previous->data.FloatAt(1) - image.value) * -3.0f / float(seconds)
                                       : 0.0f;
            previous->data.SetFloatAt(0, right);
            previous->data.SetFloatAt(1, nextLeft);
        }
    }
    if ((image.letter == 'A' || image.letter == 'C' || image.letter == 'Z' ||
         image.letter == 'L') &&
        version_ < 4004 && previous && previous->IsCubicAuto())
        previous->data.SetFloatAt(1, 100.0f);
}

void KeyListParser::ReadTcb(KeyImage& image)
{
    image.flags = (image.flags & ~0x7D06u) | kCubic | kTcb;
    image.data.SetFloatAt(0, NextFloat());
    image.data.SetFloatAt(1, NextFloat());
    image.data.SetFloatAt(2, NextFloat());
}

void KeyListParser::ReadOlderTangent(KeyImage& image, KeyImage* previous)
{
    const char tangent = file_.NextChar();
    const bool afterTcb = previous && previous->IsCubicTcb();
    if (tangent == 'A' || tangent == 'a')
        image.SetTangent(kAuto);
    else if (tangent == 'B' || tangent == 'b')
    {
        image.SetTangent(kUserBreak);
        const float nextLeft = NextFloat();
        if (previous && !afterTcb)
            previous->data.SetFloatAt(1, nextLeft);
        image.data.SetFloatAt(0, NextFloat());
    }
    else
    {
        image.SetTangent(kUser);
        const float slope = NextFloat();
        image.data.SetFloatAt(0, slope);
        if (previous && !afterTcb)
            previous->data.SetFloatAt(1, slope);
    }
}

void KeyListParser::ReadCubicTangent(KeyImage& image, KeyImage* previous)
{
    // A value that is no letter is read as auto and left for the next key.
    const char tangent = NextIsLetter() ? file_.NextChar() : 'a';
    switch (tangent)
    {
    case 'A':
    case 'a':
        image.SetTangent(kAuto);
        image.data.SetFloatAt(0, version_ <= 4003 && previous &&
                                         InterpolationOf(previous->flags) == kLinear
                                     ? -100.0f
                                     : 0.0f);
        image.data.SetFloatAt(1, version_ == 4000 ? NextFloat() : 0.0f);
        if (previous && version_ > 4001)
            previous->ResetNextLeftWeight();
        if (previous && version_ < 4004 && previous->IsCubicMode(kUser))
            previous->data.SetFloatAt(1, 0.0f);
        if (version_ >= 4005)
            ReadTangentMode(image);
        return;
    case 'S':
    case 's':
    case 'B':
    case 'b':
        image.SetTangent(tangent == 'S' || tangent == 's' ? kUser : kUserBreak);
        image.data.SetFloatAt(0, NextFloat());
        image.data.SetFloatAt(1, NextFloat());
        if (previous && version_ < 4000 && previous->IsCubicAuto())
            previous->data.SetFloatAt(1, image.data.FloatAt(0));
        if (version_ >= 4002)
            ReadWeights(image);
        return;
    case 'D':
    case 'd':
        image.SetTangent(kAuto);
        image.data.SetFloatAt(0, 0.0f);
        image.data.SetFloatAt(1, NextFloat());
        if (version_ >= 4002)
        {
            if (previous)
                previous->ResetNextLeftWeight();
            ReadWeights(image);
        }
        if (version_ >= 4005)
            ReadTangentMode(image);
        return;
    case 'P':
    case 'p':
    case 'Q':
    case 'q':
    {
        const bool breaks = tangent == 'Q' || tangent == 'q';
        image.SetTangent(breaks ? kAutoBreak : kAuto);
        image.data.SetFloatAt(0, NextFloat());
        image.data.SetFloatAt(1, NextFloat());
        ReadWeights(image);
        if (version_ >= 4005)
            ReadTangentMode(image);
        // Biases that do not mirror each other make a break.
        if (!breaks && std::fabs(LeftAutoBias(image, previous) + image.data.FloatAt(0)) > 0.001f)
            image.SetTangent(kAutoBreak);
        return;
    }
    case 'T':
    case 't':
        ReadTcb(image);
        return;
    default:
        return;
    }
}

void KeyListParser::ReadWeights(KeyImage& image)
{
    const char which = file_.NextChar();
    const bool right = which == 'a' || which == 'r';
    const bool nextLeft = which == 'a' || which == 'l';
    if (!right && !nextLeft)
        return;
    image.flags &= ~kWeightedMask;
    if (right)
    {
        image.data.SetShortAt(2, EncodeKeyWeight(NextFloat()));
        image.flags |= kWeightedRight;
    }
    if (nextLeft)
    {
        image.data.SetShortAt(3, EncodeKeyWeight(NextFloat()));
        image.flags |= kWeightedNextLeft;
    }
}

void KeyListParser::ReadTangentMode(KeyImage& image)
{
    uint32_t generic = 0;
    switch (file_.NextChar())
    {
    case 'b':
        if (version_ < 4006)
            image.corrupt = true;
        generic = kClamp | kTimeIndependent;
        break;
    case 'c':
        generic = kClamp;
        break;
    case 'i':
        if (version_ < 4006)
            image.corrupt = true;
        generic = kTimeIndependent;
        break;
    case 'n':
        break;
    default:
        image.corrupt = true;
        break;
    }
    image.flags = (image.flags & ~kGenericMask) | generic;
}

// Gives the curve the keys of the images, runs of equal attributes sharing one record.
bool StoreImages(AnimKeyCurve& curve, const KitArray<KeyImage>& images)
{
    const int count = images.Count();
    KitArray<int64_t> ticks;
    KitArray<float> values;
    if (!ticks.SetSize(count) || !values.SetSize(count))
        return false;
    for (int k = 0; k < count; ++k)
    {
        ticks[k] = images[k].ticks;
        values[k] = images[k].value;
    }
    if (!curve.SetKeyTimes(ticks.Items(), count) || !curve.SetKeyValues(values.Items(), count))
        return false;
    for (int first = 0; first < count;)
    {
        const KeyImage& image = images[first];
        KeyAttr run{image.flags, image.data, 0};
        int end = first + 1;
        while (end < count && run.SameContents(images[end].flags, images[end].data))
            ++end;
        if (curve.ShareAttrOverKeys(first, end - first, image.flags, image.data) == 0)
            return false;
        first = end;
    }
    return true;
}

} // namespace

KitArray<int> ReadKeyList(AnimKeyCurve& curve, FieldFile& file, int version)
{
    KitArray<int> corrupt;
    const int declared = file.IntOf("KeyCount", 0);
    if (declared <= 0 || !file.SelectField("Key"))
        return corrupt;
    // The declared count is only a bound: the keys are those the record holds values for.
    KitArray<KeyImage> images;
    images.ReserveCapacity(std::min(declared, file.ValuesLeft() / kValuesPerKey + 1));
    KeyListParser parser(file, version);
    for (int k = 0; k < declared && file.ValuesLeft() > 0; ++k)
    {
        if (images.Append(KeyImage()) < 0)
            break;
        KeyImage* previous = k > 0 ? &images[k - 1] : nullptr;
        parser.ReadKey(images[k], previous);
        if (images[k].corrupt)
        {
            corrupt.Append(k);
            file.Status()->SetFormatted(KitStatus::UnknownError, "%s", kCorruptKey);
        }
    }
    file.ReleaseField();
    curve.ClearKeys();
    if (!StoreImages(curve, images))
        curve.ClearKeys();
    return corrupt;
}

} // namespace kit
