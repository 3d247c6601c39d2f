/*
 * Tests how animation curves store their keys. Keys sit in fixed-size blocks inside a growing
 * table, and their attribute records are shared between keys and between curves through a share
 * count, with copy-on-write on edit. Records come from a global pool that can be released while
 * curves still hold records. The tests cover insertion, replacement and removal, reservation and
 * trimming, bulk filling for readers, allocation failure, change batching and listener delivery,
 * and taking over another curve's keys. Many tests read KeyStorageGlobals::LiveAttrCount before
 * and after to show that each record handed out is returned.
 */
#include "KeyCurveTestKit.h"

#include "animation/KeyStorageGlobals.h"
#include "support/FailingHeap.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace kit;
using namespace keytest;
using kit_test::FailingHeap;

namespace
{

// Keys 0..count-1 at whole seconds, value = index, each with a record of its own (right slope =
// index, so that neighbours never compare equal).
CurvePtr CountingCurve(int count)
{
    // Keys are added with AddKey and no hint, one per second in rising order, so each key lands at
    // the end.
    CurvePtr curve = NewCurve();
    for (int i = 0; i < count; ++i)
        curve->AddKey(Sec(i), MakeKey({double(i), float(i), kUserKey, float(i), 0.0f}), nullptr);
    return curve;
}

// Collects every key value so a whole curve can be compared in one assertion.
std::vector<float> Values(const AnimKeyCurve& curve)
{
    std::vector<float> values;
    for (int i = 0; i < curve.KeyCount(); ++i)
        values.push_back(curve.KeyValue(i));
    return values;
}

} // namespace

TEST(KeyStorage, NewCurveHasNoTable)
{
    // A curve with no keys has no table at all, so Capacity is 0 and evaluation falls back to 0.
    CurvePtr curve = NewCurve();
    EXPECT_EQ(curve->KeyCount(), 0);
    EXPECT_EQ(curve->Capacity(), 0);
    EXPECT_EQ(curve->PreExtrapolationType(), kExtrapolateConstant);
    EXPECT_EQ(curve->PostExtrapolationCount(), 0u);
    EXPECT_FALSE(curve->HasCache());
    EXPECT_EQ(curve->Evaluate(Sec(3), nullptr), 0.0f);
}

TEST(KeyStorage, KeysLiveInBlocksOf42AndInsertionCarriesAcrossBlocks)
{
    CurvePtr curve = NewCurve();
    for (int i = 1; i <= 100; ++i)
        ASSERT_EQ(curve->AppendKey(Sec(i), float(i)), i - 1);
    EXPECT_EQ(curve->Capacity(), AnimKeyCurve::kKeysPerTableStep);
    // Inserting before key 0 moves the last key of each block into the next block.
    ASSERT_EQ(curve->AddKey(Sec(0), MakeKey({0, 0.0f}), nullptr), 0);
    ASSERT_EQ(curve->KeyCount(), 101);
    for (int i = 0; i <= 100; ++i)
    {
        EXPECT_EQ(curve->KeyValue(i), float(i)) << i;
        EXPECT_EQ(curve->KeyTime(i), Sec(i)) << i;
    }
    // And in the middle of a block.
    ASSERT_EQ(curve->AddKey(Sec(41.5), MakeKey({41.5, 41.5f}), nullptr), 42);
    EXPECT_EQ(curve->KeyValue(41), 41.0f);
    EXPECT_EQ(curve->KeyValue(43), 42.0f);
    EXPECT_EQ(curve->KeyValue(101), 100.0f);
}

TEST(KeyStorage, AddingAtAnExistingTimeReplacesTheKey)
{
    CurvePtr curve = CurveOf({{0, 1.0f}, {1, 2.0f}, {2, 3.0f}});
    int hint = 0;
    // The hint receives the index of the key that was replaced, and the count stays 3.
    EXPECT_EQ(curve->AddKey(Sec(1), MakeKey({1, 7.0f, kLinearKey}), &hint), 1);
    EXPECT_EQ(hint, 1);
    EXPECT_EQ(curve->KeyCount(), 3);
    EXPECT_EQ(curve->KeyValue(1), 7.0f);
    EXPECT_EQ(curve->KeyFlagsAt(1), kLinearKey);
}

TEST(KeyStorage, SetKeyAtRefusesTimesOutOfOrder)
{
    CurvePtr curve = CurveOf({{0, 1.0f}, {1, 2.0f}, {2, 3.0f}});
    // The new time must lie strictly between the neighbours' times. Time 2 equals key 2 and time 0
    // equals key 0, so both are refused. Index 3 is past the last key.
    EXPECT_FALSE(curve->SetKeyAt(1, MakeKey({2, 9.0f})));
    EXPECT_FALSE(curve->SetKeyAt(1, MakeKey({0, 9.0f})));
    EXPECT_FALSE(curve->SetKeyAt(3, MakeKey({5, 9.0f})));
    EXPECT_EQ(curve->KeyValue(1), 2.0f);
    EXPECT_TRUE(curve->SetKeyAt(1, MakeKey({1.5, 9.0f})));
    EXPECT_EQ(curve->KeyTime(1), Sec(1.5));
}

TEST(KeyStorage, AppendRefusesEarlierTimesButAcceptsEqualOnes)
{
    CurvePtr curve = NewCurve();
    EXPECT_EQ(curve->AppendKey(Sec(1), 1.0f), 0);
    EXPECT_EQ(curve->AppendKey(Sec(1), 2.0f), 1);
    EXPECT_EQ(curve->AppendKey(Sec(0.5), 3.0f), -1);
    // Appended keys share the global default record rather than each taking a copy.
    EXPECT_EQ(curve->KeyAttrOf(0), KeyStorageGlobals::DefaultAttr());
    // Appended keys raise only the change counter.
    EXPECT_EQ(curve->ChangeCounter(), 2u);
}

