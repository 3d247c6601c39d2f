/*
 * Checks how animation curve records are read into AnimKeyCurve. It covers the 7.x array layout
 * (KeyTime, KeyValueFloat or KeyValueDouble, KeyAttrFlags, KeyAttrDataFloat with four words per
 * attribute, and KeyAttrRefCount telling how many consecutive keys share each attribute). It also
 * covers the older "Key" list, where each key is a time, a value and letters, plus extrapolation
 * sub-records and the wrappers that require a "Default" record. Each test builds a file in memory,
 * and Open enters its "AnimationCurve" record. Read then selects "Default" before ReadKeys. For
 * malformed data only soundness is required: ExpectSound demands an attribute on every key and
 * evaluates the curve well outside its keys.
 */
#include "FieldFileFixture.h"
#include "FileIoManagerFixture.h"

#include "animation/AnimKeyCurve.h"
#include "animation/FbxAnimCurve.h"
#include "fileio/KeyCurveReading.h"
#include "fileio/KeyListReading.h"
#include "support/AsciiFbxWriter.h"

#include <bit>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace kit;
using kit_test::BinaryFbxWriter;

namespace
{

// Ticks per second: a time of 2 seconds is written as 2 * kSecond ticks.
constexpr int64_t kSecond = TimeValue::TicksPerSecond;

// Compares floats by bit pattern, so values must match exactly, including the sign of zero and NaN
// payloads.
uint32_t Bits(float value)
{
    return std::bit_cast<uint32_t>(value);
}

// Curves read from an "AnimationCurve" record written by the test; the cursor stands on its
// "Default" record when Read runs.
class KeyCurveReadingTest : public FileIoManagerTest
{
protected:
    // The curve is destroyed before the file and the base fixture go. Tests that destroy it
    // themselves set it to null so it is not destroyed twice here.
    void TearDown() override
    {
        if (curve)
            AnimKeyCurve::Destroy(curve);
        file.reset();
        FileIoManagerTest::TearDown();
    }

    // Opens bytes and enters their "AnimationCurve" record.
    void Open(const std::string& bytes, bool version7, bool wide = false)
    {
        // The bytes are kept in a member so the memory handed to OpenMemory lives as long as file
        // does; TearDown resets file before the members are destroyed.
        bytes_ = bytes;
        file = std::make_unique<FieldFile>(&status, wide);
        file->SetVersion7Mode(version7);
        // ASSERT failures in a helper only return from the helper, so a test calling Open goes on
        // after a failed open.
        ASSERT_TRUE(file->OpenMemory(bytes_.data(), bytes_.size(), nullptr, false, true, nullptr))
            << status.MessageText();
        ASSERT_TRUE(file->SelectField("AnimationCurve"));
        ASSERT_TRUE(file->EnterChildren());
    }

    // A 7.x binary curve: "Default" 0.5, then what fill writes.
    void OpenBinary(const std::function<void(BinaryFbxWriter&)>& fill, uint32_t version = 7400,
                    double defaultValue = 0.5)
    {
        // Files of version 7000 and up are opened in version-7 mode; the 6100 files of the key
        // list tests are not.
        Open(kit_test::BinaryFile(version,
                                  [&](BinaryFbxWriter& writer)
                                  {
                                      // "Default" is written first, so Read can select it on the
                                      // level just entered.
                                      writer.Begin("AnimationCurve").Long(7).String("", "AnimCurve");
                                      writer.Begin("Default").Double(defaultValue).End();
                                      fill(writer);
                                      writer.End();
                                  }),
             version >= 7000);
    }

    // Array-layout records: times in seconds, then values and attributes as given.
    static void Arrays(BinaryFbxWriter& writer, const std::vector<double>& seconds,
                       const std::vector<float>& values, const std::vector<int32_t>& flags,
                       const std::vector<float>& words, const std::vector<int32_t>& refCounts)
    {
        std::vector<int64_t> ticks;
        for (double s : seconds)
            ticks.push_back(int64_t(s * double(kSecond)));
        writer.Begin("KeyVer").Int(4009).End();
        writer.Begin("KeyTime").LongArray(ticks).End();
        writer.Begin("KeyValueFloat").FloatArray(values).End();
        writer.Begin("KeyAttrFlags").IntArray(flags).End();
        writer.Begin("KeyAttrDataFloat").FloatArray(words).End();
        writer.Begin("KeyAttrRefCount").IntArray(refCounts).End();
    }

    bool Read(bool defaultOnly = false, bool readColour = false)
    {
        curve = AnimKeyCurve::Create();
        // EXPECT rather than ASSERT, so ReadKeys still runs and reports on its own when "Default"
        // is missing.
        EXPECT_TRUE(file->SelectField("Default"));
        return ReadKeys(*curve, *file, defaultOnly, readColour);
    }

