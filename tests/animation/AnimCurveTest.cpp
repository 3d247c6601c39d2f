/*
 * Tests animation curves: which class each class name and file type makes, the state of a new
 * curve, adding, copying, editing and dropping keys, extrapolation settings and how they reach the
 * key storage, and default values held on a linked property or in the keys. It also covers curves
 * with handed or absent key storage, the key record hooks, and the key pool's lifetime across
 * managers.
 */
#include "AnimationTestKit.h"

#include "animation/AnimKeyCurve.h"
#include "objects/DataTypeRegistry.h"

using namespace kit;
using animtest::AnimationTest;
using animtest::Sec;

namespace
{

class AnimCurveTest : public AnimationTest
{
protected:
    // Casts to the key-frame curve class only when the object is one; it answers null for null or
    // for any other class.
    FbxAnimCurveKFCurve* KFCurve(FbxObject* object)
    {
        return object && object->ClassOf().IsA(FbxAnimCurveKFCurve::ClassId)
                   ? static_cast<FbxAnimCurveKFCurve*>(object)
                   : nullptr;
    }
};

} // namespace

TEST_F(AnimCurveTest, ClassesAreMadeByClassNameAndByFileType)
{
    struct Case
    {
        const char* className;
        const char* fileType;
        ClassRef made; // the class of the object made
        const char* prefix;
    } cases[] = {
        {"FbxAnimCurve", "AnimationCurve", FbxAnimCurveKFCurve::ClassId, "AnimCurve::"},
        {"FbxAnimCurveKFCurve", nullptr, FbxAnimCurveKFCurve::ClassId, "AnimCurve::"},
        {"FbxAnimCurveNode", "AnimationCurveNode", FbxAnimCurveNode::ClassId, "AnimCurveNode::"},
        {"FbxAnimStack", "AnimationStack", FbxAnimStack::ClassId, "AnimStack::"},
        {"FbxAnimLayer", "AnimationLayer", FbxAnimLayer::ClassId, "AnimLayer::"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.className);
        // Each class found by name must make an object of the expected class, named with its
        // prefix; where a file type exists, that type must find the same class.
        ClassRef byName = manager->FindClassByName(c.className);
        FbxObject* object = Make(byName, "x");
        ASSERT_NE(object, nullptr);
        EXPECT_TRUE(object->ClassOf().SameAs(c.made));
        EXPECT_STREQ(object->PrefixedName().Chars(), (std::string(c.prefix) + "x").c_str());
        if (c.fileType)
        {
            ClassRef byType = manager->FindClassByFileType(c.fileType, "");
            EXPECT_TRUE(byType.SameAs(byName));
            FbxObject* fromFile = Make(byType, "y");
            ASSERT_NE(fromFile, nullptr);
            EXPECT_TRUE(fromFile->ClassOf().SameAs(c.made));
        }
    }
    // The abstract base makes nothing.
    EXPECT_EQ(Make(manager->FindClassByName("FbxAnimCurveBase"), "base"), nullptr);
}

TEST_F(AnimCurveTest, ANewCurveHasEmptyKeysAndConstantExtrapolation)
{
    // A curve made through FbxAnimCurve is a key-frame curve with key storage of its own.
    FbxAnimCurve* curve = FbxAnimCurve::MakeInManager(manager, "curve");
    ASSERT_NE(KFCurve(curve), nullptr);
    EXPECT_EQ(curve->KeyTotal(), 0);
    // The curve and its storage both start with extrapolation type 1 and no repetitions; with no
    // keys the curve evaluates to 0.
    EXPECT_EQ(curve->PreExtrapolationType(), 1);
    EXPECT_EQ(curve->PostExtrapolationType(), 1);
    EXPECT_EQ(curve->PreExtrapolationRepetition(), 0);
    EXPECT_EQ(curve->PostExtrapolationRepetition(), 0);
    AnimKeyCurve* keys = curve->KeyCurve();
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(keys->PreExtrapolationType(), 1);
    EXPECT_EQ(curve->EvaluateAt(Sec(1), nullptr), 0.0f);
}