TEST(KeyStorage, AppendKeyDataSharesEqualRecords)
{
    CurvePtr curve = NewCurve();
    // A key with default contents is given the default record. Each later key whose flags and data
    // match the key before it shares that key's record, so keys 1 and 2 hold one record with a
    // share count of 2.
    ASSERT_EQ(curve->AppendKeyData(MakeKey({0, 0.0f})), 0);
    ASSERT_EQ(curve->AppendKeyData(MakeKey({1, 1.0f, kLinearKey})), 1);
    ASSERT_EQ(curve->AppendKeyData(MakeKey({2, 2.0f, kLinearKey})), 2);
    EXPECT_EQ(curve->KeyAttrOf(0), KeyStorageGlobals::DefaultAttr());
    EXPECT_EQ(curve->KeyAttrOf(1), curve->KeyAttrOf(2));
    EXPECT_EQ(curve->KeyAttrOf(1)->shareCount, 2);
    // Time 1 lies before the last key at time 2, so the append is refused with -1.
    EXPECT_EQ(curve->AppendKeyData(MakeKey({1, 0.0f})), -1);

    // Velocities 0 and -32768 in one word are not the same as 0 and 0, though the word read as a
    // float is -0 against +0.
    AnimKeyData fast = MakeKey({3, 3.0f, kLinearKey});
    fast.data.SetShortAt(5, INT16_MIN);
    ASSERT_EQ(curve->AppendKeyData(fast), 3);
    EXPECT_NE(curve->KeyAttrOf(3), curve->KeyAttrOf(2));
    // Even after CoalesceKeyAttrs runs over keys 0 to 3, the two records stay apart, so equality
    // does not compare that word as a float.
    curve->CoalesceKeyAttrs(0, 3);
    EXPECT_NE(curve->KeyAttrOf(3), curve->KeyAttrOf(2));
}

TEST(KeyStorage, RemovingKeys)
{
    CurvePtr single = CurveOf({{1, 4.5f}});
    // Index 1 is past the single key and -1 is before it. When the last key goes, its value 4.5
    // becomes the curve's default value.
    EXPECT_FALSE(single->DropKey(1));
    EXPECT_FALSE(single->DropKey(-1));
    EXPECT_TRUE(single->DropKey(0));
    EXPECT_EQ(single->KeyCount(), 0);
    EXPECT_EQ(single->DefaultValue(), 4.5f);

    const int64_t liveBefore = KeyStorageGlobals::LiveAttrCount();
    CurvePtr curve = CountingCurve(200);
    // The range end is inclusive, and 200 is one past the last key of 200.
    EXPECT_FALSE(curve->DropKeyRange(150, 200)); // the end is checked
    EXPECT_FALSE(curve->DropKeyRange(-1, 5));
    // A first index past the last is treated as an empty range: it reports success and drops
    // nothing.
    EXPECT_TRUE(curve->DropKeyRange(5, 4));
    EXPECT_EQ(curve->KeyCount(), 200);
    // Dropping keys 10 to 149 removes 140 keys, so key 150 moves to index 10. Because every
    // CountingCurve key has its own record, exactly 60 records stay live.
    ASSERT_TRUE(curve->DropKeyRange(10, 149));
    ASSERT_EQ(curve->KeyCount(), 60);
    EXPECT_EQ(curve->KeyValue(9), 9.0f);
    EXPECT_EQ(curve->KeyValue(10), 150.0f);
    EXPECT_EQ(curve->KeyValue(59), 199.0f);
    EXPECT_EQ(KeyStorageGlobals::LiveAttrCount(), liveBefore + 60);

    // Without inclusive the keys at the bounds stay.
    ASSERT_TRUE(curve->DropKeysInTimeRange(Sec(150), Sec(155), false));
    EXPECT_EQ(curve->KeyValue(10), 150.0f);
    EXPECT_EQ(curve->KeyValue(11), 155.0f);
    ASSERT_TRUE(curve->DropKeysInTimeRange(Sec(150), Sec(155), true));
    EXPECT_EQ(curve->KeyValue(10), 156.0f);

    const float first = curve->KeyValue(0);
    // Clearing every key stores the first key's value as the default value and returns every
    // record to the pool. A range on the empty curve then fails.
    ASSERT_TRUE(curve->DropKeyRange(0, curve->KeyCount() - 1));
    EXPECT_EQ(curve->KeyCount(), 0);
    EXPECT_EQ(curve->DefaultValue(), first);
    EXPECT_FALSE(curve->DropKeyRange(0, 0));
    EXPECT_EQ(KeyStorageGlobals::LiveAttrCount(), liveBefore);
}

TEST(KeyStorage, DroppingAKeyKeepsTheLeftTangentOfTheNextKey)
{
    // Break keys keep their two sides apart, so the stored slopes are visible.
    CurvePtr curve = CurveOf({{0, 0.0f, kBreakKey, 1.0f, 2.0f},
                              {1, 1.0f, kBreakKey, 3.0f, 4.0f},
                              {2, 2.0f, kBreakKey, 5.0f, 6.0f},
                              {3, 3.0f, kBreakKey, 7.0f, 8.0f}});
    // A key's left slope is read from the record of the key before it, so key 2's left slope is
    // key 1's second slope, 4.
    ASSERT_EQ(curve->LeftSlopeOfKey(2), 4.0f);
    // Dropping key 1 carries its left-side word over, so the old key 2 keeps a left slope of 4
    // while key 0's own right slope stays 1.
    ASSERT_TRUE(curve->DropKey(1));
    EXPECT_EQ(curve->LeftSlopeOfKey(1), 4.0f);
    EXPECT_EQ(curve->RightSlopeOfKey(1), 5.0f);
    EXPECT_EQ(curve->RightSlopeOfKey(0), 1.0f);
}