    // Every key has an attribute, and the curve evaluates everywhere without faults.
    void ExpectSound()
    {
        for (int k = 0; k < curve->KeyCount(); ++k)
            EXPECT_NE(curve->KeyAttrOf(k), nullptr) << "key " << k;
        int hint = 0;
        // Evaluates from 3 seconds before the first key to 12 seconds in quarter-second steps,
        // both with a hint carried between calls and without one.
        for (int64_t t = -3 * kSecond; t <= 12 * kSecond; t += kSecond / 4)
        {
            curve->Evaluate(TimeValue(t), &hint);
            curve->Evaluate(TimeValue(t), nullptr);
        }
        // The infinite times exercise extrapolation at both ends.
        curve->Evaluate(TimeValue::Infinite(), nullptr);
        curve->Evaluate(TimeValue::MinusInfinite(), nullptr);
    }

    KitStatus status;
    std::unique_ptr<FieldFile> file;
    AnimKeyCurve* curve = nullptr;

private:
    std::string bytes_;
};

// Two attributes of four words each; the second has words 1.5 and -2.5, and both share the same
// bit pattern in their third word.
const std::vector<float> kTwoAttrWords = {0, 0, std::bit_cast<float>(0x0d050d05u), 0,
                                          1.5f, -2.5f, std::bit_cast<float>(0x0d050d05u), 0};

} // namespace

TEST_F(KeyCurveReadingTest, ReferenceCountsShareAttributesOverKeys)
{
    // Counts {3, 2} cover the five keys: keys 0-2 share the first attribute and keys 3-4 share the
    // second.
    OpenBinary([](BinaryFbxWriter& writer)
               { Arrays(writer, {0, 1, 2, 3, 4}, {1, 2, 3, 4, 5}, {0x2108, 0x0c08}, kTwoAttrWords, {3, 2}); });
    ASSERT_TRUE(Read());
    EXPECT_TRUE(status.IsSuccess()) << status.MessageText();
    ASSERT_EQ(curve->KeyCount(), 5);
    EXPECT_EQ(curve->DefaultValue(), 0.5f);
    const KeyAttr* first = curve->KeyAttrOf(0);
    const KeyAttr* second = curve->KeyAttrOf(3);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(curve->KeyAttrOf(1), first);
    EXPECT_EQ(curve->KeyAttrOf(2), first);
    EXPECT_EQ(curve->KeyAttrOf(4), second);
    EXPECT_EQ(first->shareCount, 3);
    EXPECT_EQ(second->shareCount, 2);
    EXPECT_EQ(second->flags, 0x0c08u);
    EXPECT_EQ(second->data.words[0], Bits(1.5f));
    EXPECT_EQ(second->data.words[1], Bits(-2.5f));
    EXPECT_EQ(curve->KeyTime(4).Ticks(), 4 * kSecond);
    EXPECT_EQ(curve->KeyValue(2), 3.0f);
}

// Curves with more keys and attributes than a curve usually has read as whole as short ones.
TEST_F(KeyCurveReadingTest, LongArraysReadWhole)
{
    constexpr int kKeys = 100;
    std::vector<double> seconds;
    std::vector<float> values;
    std::vector<int32_t> flags;
    std::vector<float> words;
    for (int k = 0; k < kKeys; ++k)
    {
        seconds.push_back(k);
        values.push_back(float(k) * 0.5f);
        // Flags alternate, and the count of 1 per key gives every key its own attribute, each with
        // four words.
        flags.push_back(k % 2 ? 0x0c08 : 0x2108);
        words.insert(words.end(), {float(k), -float(k), 0, 0});
    }
    OpenBinary([&](BinaryFbxWriter& writer)
               { Arrays(writer, seconds, values, flags, words, std::vector<int32_t>(kKeys, 1)); });
    ASSERT_TRUE(Read());
    EXPECT_TRUE(status.IsSuccess()) << status.MessageText();
    ASSERT_EQ(curve->KeyCount(), kKeys);
    for (int k = 0; k < kKeys; ++k)
    {
        SCOPED_TRACE(k);
        EXPECT_EQ(curve->KeyTime(k).Ticks(), k * kSecond);
        EXPECT_EQ(curve->KeyValue(k), float(k) * 0.5f);
        EXPECT_EQ(curve->KeyFlagsAt(k), uint32_t(flags[size_t(k)]));
        ASSERT_NE(curve->KeyAttrOf(k), nullptr);
        EXPECT_EQ(curve->KeyAttrOf(k)->data.words[0], Bits(float(k)));
        EXPECT_EQ(curve->KeyAttrOf(k)->data.words[1], Bits(-float(k)));
    }
}