TEST_F(AnimCurveTest, KeysGoThroughTheHandlesAndTheStorage)
{
    FbxAnimCurve* curve = Curve();
    // MakeDefault gives a key that holds a record, which the test fills before adding it.
    AnimCurveKey key = AnimCurveKey::MakeDefault();
    ASSERT_NE(key.Key(), nullptr);
    key.Key()->SetTimeAndValue(Sec(1), 4.0f);
    key.Key()->SetInterpolationBits(KeyFlags::kLinear);
    int hint = 0;
    // The hint carries the last index between additions. The same key is added again with value 8,
    // yet the first key still reads 4, as the 6 below shows, so adding takes a copy.
    EXPECT_EQ(curve->AddKeyRecord(Sec(1), key, &hint), 0);
    key.Key()->SetValue(8.0f);
    EXPECT_EQ(curve->AddKeyRecord(Sec(3), key, &hint), 1);
    // A default-constructed key holds no record and is refused with -1.
    EXPECT_EQ(curve->AddKeyRecord(Sec(2), AnimCurveKey(), &hint), -1);
    EXPECT_EQ(curve->KeyTotal(), 2);
    // Linear keys of 4 at 1 s and 8 at 3 s give 6 at 2 s.
    EXPECT_FLOAT_EQ(curve->EvaluateAt(Sec(2), nullptr), 6.0f);

    TimeSpan span;
    ASSERT_TRUE(curve->KeySpan(span));
    EXPECT_EQ(span, TimeSpan(Sec(1), Sec(3)));

    // KeyAt returns a separate key whose time, value and interpolation match the stored key 1.
    AnimCurveKey copy = curve->KeyAt(1);
    ASSERT_NE(copy.Key(), nullptr);
    EXPECT_EQ(copy.Time(), Sec(3));
    EXPECT_EQ(copy.Key()->Time(), Sec(3));
    EXPECT_EQ(copy.Key()->Value(), 8.0f);
    EXPECT_EQ(copy.Key()->InterpolationBits(), KeyFlags::kLinear);

    // Replacing a key refuses a time beyond its neighbour; setting the time does not.
    copy.SetTime(Sec(0.5));
    EXPECT_FALSE(curve->SetKeyRecord(1, copy));
    curve->SetTimeOfKey(1, Sec(0.5));
    EXPECT_EQ(curve->TimeOfKey(1), Sec(0.5));
    // An index past the keys gives infinite time.
    EXPECT_EQ(curve->TimeOfKey(7), TimeValue::Infinite());

    curve->DropKey(1);
    EXPECT_FALSE(curve->KeySpan(span)); // one key
    curve->DropAllKeys();
    EXPECT_EQ(curve->KeyTotal(), 0);
}