TEST(KeyStorage, CopyKeyAtAndSetKeyAttrPastTheCountExtendTheCurve)
{
    CurvePtr source = CurveOf({{10, 5.0f, kLinearKey}});
    CurvePtr curve = CurveOf({{0, 1.0f}});
    // Writing past the count extends the curve, and keys 1 to 199 are filled in with the default
    // record. The copied key shares the source's record instead of copying it.
    ASSERT_TRUE(curve->CopyKeyAt(200, *source, 0));
    ASSERT_EQ(curve->KeyCount(), 201);
    EXPECT_EQ(curve->KeyAttrOf(200), source->KeyAttrOf(0));
    EXPECT_EQ(curve->KeyAttrOf(100), KeyStorageGlobals::DefaultAttr());
    EXPECT_EQ(curve->KeyValue(200), 5.0f);

    AnimKeyData linear = MakeKey({0, 0.0f, kLinearKey});
    ASSERT_TRUE(curve->SetKeyAttr(300, linear.flags, linear.data));
    EXPECT_EQ(curve->KeyCount(), 301);
    EXPECT_EQ(curve->KeyFlagsAt(300), kLinearKey);

    // Counts beyond what a curve can hold are refused before anything is allocated.
    EXPECT_FALSE(curve->CopyKeyAt(INT32_MAX, *source, 0));
    EXPECT_FALSE(curve->SetKeyAttr(INT32_MAX, linear.flags, linear.data));
    // An index of -1 is refused, and so is source index 1, which is past the source's single key.
    EXPECT_FALSE(curve->CopyKeyAt(-1, *source, 0));
    EXPECT_FALSE(curve->CopyKeyAt(0, *source, 1));
    EXPECT_EQ(curve->KeyCount(), 301);
}

TEST(KeyStorage, EqualNeighboursReshareWhenTheBracketClosesAboveTheThreshold)
{
    for (int count : {16, 17})
    {
        // Inside the bracket, key 5 gets contents equal to key 4's but a separate record. Only
        // closing the bracket can merge them, and it does so only on the 17-key curve, not the
        // 16-key one.
        CurvePtr curve = CountingCurve(count);
        const AnimKeyData four = curve->KeyDataAt(4);
        curve->BeginChanges();
        ASSERT_TRUE(curve->SetKeyAttr(5, four.flags, four.data));
        EXPECT_NE(curve->KeyAttrOf(4), curve->KeyAttrOf(5));
        curve->EndChanges();
        if (count > 16)
        {
            EXPECT_EQ(curve->KeyAttrOf(4), curve->KeyAttrOf(5));
            EXPECT_EQ(curve->KeyAttrOf(4)->shareCount, 2);
        }
        else
            EXPECT_NE(curve->KeyAttrOf(4), curve->KeyAttrOf(5)) << count;
    }
}

TEST(KeyStorage, AChangedKeyCopiesItsSharedRecordOnly)
{
    CurvePtr curve = CurveOf({{0, 0.0f}, {1, 1.0f}, {2, 2.0f}});
    const AnimKeyData key = MakeKey({0, 0.0f, kUserKey, 2.0f});
    // ShareAttrOverKeys returns the number of keys it covered and gives them a single record, so
    // its share count is 3.
    ASSERT_EQ(curve->ShareAttrOverKeys(0, 3, key.flags, key.data), 3);
    const KeyAttr* shared = curve->KeyAttrOf(0);
    ASSERT_EQ(shared->shareCount, 3);
    // Editing key 1 gives it a record of its own. The shared record keeps its old slope of 2 and
    // drops to a share count of 2.
    ASSERT_TRUE(curve->SetKeyAttrWord(1, 0, 4.0f));
    EXPECT_NE(curve->KeyAttrOf(1), shared);
    EXPECT_EQ(curve->KeyAttrOf(0), shared);
    EXPECT_EQ(curve->KeyAttrOf(2), shared);
    EXPECT_EQ(shared->shareCount, 2);
    EXPECT_EQ(shared->data.FloatAt(0), 2.0f);
    EXPECT_EQ(curve->RightSlopeOfKey(1), 4.0f);
}

TEST(KeyStorage, EditsNeverReachAnotherCurveOrTheDefaultAttribute)
{
    const KeyAttr* standard = KeyStorageGlobals::DefaultAttr();
    CurvePtr curve = NewCurve();
    for (int i = 0; i < 20; ++i)
        curve->AppendKey(Sec(i), float(i));
    CurvePtr copy = NewCurve();
    // The copy shares the default record and the source's keys. The edits below must change
    // neither.
    ASSERT_TRUE(copy->CopyKeysFrom(*curve, true));
    ASSERT_EQ(copy->KeyAttrOf(3), standard);

    ASSERT_TRUE(curve->SetKeyAttrWord(3, 0, 5.0f));
    // Selecting keys writes to their records, so default keys need writable copies. Keys 4 to 19
    // share one copy, with a count of 16.
    ASSERT_TRUE(curve->SelectAllKeys());
    EXPECT_EQ(curve->SelectedKeyCount(), 20);
    // The selection gave each run of default keys one copy, not one per key.
    EXPECT_EQ(curve->KeyAttrOf(4), curve->KeyAttrOf(19));
    EXPECT_EQ(curve->KeyAttrOf(4)->shareCount, 16);
    // Changing key 4's velocity mode splits it off that shared copy, which leaves 15 holders.
    ASSERT_TRUE(curve->SetVelocityMode(4, KeyFlags::kVelocityRight, KeyFlags::kVelocityRight));
    EXPECT_EQ(curve->KeyAttrOf(5)->shareCount, 15);

    EXPECT_EQ(standard->flags, KeyFlags::kDefault);
    EXPECT_TRUE(standard->SameContents(KeyFlags::kDefault, DefaultKeyAttrData()));
    EXPECT_EQ(copy->SelectedKeyCount(), 0);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(copy->KeyAttrOf(i), standard) << i;

    ASSERT_TRUE(curve->UnselectKeys());
    EXPECT_EQ(curve->SelectedKeyCount(), 0);
    ASSERT_TRUE(curve->HideAllTangents());
}