TEST_F(KeyCurveReadingTest, DoubleValuesAreRoundedToFloat)
{
    OpenBinary(
        [](BinaryFbxWriter& writer)
        {
            writer.Begin("KeyVer").Int(4008).End();
            writer.Begin("KeyTime").LongArray({0, kSecond}).End();
            // Doubles are rounded to float: 0.1 becomes 0.1f, and 1e40 lies beyond float range and
            // becomes infinity.
            writer.Begin("KeyValueDouble").DoubleArray({0.1, 1e40}).End();
            writer.Begin("KeyAttrFlags").IntArray({0x2108}).End();
            writer.Begin("KeyAttrDataFloat").FloatArray({0, 0, 0, 0}).End();
            // One attribute with count 2 covers both keys.
            writer.Begin("KeyAttrRefCount").IntArray({2}).End();
        });
    ASSERT_TRUE(Read());
    EXPECT_EQ(curve->KeyValue(0), 0.1f);
    EXPECT_TRUE(std::isinf(curve->KeyValue(1)));
}

TEST_F(KeyCurveReadingTest, CountsOfAnotherLengthGiveOneKeyEachAndTheDefaultToTheRest)
{
    OpenBinary([](BinaryFbxWriter& writer)
               { Arrays(writer, {0, 1, 2, 3, 4}, {1, 2, 3, 4, 5}, {0x2108, 0x4}, kTwoAttrWords, {3}); });
    EXPECT_FALSE(Read());
    EXPECT_EQ(status.Code(), KitStatus::UnknownError);
    EXPECT_STREQ(status.MessageText(), "Corrupted animation data.");
    // The read fails with UnknownError, yet all five keys stay, and those past the given flags
    // carry kDefault.
    ASSERT_EQ(curve->KeyCount(), 5);
    EXPECT_EQ(curve->KeyFlagsAt(0), 0x2108u);
    EXPECT_EQ(curve->KeyFlagsAt(1), 0x4u);
    for (int k = 2; k < 5; ++k)
    {
        ASSERT_NE(curve->KeyAttrOf(k), nullptr);
        EXPECT_EQ(curve->KeyFlagsAt(k), KeyFlags::kDefault);
    }
    ExpectSound();
}