TEST_F(AnimCurveTest, KeyEditsReachTheStorage)
{
    FbxAnimCurve* curve = CurveWithKeys({{0, 0.0f}, {1, 1.0f}, {2, 4.0f}});
    // Linear to cubic resets the weights; cubic to cubic leaves them.
    curve->SetInterpolationOfKey(0, KeyFlags::kCubic);
    EXPECT_EQ(curve->InterpolationOfKey(0), KeyFlags::kCubic);
    EXPECT_FLOAT_EQ(curve->RightWeightOfKey(0), 3333 / 9999.0f);
    // With user tangents the right weight can be set directly; its stored form is checked as a raw
    // short of the key's data.
    curve->ChangeTangentModeOfKey(0, KeyFlags::kUser);
    curve->SetRightWeightOfKey(0, 1.0f, false);
    EXPECT_EQ(curve->KeyCurve()->KeyAttrOf(0)->data.ShortAt(2), 9899);
    curve->SetInterpolationOfKey(0, KeyFlags::kCubic);
    EXPECT_EQ(curve->KeyCurve()->KeyAttrOf(0)->data.ShortAt(2), 9899);

    // Auto on a cubic key adds the time-independent bit.
    curve->ChangeTangentModeOfKey(0, KeyFlags::kAuto);
    EXPECT_EQ(curve->TangentModeOfKey(0, true), KeyFlags::kAuto | KeyFlags::kTimeIndependent);
    EXPECT_EQ(curve->TangentModeOfKey(0, false), KeyFlags::kAuto);

    // Key 1 is set to 2, plus 1 gives 3, and times 2 gives 6.
    curve->SetValueOfKey(1, 2.0f);
    curve->AddToValueOfKey(1, 1.0f);
    curve->ScaleValueOfKey(1, 2.0f);
    EXPECT_EQ(curve->ValueOfKey(1), 6.0f);
    curve->SetBreakOfKey(2, true);
    EXPECT_TRUE(curve->BreakOfKey(2));
    // ScaleAllValues succeeds while storage is present; key 2 goes from 4 to 2.
    EXPECT_TRUE(curve->ScaleAllValues(0.5f));
    EXPECT_EQ(curve->ValueOfKey(2), 2.0f);

    // Extrapolation settings are pushed into the keys, and again before they are handed out.
    curve->SetPostExtrapolationType(kExtrapolateRepetition);
    EXPECT_EQ(curve->KeyCurve()->PostExtrapolationType(), kExtrapolateRepetition);
    curve->KeyCurve()->SetPostExtrapolationType(kExtrapolateKeepSlope);
    EXPECT_EQ(curve->KeyCurve()->PostExtrapolationType(), kExtrapolateRepetition);

    // All four at once are pushed once: one change per setting of the keys.
    const uint32_t counter = KFCurve(curve)->StoredKeys()->ChangeCounter();
    curve->SetExtrapolation(kExtrapolateMirror, 3, kExtrapolateRelative, -1);
    const AnimKeyCurve* keys = KFCurve(curve)->StoredKeys();
    EXPECT_EQ(keys->ChangeCounter(), counter + 4);
    EXPECT_EQ(curve->PreExtrapolationType(), kExtrapolateMirror);
    EXPECT_EQ(curve->PreExtrapolationRepetition(), 3);
    EXPECT_EQ(curve->PostExtrapolationType(), kExtrapolateRelative);
    EXPECT_EQ(curve->PostExtrapolationRepetition(), -1);
    EXPECT_EQ(keys->PreExtrapolationType(), kExtrapolateMirror);
    EXPECT_EQ(keys->PreExtrapolationCount(), 3u);
    EXPECT_EQ(keys->PostExtrapolationType(), kExtrapolateRelative);
    // The repetition -1 reads back from the storage as the all-ones unsigned count.
    EXPECT_EQ(keys->PostExtrapolationCount(), 0xFFFFFFFFu);
}

TEST_F(AnimCurveTest, CopiesTakeKeysAndSettings)
{
    FbxAnimCurve* source = CurveWithKeys({{0, 1.0f}, {1, 3.0f}});
    source->SetPreExtrapolationType(kExtrapolateMirror);
    source->SetPreExtrapolationRepetition(4);
    FbxAnimCurve* withKeys = Curve();
    // With true, both the keys and the extrapolation come over; with false only the settings do,
    // so no keys.
    withKeys->CopyCurveFrom(*source, true);
    EXPECT_EQ(withKeys->KeyTotal(), 2);
    EXPECT_EQ(withKeys->PreExtrapolationType(), kExtrapolateMirror);
    EXPECT_EQ(withKeys->KeyCurve()->PreExtrapolationCount(), 4u);
    FbxAnimCurve* settingsOnly = Curve();
    settingsOnly->CopyCurveFrom(*source, false);
    EXPECT_EQ(settingsOnly->KeyTotal(), 0);
    EXPECT_EQ(settingsOnly->PreExtrapolationRepetition(), 4);

    FbxAnimCurve* copy = Curve();
    // CopyFrom copies the keys into storage of its own: keys 1 and 3 give 2 halfway, and the
    // storage differs from the source's.
    copy->CopyFrom(*source);
    EXPECT_EQ(copy->KeyTotal(), 2);
    EXPECT_FLOAT_EQ(copy->EvaluateAt(Sec(0.5), nullptr), 2.0f);
    EXPECT_NE(copy->KeyCurve(), source->KeyCurve());
}