TEST(KeyStorage, KeepShapeWeightCopiesARecordSharedWithAnotherCurve)
{
    const AnimKeyData weighted = MakeKey({0, 0.0f, kUserKey | KeyFlags::kWeightedNextLeft, 1, 2});
    CurvePtr source = CurveOf({{0, 0.0f}});
    ASSERT_TRUE(source->SetKeyAt(0, weighted));
    CurvePtr curve = NewCurve();
    // AddKeyFromCurve shares the source's record across curves, as the assertion checks.
    curve->AddKeyFromCurve(Sec(0), *source, 0, nullptr);
    curve->AddKey(Sec(1), MakeKey({1, 1.0f, kUserKey}), nullptr);
    ASSERT_EQ(curve->KeyAttrOf(0), source->KeyAttrOf(0));

    // The keep-shape edit rewrites both the weight word and the slope in key 0's record. Because
    // that record is also the source's, it must be copied first. The source keeps its default
    // weight and a slope of 2.
    curve->SetLeftWeight(1, 0.005f, true);
    EXPECT_EQ(curve->KeyAttrOf(0)->data.ShortAt(3), 49);
    EXPECT_NEAR(curve->KeyAttrOf(0)->data.FloatAt(1), 2.0f * 49.995f / 49.0f, 1e-4);
    EXPECT_EQ(source->KeyAttrOf(0)->data.ShortAt(3), KeyAttrData::kDefaultWeight);
    EXPECT_EQ(source->KeyAttrOf(0)->data.FloatAt(1), 2.0f);
}

TEST(KeyStorage, CopiesAndClones)
{
    CurvePtr curve = CurveOf({{0, 1.0f, kLinearKey}, {1, 2.0f}});
    curve->SetDefaultValue(3.0f);
    curve->SetColour(0.5f, 0.25f, 0.125f);
    curve->SetUserValue(42);
    curve->SetPostExtrapolationType(kExtrapolateMirror);
    curve->SetPostExtrapolationCount(7);

    // Cloning over the whole time range shares each key's record, which raises the count to 2, and
    // copies the default value, colour, user value and post-extrapolation settings.
    CurvePtr whole(curve->CloneSpan(TimeValue::MinusInfinite(), TimeValue::Infinite()));
    ASSERT_TRUE(whole);
    ASSERT_EQ(whole->KeyCount(), 2);
    EXPECT_EQ(whole->KeyAttrOf(0), curve->KeyAttrOf(0));
    EXPECT_EQ(curve->KeyAttrOf(0)->shareCount, 2);
    EXPECT_EQ(whole->DefaultValue(), 3.0f);
    EXPECT_EQ(whole->Colour()[2], 0.125f);
    EXPECT_EQ(whole->UserValue(), 42);
    EXPECT_EQ(whole->PostExtrapolationType(), kExtrapolateMirror);
    EXPECT_EQ(whole->PostExtrapolationCount(), 7u);

    // A span from 0 to 1 second keeps neither key here, yet still carries the curve's settings.
    CurvePtr part(curve->CloneSpan(Sec(0), Sec(1)));
    ASSERT_TRUE(part);
    EXPECT_EQ(part->KeyCount(), 0);
    EXPECT_EQ(part->DefaultValue(), 3.0f);
    EXPECT_EQ(part->UserValue(), 42);

    // Copying a curve onto itself changes nothing.
    ASSERT_TRUE(curve->CopyKeysFrom(*curve, true));
    EXPECT_EQ(curve->KeyCount(), 2);
    EXPECT_EQ(curve->KeyAttrOf(0)->shareCount, 2);
}

TEST(KeyStorage, BulkFillingForReaders)
{
    const int64_t ticks[] = {0, 100, 200, 300, 400};
    const double values[] = {1.5, 2.5, 3.5, 4.5, 5.5};
    CurvePtr curve = NewCurve();
    // Filling times first and values after is the path used by readers. The value count must match
    // the key count, so 4 is refused.
    ASSERT_TRUE(curve->SetKeyTimes(ticks, 5));
    EXPECT_FALSE(curve->SetKeyValues(values, 4));
    ASSERT_TRUE(curve->SetKeyValues(values, 5));
    EXPECT_EQ(Values(*curve), (std::vector<float>{1.5f, 2.5f, 3.5f, 4.5f, 5.5f}));
    // Keys without a record read as the default attribute.
    EXPECT_EQ(curve->KeyAttrOf(0), nullptr);
    EXPECT_EQ(curve->KeyFlagsAt(0), KeyFlags::kDefault);

    const AnimKeyData linear = MakeKey({0, 0.0f, kLinearKey});
    // The run covers keys 0 to 2 with one linear record. The next run, clipped to keys 3 and 4,
    // gets a default-content record. A run starting at key 5 covers nothing.
    EXPECT_EQ(curve->ShareAttrOverKeys(0, 3, linear.flags, linear.data), 3);
    // A run longer than the keys left is clipped to them.
    EXPECT_EQ(curve->ShareAttrOverKeys(3, 9, KeyFlags::kDefault, DefaultKeyAttrData()), 2);
    EXPECT_EQ(curve->ShareAttrOverKeys(5, 1, linear.flags, linear.data), 0);
    EXPECT_EQ(curve->KeyAttrOf(2)->shareCount, 3);
    EXPECT_EQ(curve->KeyAttrOf(4)->shareCount, 2);
    // Time 50 lies halfway between key 0 (1.5) and key 1 (2.5) on a linear side, which gives 2.0.
    EXPECT_FLOAT_EQ(curve->Evaluate(TimeValue(50), nullptr), 2.0f);

    // A negative count or a null time array is refused.
    EXPECT_FALSE(curve->SetKeyTimes(ticks, -1));
    EXPECT_FALSE(curve->SetKeyTimes(nullptr, 3));
}