TEST_F(KeyCurveReadingTest, BrokenArraysLeaveASoundCurve)
{
    struct Case
    {
        const char* name;
        std::vector<double> seconds;
        std::vector<float> values;
        std::vector<int32_t> flags;
        std::vector<float> words;
        std::vector<int32_t> refCounts;
    };
    const std::vector<float> oneAttr = {0, 0, 0, 0};
    // Each case breaks one array in a different way; only the soundness of the result is checked.
    const Case cases[] = {
        {"fewer values than times", {0, 1, 2}, {1}, {0x2108}, oneAttr, {3}},
        {"more values than times", {0, 1}, {1, 2, 3, 4}, {0x2108}, oneAttr, {2}},
        {"no attributes", {0, 1, 2}, {1, 2, 3}, {}, {}, {}},
        {"short data words", {0, 1, 2}, {1, 2, 3}, {0x2108, 0x4}, {1, 2, 3}, {1, 2}},
        {"counts past the keys", {0, 1}, {1, 2}, {0x2108, 0x4}, kTwoAttrWords, {5, 7}},
        {"negative counts", {0, 1, 2}, {1, 2, 3}, {0x2108, 0x4}, kTwoAttrWords, {-4, 1}},
        {"huge counts", {0, 1, 2}, {1, 2, 3}, {0x2108, 0x4}, kTwoAttrWords, {INT32_MAX, INT32_MAX}},
        {"times out of order", {3, 1, 2, 1}, {1, 2, 3, 4}, {0x4}, oneAttr, {4}},
        {"no times", {}, {1, 2}, {0x2108}, oneAttr, {2}},
        {"words with NaN", {0, 1, 2}, {1, 2, 3}, {0x0c08}, {NAN, INFINITY, NAN, NAN}, {3}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        OpenBinary([&](BinaryFbxWriter& writer)
                   { Arrays(writer, c.seconds, c.values, c.flags, c.words, c.refCounts); });
        // The result of Read is ignored: several cases fail and others may pass.
        Read();
        ExpectSound();
        // Nulling the pointer keeps TearDown from destroying it again; the next Read creates a
        // fresh curve.
        AnimKeyCurve::Destroy(curve);
        curve = nullptr;
    }
}

TEST_F(KeyCurveReadingTest, ExtrapolationTakesLettersAndCounts)
{
    OpenBinary(
        [](BinaryFbxWriter& writer)
        {
            Arrays(writer, {0, 1}, {0, 1}, {0x4}, {0, 0, 0, 0}, {2});
            writer.Begin("Pre-Extrapolation");
            // 'R' maps to type 2; a repetition of -1 is stored as the unsigned count 0xFFFFFFFF.
            writer.Begin("Type").Char('R').End();
            writer.Begin("Repetition").Int(-1).End();
            writer.End();
            writer.Begin("Post-Extrapolation");
            writer.Begin("Type").Char('X').End();
            writer.End();
        });
    ASSERT_TRUE(Read());
    EXPECT_EQ(curve->PreExtrapolationType(), 2);
    EXPECT_EQ(curve->PreExtrapolationCount(), 0xFFFFFFFFu);
    // An unknown letter gives type 0, which evaluates as no extrapolation at all.
    EXPECT_EQ(curve->PostExtrapolationType(), 0);
    EXPECT_EQ(curve->PostExtrapolationCount(), 0u);
    ExpectSound();

    // Only the capital letters A, C, K, M and R map to types, namely 5, 1, 4, 3 and 2; digits and
    // lower case give 0.
    const char letters[] = {'A', 'C', 'K', 'M', 'R', '0', 'a'};
    const int types[] = {5, 1, 4, 3, 2, 0, 0};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(ExtrapolationTypeOfLetter(letters[i]), types[i]);
}

TEST_F(KeyCurveReadingTest, DefaultOnlyAndColour)
{
    OpenBinary(
        [](BinaryFbxWriter& writer)
        {
            Arrays(writer, {0, 1}, {0, 1}, {0x4}, {0, 0, 0, 0}, {2});
            writer.Begin("Color").Double(0.25).Double(0.5).Double(0.75).End();
        },
        7400, 7.5);
    // With defaultOnly the key arrays are skipped even though they are present, while readColour
    // still takes the three "Color" doubles.
    ASSERT_TRUE(Read(true, true));
    EXPECT_EQ(curve->KeyCount(), 0);
    EXPECT_EQ(curve->DefaultValue(), 7.5f);
    EXPECT_EQ(curve->Colour()[0], 0.25f);
    EXPECT_EQ(curve->Colour()[2], 0.75f);
}

TEST_F(KeyCurveReadingTest, ACurveNeedsItsDefault)
{
    OpenBinary([](BinaryFbxWriter&) {});
    ASSERT_TRUE(file->SelectField("Default"));
    file->ReleaseField(); // the level's only "Default" is used up
    AnimKeyCurve* existing = AnimKeyCurve::Create();
    existing->AppendKey(TimeValue(0), 3.0f);
    // Without a free "Default" nothing is read, and the existing curve keeps its one key.
    EXPECT_FALSE(ReadKeysIfDefault(*existing, *file, false, false));
    EXPECT_EQ(existing->KeyCount(), 1);
    EXPECT_EQ(ReadKeyCurve(*file, false, false), nullptr);
    EXPECT_EQ(ReadKeyCurveInto(*file, existing, false, false), nullptr);
    // After the rewind "Default" can be selected again. The existing curve then loses its key,
    // takes the default 0.5, and is returned as the same pointer.
    file->RewindScope();
    EXPECT_EQ(ReadKeyCurveInto(*file, existing, false, false), existing);
    EXPECT_EQ(existing->KeyCount(), 0);
    EXPECT_EQ(existing->DefaultValue(), 0.5f);
    AnimKeyCurve::Destroy(existing);
}

TEST_F(KeyCurveReadingTest, TextFilesAfter4007KeepAttributeWordsAsIntegers)
{
    kit_test::AsciiFbxWriter writer("7.5.0");
    writer.Begin("AnimationCurve").Int(7).String("AnimCurve::").String("");
    writer.Begin("Default").Double(0).End();
    writer.Begin("KeyVer").Int(4008).End();
    writer.Begin("KeyTime").Array(std::vector<int64_t>{0, kSecond}).End();
    writer.Begin("KeyValueFloat").Array(std::vector<float>{1, 2}).End();
    writer.Begin("KeyAttrFlags").Array(std::vector<int32_t>{0x0c08}).End();
    // The words are given as integers holding float bit patterns; a 4008 text file keeps them as
    // raw words, so the bits of 1.5 and -2.0 come back unchanged.
    writer.Begin("KeyAttrDataFloat")
        .Array(std::vector<int64_t>{int32_t(Bits(1.5f)), int32_t(Bits(-2.0f)), 218434821, 0})
        .End();
    writer.Begin("KeyAttrRefCount").Array(std::vector<int32_t>{2}).End();
    writer.End();
    // Version-7 mode and the wide flag are both set for this text file.
    Open(writer.Text(), true, true);
    ASSERT_TRUE(Read());
    ASSERT_EQ(curve->KeyCount(), 2);
    EXPECT_EQ(curve->KeyAttrOf(0)->data.words[0], Bits(1.5f));
    EXPECT_EQ(curve->KeyAttrOf(0)->data.words[1], Bits(-2.0f));
    EXPECT_EQ(curve->KeyValue(1), 2.0f);
}

// --- The key list of older versions ---

namespace
{

// A "Key" list of a 6.x binary file.
void KeyList(BinaryFbxWriter& writer, int version, int count,
             const std::function<void(BinaryFbxWriter&)>& keys)
{
    // All keys go flat into the single "Key" record; KeyCount is written as given and need not
    // match the keys that follow.
    writer.Begin("KeyVer").Int(version).End();
    writer.Begin("KeyCount").Int(count).End();
    writer.Begin("Key");
    keys(writer);
    writer.End();
}

} // namespace

TEST_F(KeyCurveReadingTest, ListKeysTakeTheirInterpolationFromLetters)
{
    OpenBinary(
        [](BinaryFbxWriter& writer)
        {
            KeyList(writer, 4005, 4,
                    [](BinaryFbxWriter& keys)
                    {
                        // 'C' followed by 'n' gives constant interpolation with the constant-next
                        // flag.
                        keys.Long(0).Double(1).Char('C').Char('n');
                        keys.Long(kSecond).Double(2).Char('L');
                        // A user key ('s') with right slope 0.5 and next-left slope 0.25, then
                        // weights ('a') of 0.2 and 0.4.
                        keys.Long(2 * kSecond).Double(3).Char('U').Char('s').Double(0.5).Double(
                            0.25).Char('a').Double(0.2).Double(0.4);
                        keys.Long(3 * kSecond).Double(4).Char('U').Char('a').Char('c');
                    });
        },
        6100);
    ASSERT_TRUE(Read());
    EXPECT_TRUE(status.IsSuccess()) << status.MessageText();
    ASSERT_EQ(curve->KeyCount(), 4);
    EXPECT_EQ(curve->KeyFlagsAt(0), KeyFlags::kConstant | KeyFlags::kConstantNext);
    EXPECT_EQ(curve->KeyFlagsAt(1), KeyFlags::kLinear);
    const KeyAttr* user = curve->KeyAttrOf(2);
    // The next key's auto tangent takes back the weight of its left side.
    EXPECT_EQ(user->flags, KeyFlags::kCubic | KeyFlags::kUser | KeyFlags::kWeightedRight);
    EXPECT_EQ(user->Word(0), 0.5f);
    EXPECT_EQ(user->Word(1), 0.25f);
    // Weights are stored as shorts scaled by 9999: 0.2 * 9999 = 1999.8, kept as 1999.
    EXPECT_EQ(user->data.ShortAt(2), int16_t(0.2f * 9999.0f));
    EXPECT_EQ(user->data.ShortAt(3), KeyAttrData::kDefaultWeight);
    // 'U', 'a', 'c' give a cubic auto key that is clamped.
    EXPECT_EQ(curve->KeyFlagsAt(3), KeyFlags::kCubic | KeyFlags::kAuto | KeyFlags::kClamp);
    ExpectSound();
}

TEST_F(KeyCurveReadingTest, ListKeysOutOfOrderAreDroppedAndReported)
{
    OpenBinary(
        [](BinaryFbxWriter& writer)
        {
            KeyList(writer, 4005, 4,
                    [](BinaryFbxWriter& keys)
                    {
                        keys.Long(0).Double(1).Char('L');
                        keys.Long(2 * kSecond).Double(2).Char('L');
                        // The key at 1 second follows one at 2 seconds, so it is dropped. Read
                        // still succeeds, and the message reports the ignored data.
                        keys.Long(kSecond).Double(9).Char('L');
                        keys.Long(3 * kSecond).Double(4).Char('L');
                    });
        },
        6100);
    ASSERT_TRUE(Read());
    EXPECT_STREQ(status.MessageText(), "Corrupted animation data found and ignored.");
    ASSERT_EQ(curve->KeyCount(), 3);
    EXPECT_EQ(curve->KeyValue(0), 1.0f);
    EXPECT_EQ(curve->KeyValue(1), 2.0f);
    EXPECT_EQ(curve->KeyValue(2), 4.0f);
    ExpectSound();
}

// Corrupt keys of a list go in one pass; the curve must be the one that dropping them one by
// one, from the last, leaves: each follower keeps its left tangent, an emptied curve takes the
// first key's value as its default.
TEST_F(KeyCurveReadingTest, CorruptListKeysGoAsIfDroppedOneByOne)
{
    struct Case
    {
        const char* name;
        int version;
        std::function<void(BinaryFbxWriter&)> keys;
    };
    // Writers for one key each: linear; user with slopes and weights; and a 'U' 'p' key with two
    // slopes and 'n' letters.
    auto linear = [](BinaryFbxWriter& k, int64_t t, double v) { k.Long(t).Double(v).Char('L'); };
    auto user = [](BinaryFbxWriter& k, int64_t t, double v, double right, double nextLeft)
    { k.Long(t).Double(v).Char('U').Char('s').Double(right).Double(nextLeft).Char('a').Double(0.2).Double(0.6); };
    auto autoKey = [](BinaryFbxWriter& k, int64_t t, double v)
    { k.Long(t).Double(v).Char('U').Char('p').Double(0.3).Double(-0.3).Char('n').Char('n'); };
    const Case cases[] = {
        {"every second key out of order", 4005,
         [&](BinaryFbxWriter& k)
         {
             // Odd keys go to i - 2 seconds, behind the key before them: 0, -1, 2, 1, 4, 3 and so
             // on.
             for (int i = 0; i < 12; ++i)
                 linear(k, (i % 2 ? i - 2 : i) * kSecond, i * 1.5);
         }},
        {"corrupt first and last keys", 4005,
         [&](BinaryFbxWriter& k)
         {
             // A string where the value belongs makes the key corrupt.
             k.Long(0).String("x").Char('L');
             for (int i = 1; i < 6; ++i)
                 user(k, i * kSecond, i % 3, 0.5 * i, -0.25 * i);
             linear(k, 2 * kSecond, 7);
         }},
        {"all but the first corrupt", 4005,
         [&](BinaryFbxWriter& k)
         {
             // Times run down from 10 to 5 seconds, so every key after the first is out of order.
             for (int i = 0; i < 6; ++i)
                 user(k, (10 - i) * kSecond, i, 1.0 + i, 2.0 - i);
         }},
        {"all but the last corrupt", 4005,
         [&](BinaryFbxWriter& k)
         {
             for (int i = 0; i < 5; ++i)
                 k.Long(i * kSecond).String("x").Char('L');
             autoKey(k, 9 * kSecond, 3);
         }},
        {"every key after the first corrupt", 4005,
         [&](BinaryFbxWriter& k)
         {
             k.Long(kSecond).Double(4).Char('L');
             for (int i = 0; i < 4; ++i)
                 k.Long(i * kSecond).String("x").Char('L');
         }},
        {"every key corrupt", 4005,
         [&](BinaryFbxWriter& k)
         {
             for (int i = 0; i < 4; ++i)
                 k.Long(i * kSecond).String("x").Char('L');
         }},
        {"cubic keys around runs of one, two and three", 4005,
         [&](BinaryFbxWriter& k)
         {
             // Negative and repeated times placed to form corrupt runs of one, two and three keys
             // between valid ones.
             const int64_t times[] = {0, 1, -5, 2, 3, 1, 0, 4, 5, 2, 2, 3, 6, 7, 8, -1};
             for (int i = 0; i < 16; ++i)
             {
                 const int64_t t = times[i] * kSecond;
                 if (i % 3 == 0)
                     user(k, t, i, 0.1 * i, 0.2 - 0.1 * i);
                 else if (i % 3 == 1)
                     autoKey(k, t, -i);
                 else
                     k.Long(t).Double(i).Char('T').Double(0.1).Double(0.2).Double(0.3);
             }
         }},
        {"runs of every length across storage blocks", 4005,
         [&](BinaryFbxWriter& k)
         {
             // A fixed-seed linear congruential sequence, so every run sees the same keys. About
             // one step in three moves back 0 to 4 seconds, and a step of 0 repeats a time.
             uint32_t state = 12345;
             int64_t t = 0;
             for (int i = 0; i < 300; ++i)
             {
                 state = state * 1103515245u + 12345u;
                 const bool back = (state >> 16) % 3 == 0;
                 t += back ? -int64_t(state % 5) * kSecond : kSecond;
                 if (i % 2)
                     user(k, t, (state >> 8) % 7, 0.1 * (i % 9), -0.2 * (i % 5));
                 else
                     autoKey(k, t, (state >> 4) % 5);
             }
         }},
        {"legacy keys converted after the drop", 0,
         [&](BinaryFbxWriter& k)
         {
             // Version 0 takes the legacy path, so tangents are converted after the drop.
             const int64_t times[] = {0, 2, 1, 3, 3, 4, 6, 5};
             for (int i = 0; i < 8; ++i)
             {
                 if (i % 2)
                     k.Long(times[i] * kSecond).Double(i).Char('U').Char('a');
                 else
                     k.Long(times[i] * kSecond).Double(i).Char('U').Char('s').Double(i).Double(-i);
             }
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Reading consumes the file, so each case opens it twice: once for the reference and once
        // for Read.
        auto open = [&] { OpenBinary([&](BinaryFbxWriter& w) { KeyList(w, c.version, 99, c.keys); }, 6100); };
        // The reference: the list read, then its corrupt keys dropped one at a time.
        open();
        AnimKeyCurve* reference = AnimKeyCurve::Create();
        ASSERT_TRUE(file->SelectField("Default"));
        // The reference takes its default by hand. ReadKeyList then keeps every key and returns
        // the indices of the corrupt ones in ascending order.
        reference->SetDefaultValue(float(file->NextDouble()));
        file->ReleaseField();
        const KitArray<int> corrupt = ReadKeyList(*reference, *file, c.version);
        EXPECT_FALSE(corrupt.IsEmpty());
        // Dropping from the last index keeps the remaining indices pointing at the same keys.
        for (int i = corrupt.Count() - 1; i >= 0; --i)
            reference->DropKey(corrupt[i]);
        // As in the case name, legacy tangents are converted only after the corrupt keys are gone,
        // for versions below 4000 and non-empty curves.
        if (c.version < 4000 && reference->KeyCount() > 0)
            ConvertLegacyTangents(*reference);
        // Shared attributes are coalesced so the attribute comparison below does not depend on how
        // they are split.
        reference->CoalesceKeyAttrs(0, reference->KeyCount());

        open();
        ASSERT_TRUE(Read());
        ASSERT_EQ(curve->KeyCount(), reference->KeyCount());
        EXPECT_EQ(curve->DefaultValue(), reference->DefaultValue());
        for (int k = 0; k < curve->KeyCount(); ++k)
        {
            SCOPED_TRACE(k);
            EXPECT_EQ(curve->KeyTime(k), reference->KeyTime(k));
            EXPECT_EQ(Bits(curve->KeyValue(k)), Bits(reference->KeyValue(k)));
            const KeyAttr* got = curve->KeyAttrOf(k);
            const KeyAttr* want = reference->KeyAttrOf(k);
            ASSERT_TRUE(got && want);
            EXPECT_EQ(got->flags, want->flags);
            for (int w = 0; w < 4; ++w)
                EXPECT_EQ(got->data.words[w], want->data.words[w]) << "word " << w;
        }
        ExpectSound();
        AnimKeyCurve::Destroy(reference);
        AnimKeyCurve::Destroy(curve);
        curve = nullptr;
    }
}

TEST_F(KeyCurveReadingTest, AListCountIsNoPromiseOfKeys)
{
    OpenBinary(
        [](BinaryFbxWriter& writer)
        {
            // A count of INT32_MAX with two keys present; the read keeps the two keys and still
            // reports success.
            KeyList(writer, 4005, INT32_MAX,
                    [](BinaryFbxWriter& keys)
                    {
                        keys.Long(0).Double(1).Char('L');
                        keys.Long(kSecond).Double(2).Char('L');
                    });
        },
        6100);
    ASSERT_TRUE(Read());
    EXPECT_EQ(curve->KeyCount(), 2);
    EXPECT_TRUE(status.IsSuccess()) << status.MessageText();
}

TEST_F(KeyCurveReadingTest, BrokenListsLeaveASoundCurve)
{
    struct Case
    {
        const char* name;
        int version;
        std::function<void(BinaryFbxWriter&)> keys;
    };
    const Case cases[] = {
        {"value of a wrong type", 4005,
         [](BinaryFbxWriter& k) { k.Long(0).String("x").Char('L').Long(kSecond).Double(1).Char('L'); }},
        {"letter of a wrong type", 4005,
         [](BinaryFbxWriter& k) { k.Long(0).Double(1).Int(76).Long(kSecond).Double(1).Char('L'); }},
        {"data cut short", 4006, [](BinaryFbxWriter& k) { k.Long(0).Double(1).Char('U').Char('s'); }},
        {"unknown mode letter", 4006,
         [](BinaryFbxWriter& k) { k.Long(0).Double(1).Char('U').Char('a').Char('z'); }},
        {"old handles", 3000,
         [](BinaryFbxWriter& k)
         {
             // Version 3000 keys with 'B' letters and handle doubles, the second one short of a
             // double.
             k.Long(0).Double(1).Char('B').Char('b').Double(2).Double(3);
             k.Long(kSecond).Double(2).Char('B').Char('s').Double(5);
             k.Long(2 * kSecond).Double(0).Char('T').Double(0.5).Double(0).Double(0);
             k.Long(3 * kSecond).Double(1).Char('L');
         }},
        {"legacy auto after TCB", 0,
         [](BinaryFbxWriter& k)
         {
             // Legacy version 0, with an auto key following a TCB key and a user key between two
             // TCB keys.
             k.Long(0).Double(1).Char('T').Double(0.2).Double(0.1).Double(0);
             k.Long(kSecond).Double(3).Char('U').Char('a');
             k.Long(2 * kSecond).Double(2).Char('U').Char('s').Double(1).Double(1);
             k.Long(3 * kSecond).Double(2).Char('T').Double(0).Double(0).Double(0);
             k.Long(4 * kSecond).Double(5).Char('L');
         }},
        {"equal times", 4004,
         [](BinaryFbxWriter& k) { k.Long(kSecond).Double(1).Char('L').Long(kSecond).Double(2).Char('L'); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Every case declares five keys whatever the list holds.
        OpenBinary([&](BinaryFbxWriter& writer) { KeyList(writer, c.version, 5, c.keys); }, 6100);
        Read();
        ExpectSound();
        AnimKeyCurve::Destroy(curve);
        curve = nullptr;
    }
}

TEST_F(KeyCurveReadingTest, LegacyKeysTakeTheirPresentTangents)
{
    OpenBinary(
        [](BinaryFbxWriter& writer)
        {
            // Version 0, so the legacy conversion runs on these three keys.
            KeyList(writer, 0, 3,
                    [](BinaryFbxWriter& keys)
                    {
                        keys.Long(0).Double(0).Char('C');
                        keys.Long(kSecond).Double(1).Char('U').Char('a');
                        keys.Long(2 * kSecond).Double(3).Char('L');
                    });
        },
        6100);
    ASSERT_TRUE(Read());
    ASSERT_EQ(curve->KeyCount(), 3);
    // The last key is auto; an auto key after a constant one becomes user with a flat left
    // side and the slope of its own segment on the right.
    EXPECT_EQ(curve->KeyFlagsAt(2) & (KeyFlags::kInterpolationMask | KeyFlags::kModeMask),
              KeyFlags::kCubic | KeyFlags::kAuto);
    const KeyAttr* middle = curve->KeyAttrOf(1);
    EXPECT_EQ(middle->Mode(), KeyFlags::kUser);
    EXPECT_EQ(middle->Word(0), 0.0f);
    // The slope of the middle key's own segment: from value 1 to 3 over one second gives 2.
    EXPECT_EQ(middle->Word(1), 2.0f);
    ExpectSound();
}

TEST_F(KeyCurveReadingTest, CurvesTakeTheKeysAndExtrapolationOfTheirRecord)
{
    OpenBinary(
        [](BinaryFbxWriter& writer)
        {
            Arrays(writer, {0, 1, 2}, {0, 1, 4}, {0x4}, {0, 0, 0, 0}, {3});
            writer.Begin("Pre-Extrapolation");
            writer.Begin("Type").Char('R').End();
            writer.Begin("Repetition").Int(-1).End();
            writer.End();
            writer.Begin("Post-Extrapolation");
            writer.Begin("Type").Char('M').End();
            writer.Begin("Repetition").Int(3).End();
            writer.End();
        });
    FbxAnimCurve* animCurve = FbxAnimCurve::MakeInManager(manager, "curve");
    ASSERT_NE(animCurve, nullptr);
    // ReadAnimCurveKeys selects "Default" itself; the cursor is still inside the "AnimationCurve"
    // record.
    ASSERT_TRUE(ReadAnimCurveKeys(*animCurve, *file));
    EXPECT_EQ(animCurve->KeyTotal(), 3);
    EXPECT_EQ(animCurve->PreExtrapolationType(), 2);
    // The repetition stays signed here, while the key curve keeps it as the count 0xFFFFFFFF.
    EXPECT_EQ(animCurve->PreExtrapolationRepetition(), -1);
    EXPECT_EQ(animCurve->PostExtrapolationType(), 3);
    EXPECT_EQ(animCurve->PostExtrapolationRepetition(), 3);
    // At 1 second the curve returns the value of its key there, 1.
    EXPECT_EQ(animCurve->EvaluateAt(TimeValue(kSecond), nullptr), 1.0f);
    AnimKeyCurve* keys = animCurve->KeyCurve();
    EXPECT_EQ(keys->PostExtrapolationType(), 3);
    EXPECT_EQ(keys->PreExtrapolationCount(), 0xFFFFFFFFu);
    // Without "Default" nothing is read and the settings stay.
    EXPECT_FALSE(ReadAnimCurveKeys(*animCurve, *file));
    EXPECT_EQ(animCurve->KeyTotal(), 3);
    EXPECT_EQ(animCurve->PostExtrapolationType(), 3);
}