TEST_F(AnimCurveTest, DefaultValueLivesOnTheLinkedPropertyElseInTheKeys)
{
    FbxAnimCurve* curve = Curve();
    // Without a linked property, the default goes into the key storage and is what the keyless
    // curve evaluates to.
    curve->SetDefaultValueOf(2.5f, 0);
    EXPECT_EQ(curve->DefaultValueOf(0), 2.5f);
    EXPECT_EQ(curve->KeyCurve()->DefaultValue(), 2.5f);
    EXPECT_EQ(curve->EvaluateAt(Sec(3), nullptr), 2.5f);

    FbxNode* node = Node("node");
    // Once linked to the visibility property, channel 0's default is written to and read from that
    // property, leaving the keys at 2.5; channel 1 has no link here and reads the keys.
    ASSERT_TRUE(curve->RootProperty().LinkDestination(node->visibility, 0));
    curve->SetDefaultValueOf(0.25f, 0);
    EXPECT_DOUBLE_EQ(node->visibility.ValueAsDouble(), 0.25);
    EXPECT_EQ(curve->DefaultValueOf(0), 0.25f);
    EXPECT_EQ(curve->KeyCurve()->DefaultValue(), 2.5f);
    EXPECT_EQ(curve->DefaultValueOf(1), 2.5f);
}

// Keys handed to a curve replace the ones it was made with, are answered from, and go with the
// curve; its own keys go when it does too, whether they hold keys or not.
TEST_F(AnimCurveTest, HandedKeysReplaceTheCurvesOwnAndGoWithIt)
{
    FbxAnimCurveKFCurve* curve = KFCurve(Curve());
    FbxAnimCurveKFCurve* kept = KFCurve(Curve());
    FbxAnimCurveKFCurve* empty = KFCurve(Curve());
    ASSERT_TRUE(curve && kept && empty);
    // Each curve first gets one key of its own, so the drops below cover both the curve's own
    // storage and handed storage.
    ASSERT_EQ(curve->AddDefaultKeyAt(Sec(1), nullptr), 0);
    ASSERT_EQ(kept->AddDefaultKeyAt(Sec(1), nullptr), 0);
    AnimKeyCurve* keys = AnimKeyCurve::Create();
    ASSERT_NE(keys, nullptr);
    ASSERT_EQ(keys->AppendKey(Sec(2), 4.0f), 0);
    ASSERT_EQ(keys->AppendKey(Sec(3), 5.0f), 1);
    // After SetKeyCurve the curve answers from the two handed keys, while kept still has its own
    // single key.
    curve->SetKeyCurve(keys);
    EXPECT_EQ(curve->KeyCurve(), keys);
    EXPECT_EQ(curve->KeyTotal(), 2);
    EXPECT_EQ(curve->ValueOfKey(1), 5.0f);
    EXPECT_EQ(kept->KeyTotal(), 1);
    // Dropping each curve also releases its key storage: the handed storage for curve, and their
    // own storage for kept and empty.
    curve->DropObject(false);
    kept->DropObject(false);
    empty->DropObject(false);
}