// Runs as a file lays them out, over five keys without records: which run's record each key
// ends up with (-1: still none), each run's data words being its index + 1 when there are words.
TEST(KeyStorage, SharingAttributeRunsIsOneChangeCountedPerRecord)
{
    struct Case
    {
        // For trace output only.
        const char* name;
        // Index of the key where the first run begins.
        int first;
        // One flags word per run.
        std::vector<uint32_t> flags;
        // Whether each run passes four data words. When false, the record's words read as 0.
        bool words;
        std::vector<int32_t> keys; // empty: one key each
        // For each of the five keys, the index of the run whose record it should hold.
        std::vector<int> runOfKey;
    };
    constexpr uint32_t L = KeyFlags::kLinear, C = KeyFlags::kConstant, U = kUserKey;
    // Negative key counts, like zero ones, pass a run over. A first index before or past the keys
    // covers nothing and hands out no record.
    const Case cases[] = {
        {"counted runs", 0, {L, C}, true, {3, 2}, {0, 0, 0, 1, 1}},
        {"one key each without counts", 1, {L, C, U}, false, {}, {-1, 0, 1, 2, -1}},
        {"runs of no keys are passed over", 0, {L, C, U}, true, {0, -2, 2}, {2, 2, -1, -1, -1}},
        {"clipped to the keys", 3, {L, C}, true, {9, 1}, {-1, -1, -1, 0, 0}},
        {"a first past the keys", 5, {L}, true, {1}, {-1, -1, -1, -1, -1}},
        {"a first before the keys", -1, {L}, true, {1}, {-1, -1, -1, -1, -1}},
    };
    const int64_t ticks[] = {0, 100, 200, 300, 400};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> words;
        for (size_t run = 0; run < c.flags.size(); ++run)
            words.insert(words.end(), {uint32_t(run + 1), 0, 0, uint32_t(run + 1)});
        CurvePtr curve = NewCurve();
        ASSERT_TRUE(curve->SetKeyTimes(ticks, 5));
        // Holding delivery and discarding what CurveOf-free setup recorded leaves the pending
        // record showing only what ShareAttrRuns adds.
        curve->SetDeliverChanges(false);
        curve->DiscardPendingChanges();
        const uint32_t counter = curve->ChangeCounter();
        const int64_t liveBefore = KeyStorageGlobals::LiveAttrCount();

        const AnimKeyCurve::AttrRuns runs{c.flags.data(), c.words ? words.data() : nullptr,
                                          c.keys.empty() ? nullptr : c.keys.data(),
                                          int(c.flags.size())};
        const int covered = curve->ShareAttrRuns(c.first, runs);

        // Each run's record and how many keys hold it.
        std::vector<const KeyAttr*> records(c.flags.size(), nullptr);
        std::vector<int> holders(c.flags.size(), 0);
        int firstCovered = -1, lastCovered = -1;
        for (int k = 0; k < 5; ++k)
        {
            SCOPED_TRACE(k);
            const int run = c.runOfKey[size_t(k)];
            const KeyAttr* attr = curve->KeyAttrOf(k);
            if (run < 0)
            {
                EXPECT_EQ(attr, nullptr);
                continue;
            }
            ASSERT_NE(attr, nullptr);
            if (!records[size_t(run)])
                records[size_t(run)] = attr;
            EXPECT_EQ(attr, records[size_t(run)]);
            EXPECT_EQ(attr->flags, c.flags[size_t(run)]);
            EXPECT_EQ(attr->data.words[3], c.words ? uint32_t(run + 1) : 0u);
            ++holders[size_t(run)];
            firstCovered = firstCovered < 0 ? k : firstCovered;
            lastCovered = k;
        }
        int given = 0;
        for (size_t run = 0; run < records.size(); ++run)
        {
            if (!records[run])
                continue;
            ++given;
            EXPECT_EQ(records[run]->shareCount, holders[run]);
        }
        // The return value is the span from the first to the last key given a record, or 0 when
        // none was.
        EXPECT_EQ(covered, lastCovered < 0 ? 0 : lastCovered - firstCovered + 1);
        // Each run that reached a key takes exactly one new record from the pool.
        EXPECT_EQ(KeyStorageGlobals::LiveAttrCount(), liveBefore + given);
        // One change over the covered keys, counted as one per record given.
        const KeyChangeRecord& pending = curve->PendingChanges();
        EXPECT_EQ(pending.count, given);
        EXPECT_EQ(curve->ChangeCounter(), counter + uint32_t(given));
        if (given > 0)
        {
            EXPECT_EQ(pending.events, KeyEvents::kKeyAttr);
            EXPECT_EQ(pending.first, firstCovered);
            EXPECT_EQ(pending.last, lastCovered);
        }
    }
}

// A record for each of thousands of keys fills several slabs of the pool, some of whose
// records were handed out and returned before; every key ends with its own record, and they all
// go back with the curve.
TEST(KeyStorage, RunsOfManyKeysTakeARecordEach)
{
    const int64_t liveBefore = KeyStorageGlobals::LiveAttrCount();
    // Returned records wait in the pool for the next ones taken.
    CountingCurve(300).reset();
    constexpr int kKeys = 5000;
    std::vector<int64_t> ticks(kKeys);
    std::vector<uint32_t> flags(kKeys, KeyFlags::kDefault);
    std::vector<uint32_t> words(size_t(kKeys) * 4, 0);
    std::vector<int32_t> keys(kKeys, 1);
    for (int k = 0; k < kKeys; ++k)
    {
        ticks[size_t(k)] = 100 * k;
        words[size_t(k) * 4] = uint32_t(k);
    }
    // A run of no keys takes no record.
    keys[7] = 0;
    CurvePtr curve = NewCurve();
    ASSERT_TRUE(curve->SetKeyTimes(ticks.data(), kKeys));
    const AnimKeyCurve::AttrRuns runs{flags.data(), words.data(), keys.data(), kKeys};
    EXPECT_EQ(curve->ShareAttrRuns(0, runs), kKeys - 1);
    EXPECT_EQ(KeyStorageGlobals::LiveAttrCount(), liveBefore + kKeys - 1);
    for (int k = 0; k < kKeys - 1; ++k)
    {
        const KeyAttr* attr = curve->KeyAttrOf(k);
        ASSERT_NE(attr, nullptr);
        EXPECT_EQ(attr->shareCount, 1);
        // Word 0 holds the run index, so key 7 holds run 8's record.
        EXPECT_EQ(attr->data.words[0], uint32_t(k < 7 ? k : k + 1));
    }
    EXPECT_EQ(curve->KeyAttrOf(kKeys - 1), nullptr);
    curve.reset();
    // Releasing the curve returns all 4999 records, and the live count goes back to its start.
    EXPECT_EQ(KeyStorageGlobals::LiveAttrCount(), liveBefore);
}

// Curves may outlive the release of the globals: their records stay readable and editable, and
// each can still be released after it (the slabs that held them go with the last).
TEST(KeyStorage, RecordsOutliveTheReleaseOfTheGlobals)
{
    const int64_t liveBefore = KeyStorageGlobals::LiveAttrCount();
    CurvePtr early = CountingCurve(100);
    CurvePtr late = CountingCurve(100);
    // Both curves still hold records from the released state's slabs.
    AnimKeyCurve::ReleaseGlobals();
    EXPECT_EQ(early->RightSlopeOfKey(98), 98.0f);
    // After dropping keys 0 to 49, the old key 50 is key 0, with its right slope of 50.
    ASSERT_TRUE(early->DropKeyRange(0, 49));
    EXPECT_EQ(early->RightSlopeOfKey(0), 50.0f);
    early.reset();
    // A new record makes the globals anew; the released state's slabs still hold the others.
    ASSERT_EQ(late->AddKey(Sec(100), MakeKey({100, 1.0f, kUserKey, 2.5f}), nullptr), 100);
    EXPECT_EQ(late->KeyAttrOf(100)->Word(0), 2.5f);
    EXPECT_EQ(late->RightSlopeOfKey(98), 98.0f);
    AnimKeyCurve::ReleaseGlobals();
    CurvePtr fresh = CountingCurve(10);
    EXPECT_EQ(fresh->RightSlopeOfKey(8), 8.0f);
    fresh.reset();
    late.reset();
    // The live count holds across both releases and returns to its start once all three curves are
    // gone.
    EXPECT_EQ(KeyStorageGlobals::LiveAttrCount(), liveBefore);
}

TEST(KeyStorage, ACurveReadWholeHoldsJustItsKeysAndKeyByKeyGrowthTakesWholeBlocks)
{
    int64_t ticks[43];
    for (int i = 0; i < 43; ++i)
        ticks[i] = int64_t(i) * 100;
    CurvePtr curve = NewCurve();
    // A curve filled whole gets a block sized to its five keys, while Capacity still reports one
    // block of the table.
    ASSERT_TRUE(curve->SetKeyTimes(ticks, 5));
    EXPECT_EQ(curve->KeyRoom(), 5);
    EXPECT_EQ(curve->Capacity(), AnimKeyCurve::kKeysPerBlock);
    EXPECT_TRUE(curve->StorageConsistent());
    // Inserting into the short block replaces it by a whole one once, keeping the keys.
    ASSERT_EQ(curve->AddKey(TimeValue(-100), MakeKey({0, 7.0f}), nullptr), 0);
    EXPECT_EQ(curve->KeyRoom(), AnimKeyCurve::kKeysPerBlock);
    ASSERT_EQ(curve->KeyCount(), 6);
    for (int i = 1; i < 6; ++i)
        EXPECT_EQ(curve->KeyTime(i), TimeValue(ticks[i - 1])) << i;
    EXPECT_EQ(curve->KeyValue(0), 7.0f);
    // Trimming shrinks the whole block back to exactly the six keys.
    curve->TrimStorage();
    EXPECT_EQ(curve->KeyRoom(), 6);
    EXPECT_EQ(curve->KeyTime(5), TimeValue(400));
    EXPECT_TRUE(curve->StorageConsistent());

    // A reservation in a short block makes it just larger; beyond one block, blocks are whole.
    ASSERT_TRUE(curve->ReserveKeys(9, false));
    EXPECT_EQ(curve->KeyRoom(), 9);
    EXPECT_EQ(curve->KeyTime(5), TimeValue(400));
    ASSERT_TRUE(curve->SetKeyTimes(ticks, 42));
    EXPECT_EQ(curve->KeyRoom(), 42);
    ASSERT_TRUE(curve->SetKeyTimes(ticks, 43));
    // Forty-three keys no longer fit in one block, so two whole blocks give 84 places.
    EXPECT_EQ(curve->KeyRoom(), 84);
    EXPECT_EQ(curve->Capacity(), AnimKeyCurve::kKeysPerTableStep);
    EXPECT_EQ(curve->KeyTime(42), TimeValue(4200));
    EXPECT_TRUE(curve->StorageConsistent());
    // Dropping keys 5 to 42 leaves five, and trimming returns to a short block of five.
    curve->DropKeyRange(5, 42);
    curve->TrimStorage();
    EXPECT_EQ(curve->KeyRoom(), 5);
    EXPECT_EQ(curve->Capacity(), AnimKeyCurve::kKeysPerBlock);
    EXPECT_TRUE(curve->StorageConsistent());

    CurvePtr appended = NewCurve();
    ASSERT_EQ(appended->AppendKey(Sec(0), 1.0f), 0);
    // Key-by-key growth from nothing takes a whole block, unlike filling a curve whole.
    EXPECT_EQ(appended->KeyRoom(), AnimKeyCurve::kKeysPerBlock);
}

TEST(KeyStorage, ReservationLimitsAndTrimming)
{
    CurvePtr curve = NewCurve();
    EXPECT_FALSE(curve->ReserveKeys(-1, false));
    EXPECT_FALSE(curve->ReserveKeys(INT32_MAX, false));
    // Negative counts, INT32_MAX and anything over kMaxKeyCount are refused before any table is
    // made.
    EXPECT_FALSE(curve->ReserveKeys(AnimKeyCurve::kMaxKeyCount + 1, false));
    EXPECT_EQ(curve->Capacity(), 0);

    ASSERT_TRUE(curve->ReserveKeys(5000, false));
    EXPECT_EQ(curve->Capacity(), 4 * AnimKeyCurve::kKeysPerTableStep);
    for (int i = 0; i < 100; ++i)
        curve->AppendKey(Sec(i), 1.0f);
    // Trimming frees the unused part of the reservation down to what 100 keys need.
    curve->TrimStorage();
    EXPECT_EQ(curve->Capacity(), AnimKeyCurve::kKeysPerTableStep);
    EXPECT_EQ(curve->KeyCount(), 100);
    EXPECT_EQ(curve->KeyValue(99), 1.0f);

    // Locked storage is not grown on request.
    curve->SetLockBits(0x4);
    EXPECT_TRUE(curve->ReserveKeysUnlessLocked(5000, false));
    EXPECT_EQ(curve->Capacity(), AnimKeyCurve::kKeysPerTableStep);
    curve->SetLockBits(0);

    ASSERT_TRUE(curve->ReserveKeys(10, true));
    // With true, the reservation leaves the curve with no keys, dropping the 100 appended above.
    EXPECT_EQ(curve->KeyCount(), 0);
}