// The Part's neutral answer of the adding slots without key storage is 0, the index of a key
// that does not exist; they answer -1 like any other failed addition.
TEST_F(AnimCurveTest, ACurveWithoutKeysAnswersNeutralValues)
{
    FbxAnimCurveKFCurve* curve = KFCurve(Curve());
    ASSERT_NE(curve, nullptr);
    // With no key storage set, the curve has nothing to add to, answer from or push into.
    curve->SetKeyCurve(nullptr);
    AnimCurveKey key = AnimCurveKey::MakeDefault();
    EXPECT_EQ(curve->AddKeyRecord(Sec(1), key, nullptr), -1);
    EXPECT_EQ(curve->AddDefaultKeyAt(Sec(1), nullptr), -1);
    EXPECT_EQ(curve->InsertKeyAt(Sec(1), nullptr), -1);
    EXPECT_EQ(curve->AddKeyData(Sec(1), *key.Key(), nullptr), -1);
    EXPECT_EQ(curve->KeyTotal(), 0);
    EXPECT_EQ(curve->KeyCurve(), nullptr);
    EXPECT_FALSE(curve->SetKeyRecord(0, key));
    EXPECT_FALSE(curve->DropKey(0));
    EXPECT_EQ(curve->TimeOfKey(0), TimeValue::Infinite());
    EXPECT_EQ(curve->EvaluateAt(Sec(1), nullptr), 0.0f);
    EXPECT_EQ(curve->IndexOfTime(Sec(1), nullptr), -1.0);
    // Queries on a missing key answer cubic interpolation, auto tangents and the default weight.
    EXPECT_EQ(curve->InterpolationOfKey(0), KeyFlags::kCubic);
    EXPECT_EQ(curve->TangentModeOfKey(0, true), KeyFlags::kAuto);
    EXPECT_FLOAT_EQ(curve->LeftWeightOfKey(0), 0.33333334f);
    EXPECT_FALSE(curve->ScaleAllValues(2.0f));
    KeyTangentInfo side = curve->RightTangentOfKey(0);
    EXPECT_EQ(side.slope, 0.0f);
    EXPECT_FLOAT_EQ(side.weight, 0.33333334f);
    // KeyAt still hands out a key with a record, at time zero and with default flags.
    AnimCurveKey empty = curve->KeyAt(0);
    ASSERT_NE(empty.Key(), nullptr);
    EXPECT_EQ(empty.Time(), TimeValue());
    EXPECT_EQ(empty.Key()->Flags(), KeyFlags::kDefault);
    curve->SetPreExtrapolationType(2); // nothing to push into
    EXPECT_EQ(curve->PreExtrapolationType(), 2);
}

TEST_F(AnimCurveTest, KeysAreMadeThroughTheInstalledHooks)
{
    // The counters are static so that the capture-less lambdas below can reach them.
    static int made = 0;
    static int dropped = 0;
    AnimCurveHooks::SetCreate(
        []
        {
            ++made;
            return AnimKeyRecord::MakeDefault();
        });
    AnimCurveHooks::SetDestroy(
        [](AnimKeyRecord* key)
        {
            ++dropped;
            AnimKeyRecord::DestroyRecord(key);
        });
    {
        // Inside the block the curve is made and KeyAt hands out one key; the counts show that
        // exactly one record went through the installed hooks.
        FbxAnimCurve* curve = CurveWithKeys({{0, 1.0f}});
        AnimCurveKey key = curve->KeyAt(0);
        EXPECT_EQ(key.Key()->Value(), 1.0f);
        AnimCurveKey moved = std::move(key);
        // The moved-from key holds no record, so only the moved key releases it when the block
        // ends, and the record is dropped once.
        EXPECT_EQ(key.Key(), nullptr);
    }
    EXPECT_EQ(made, 1);
    EXPECT_EQ(dropped, 1);
    // The default hooks are restored so that later tests make and drop keys as usual.
    AnimCurveHooks::SetCreate(&AnimKeyRecord::MakeDefault);
    AnimCurveHooks::SetDestroy(&AnimKeyRecord::DestroyRecord);
    AnimCurveHooks::SetCreate(nullptr); // ignored
    AnimCurveKey fresh = AnimCurveKey::MakeDefault();
    ASSERT_NE(fresh.Key(), nullptr);
    // CloneKey and DestroyKey go through the hooks installed now.
    AnimKeyRecord* clone = AnimCurveHooks::CloneKey(fresh.Key());
    ASSERT_NE(clone, nullptr);
    AnimCurveHooks::DestroyKey(clone);
}

TEST(AnimationServices, TheKeyPoolStartsWithTheFirstManagerAndEndsWithTheLast)
{
    // Releasing first clears any pool left by earlier tests, so the start with the first manager
    // can be seen.
    AnimKeyCurve::ReleaseGlobals();
    EXPECT_FALSE(KeyStorageGlobals::Started());
    FbxObjectManager* first = FbxObjectManager::MakeManager();
    EXPECT_TRUE(KeyStorageGlobals::Started());
    FbxObjectManager* second = FbxObjectManager::MakeManager();
    // Disposing the first of two managers keeps the pool; disposing the last one stops it.
    first->DisposeManager();
    EXPECT_TRUE(KeyStorageGlobals::Started());
    second->DisposeManager();
    EXPECT_FALSE(KeyStorageGlobals::Started());
}