TEST(KeyStorage, AllocationFailuresAreReportedAndLeaveTheCurveIntact)
{
    // A fresh pool and block allocator hold no spare records or blocks to fall back on.
    AnimKeyCurve::ReleaseGlobals();
    CurvePtr curve = NewCurve();
    // Forty-two keys fill one block, so every growth below needs a fresh block that the failing
    // heap refuses.
    for (int i = 0; i < 42; ++i)
        ASSERT_EQ(curve->AppendKey(Sec(i), float(i)), i);
    {
        FailingHeap refusing(0);
        EXPECT_FALSE(curve->ReserveKeys(100, false));
        EXPECT_EQ(curve->AppendKey(Sec(50), 1.0f), -1);
        EXPECT_EQ(curve->AddKey(Sec(0.5), MakeKey({0.5, 1.0f, kLinearKey}), nullptr), -1);
        EXPECT_EQ(curve->AddKey(Sec(60), MakeKey({60, 1.0f}), nullptr), -1);
        // Editing key 3 would copy the shared default record, and selecting all keys would copy
        // records too. Both fail without allocating.
        EXPECT_FALSE(curve->SetKeyAttrWord(3, 0, 2.0f));
        EXPECT_FALSE(curve->SelectAllKeys());
    }
    ASSERT_EQ(curve->KeyCount(), 42);
    for (int i = 0; i < 42; ++i)
        EXPECT_EQ(curve->KeyValue(i), float(i)) << i;
    // Key 3 still shares key 2's slope, so the failed edit left no partial change.
    EXPECT_EQ(curve->RightSlopeOfKey(3), curve->RightSlopeOfKey(2));
    EXPECT_EQ(curve->AppendKey(Sec(50), 1.0f), 42);

    // Growing a curve read whole, whose block holds just its keys.
    const int64_t ticks[] = {0, 100, 200};
    CurvePtr read = NewCurve();
    // The read-whole curve's block holds exactly three keys, so even one more key needs a new
    // block.
    ASSERT_TRUE(read->SetKeyTimes(ticks, 3));
    {
        FailingHeap refusing(0);
        EXPECT_EQ(read->AppendKey(TimeValue(300), 1.0f), -1);
        EXPECT_FALSE(read->ReserveKeys(10, false));
    }
    ASSERT_EQ(read->KeyCount(), 3);
    EXPECT_EQ(read->KeyTime(2), TimeValue(200));
    EXPECT_TRUE(read->StorageConsistent());
}

namespace
{
struct Delivered
{
    // Every change record delivered to Listen, in order.
    std::vector<KeyChangeRecord> records;
};

// Change-listener callback. The user pointer is the Delivered it was registered with.
void Listen(AnimKeyCurve*, const KeyChangeRecord& changes, void* user)
{
    static_cast<Delivered*>(user)->records.push_back(changes);
}
} // namespace

TEST(KeyStorage, ChangesAreDeliveredAtOnceOrWhenTheOutermostBracketCloses)
{
    Delivered delivered;
    CurvePtr curve = CurveOf({{0, 0.0f}, {1, 1.0f}, {2, 2.0f}});
    curve->AddChangeListener(Listen, &delivered);
    // Outside any bracket, a change is delivered at once as a record of its own.
    curve->SetDefaultValue(1.0f);
    ASSERT_EQ(delivered.records.size(), 1u);
    EXPECT_EQ(delivered.records[0].events, KeyEvents::kDefaultValue);

    const uint32_t counter = curve->ChangeCounter();
    curve->BeginChanges();
    curve->BeginChanges();
    curve->SetKeyAttrWord(2, 0, 1.0f);
    curve->RecordChange(KeyEvents::kSelection, -1);
    // Closing the inner bracket delivers nothing. Only the outer EndChanges sends the merged
    // batch.
    curve->EndChanges();
    EXPECT_EQ(delivered.records.size(), 1u);
    curve->SetKeyAttrWord(0, 0, 1.0f);
    curve->EndChanges();
    ASSERT_EQ(delivered.records.size(), 2u);
    const KeyChangeRecord& batch = delivered.records[1];
    // The merged batch holds both kinds of event, spans keys 0 to 2, and counts all three recorded
    // changes.
    EXPECT_EQ(batch.events, KeyEvents::kKeyAttr | KeyEvents::kSelection);
    // A key index after an index of -1 takes its place as the first.
    EXPECT_EQ(batch.first, 0);
    EXPECT_EQ(batch.last, 2);
    EXPECT_EQ(batch.count, 3);
    EXPECT_EQ(curve->ChangeCounter(), counter + 2 + 0x10000);

    curve->SetDeliverChanges(false);
    curve->RecordChange(KeyEvents::kKeyValue, 1);
    // With delivery off, the change stays pending. Turning delivery back on sends it as the third
    // record.
    EXPECT_EQ(curve->PendingChangeEvents(), KeyEvents::kKeyValue);
    curve->SetDeliverChanges(true);
    EXPECT_EQ(delivered.records.size(), 3u);

    curve->RemoveChangeListener(Listen, &delivered);
    curve->RecordChange(KeyEvents::kKeyValue, 1);
    EXPECT_EQ(delivered.records.size(), 3u);

    // The destructor announces the end of the curve.
    curve->AddChangeListener(Listen, &delivered);
    curve.reset();
    EXPECT_EQ(delivered.records.back().events, KeyEvents::kDestroyed);
}

// The four extrapolation settings at once leave what the four setters in turn leave: settings,
// change counter, pending changes and, to a listener, the deliveries.
TEST(KeyStorage, AllExtrapolationSettingsAtOnceAreEachInTurn)
{
    for (const bool listening : {false, true})
    {
        for (const bool delivering : {true, false})
        {
            SCOPED_TRACE(std::to_string(listening) + std::to_string(delivering));
            Delivered inTurnChanges, atOnceChanges;
            CurvePtr inTurn = CurveOf({{0, 0.0f}, {1, 1.0f}});
            CurvePtr atOnce = CurveOf({{0, 0.0f}, {1, 1.0f}});
            // Both curves start alike: a pending key-value change and a cache filled by Evaluate.
            // This lets the comparison cover how the settings clear the cache and merge with what
            // is already pending.
            for (auto [curve, delivered] : {std::pair{inTurn.get(), &inTurnChanges},
                                            std::pair{atOnce.get(), &atOnceChanges}})
            {
                if (listening)
                    curve->AddChangeListener(Listen, delivered);
                curve->SetDeliverChanges(delivering);
                curve->RecordChange(KeyEvents::kKeyValue, 1);
                curve->Evaluate(Sec(0.5), nullptr);
            }
            inTurn->SetPreExtrapolationType(kExtrapolateMirror);
            inTurn->SetPreExtrapolationCount(3);
            inTurn->SetPostExtrapolationType(kExtrapolateRelative);
            // The all-ones count must be stored as given, not clamped.
            inTurn->SetPostExtrapolationCount(0xFFFFFFFFu);
            atOnce->SetExtrapolation(kExtrapolateMirror, 3, kExtrapolateRelative, 0xFFFFFFFFu);

            EXPECT_EQ(atOnce->PreExtrapolationType(), kExtrapolateMirror);
            EXPECT_EQ(atOnce->PreExtrapolationCount(), 3u);
            EXPECT_EQ(atOnce->PostExtrapolationType(), kExtrapolateRelative);
            EXPECT_EQ(atOnce->PostExtrapolationCount(), 0xFFFFFFFFu);
            EXPECT_FALSE(atOnce->HasCache());
            EXPECT_EQ(atOnce->ChangeCounter(), inTurn->ChangeCounter());
            const KeyChangeRecord& pending = atOnce->PendingChanges();
            EXPECT_EQ(pending.events, inTurn->PendingChanges().events);
            EXPECT_EQ(pending.first, inTurn->PendingChanges().first);
            EXPECT_EQ(pending.last, inTurn->PendingChanges().last);
            EXPECT_EQ(pending.count, inTurn->PendingChanges().count);
            ASSERT_EQ(atOnceChanges.records.size(), inTurnChanges.records.size());
            for (size_t i = 0; i < atOnceChanges.records.size(); ++i)
            {
                EXPECT_EQ(atOnceChanges.records[i].events, inTurnChanges.records[i].events);
                EXPECT_EQ(atOnceChanges.records[i].count, inTurnChanges.records[i].count);
            }
        }
    }
}

TEST(KeyStorage, TakingKeysOverIsCopyingThemWithoutTheCopy)
{
    for (const int keys : {0, 3, 50})
    {
        SCOPED_TRACE(keys);
        CurvePtr source = NewCurve();
        // Keys 0, 3 and 50 cover an empty curve, a partly filled block and more than one block.
        for (int k = 0; k < keys; ++k)
            ASSERT_EQ(source->AppendKey(TimeValue(100 * k), float(k % 7)), k);
        source->SetDefaultValue(2.0f);
        source->SetColour(0.5f, 0.25f, 0.125f);
        source->SetPostExtrapolationType(kExtrapolateConstant + 1);
        // Evaluating fills the cache, so CachedTime is compared after the copy and the takeover.
        source->Evaluate(TimeValue(150), nullptr);
        CurvePtr scratch = NewCurve();
        ASSERT_TRUE(scratch->CopyKeysFrom(*source, true));

        // The listeners' records outlive the curves, which announce their end.
        Delivered copiedChanges, takenChanges;
        CurvePtr copied = CurveOf({{0, 0.0f}, {1, 1.0f}, {2, 2.0f}});
        CurvePtr taken = CurveOf({{0, 0.0f}, {1, 1.0f}, {2, 2.0f}});
        copied->AddChangeListener(Listen, &copiedChanges);
        taken->AddChangeListener(Listen, &takenChanges);
        ASSERT_TRUE(copied->CopyKeysFrom(*source, true));
        // TakeKeysFrom moves scratch's keys into taken. It must leave the same keys, shared
        // records, settings, cache, room and listener deliveries as CopyKeysFrom from the source.
        taken->TakeKeysFrom(*scratch);

        EXPECT_TRUE(taken->CurvesEqual(*copied));
        ASSERT_EQ(taken->KeyCount(), keys);
        for (int k = 0; k < keys; ++k)
            EXPECT_EQ(taken->KeyAttrOf(k), copied->KeyAttrOf(k));
        EXPECT_EQ(taken->DefaultValue(), 2.0f);
        EXPECT_EQ(taken->Colour()[1], 0.25f);
        EXPECT_EQ(taken->PostExtrapolationType(), copied->PostExtrapolationType());
        EXPECT_EQ(taken->CachedTime(), copied->CachedTime());
        EXPECT_EQ(taken->KeyRoom(), copied->KeyRoom());
        EXPECT_TRUE(taken->StorageConsistent());
        ASSERT_EQ(takenChanges.records.size(), copiedChanges.records.size());
        for (size_t i = 0; i < takenChanges.records.size(); ++i)
        {
            EXPECT_EQ(takenChanges.records[i].events, copiedChanges.records[i].events);
            EXPECT_EQ(takenChanges.records[i].first, copiedChanges.records[i].first);
            EXPECT_EQ(takenChanges.records[i].last, copiedChanges.records[i].last);
            EXPECT_EQ(takenChanges.records[i].count, copiedChanges.records[i].count);
        }

        // The emptied scratch curve has no keys, stays consistent, and can grow again from
        // nothing.
        EXPECT_EQ(scratch->KeyCount(), 0);
        EXPECT_TRUE(scratch->StorageConsistent());
        // The scratch curve fills again from nothing.
        EXPECT_EQ(scratch->AppendKey(TimeValue(0), 1.0f), 0);
        EXPECT_TRUE(scratch->StorageConsistent());
    }
}
