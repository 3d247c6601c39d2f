/*
 * Checks that an ObjectAnimation, whether built in code or read from XML text, saves to exactly
 * the expected engine text. The fixture hands out fresh ValueAnimation tracks and turns a saved
 * animation into a string through a VectorBuffer. The tests cover how AddAttributeAnimation
 * replaces or ignores tracks, which keyframes SetKeyFrame accepts, how interpolation and wrap
 * modes are named, and how Load handles unknown names, duplicate keys and track names that saving
 * would make equal. The converterAnimation text is both an expected save result and a Load input,
 * so reading and saving it again must reproduce it byte for byte.
 */
#include "engine/ObjectAnimation.h"
#include "engine/Context.h"
#include "engine/VectorBuffer.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Urho3D;

namespace
{

class ObjectAnimationTest : public ::testing::Test
{
protected:
    // Returns a new, empty track on each call; until its first key is set it has no value type.
    SharedPtr<ValueAnimation> Track()
    {
        return SharedPtr<ValueAnimation>(new ValueAnimation(context_));
    }

    // Uses EXPECT_TRUE rather than ASSERT_TRUE because gtest's fatal assertions cannot be used in
    // a function that returns a value; after a failed save, whatever bytes were written are still
    // compared by the caller.
    std::string SavedText(const ObjectAnimation& animation)
    {
        VectorBuffer out;
        EXPECT_TRUE(animation.Save(out));
        return std::string(out.GetBuffer().begin(), out.GetBuffer().end());
    }

    // Shared by every track and animation a test makes; gtest builds a new fixture object for each
    // test, so each test gets its own context.
    SharedPtr<Context> context_{new Context()};
};

// Keyframe time 1/6 appears as 0.166667, a negative zero keeps its sign as "-0", and a track with
// no keys closes as an empty element.
const char* const converterAnimation =
    "<?xml version=\"1.0\"?>\n"
    "<objectanimation>\n"
    "\t<attributeanimation name=\"Position\" interpolationmethod=\"Linear\" wrapmode=\"Clamp\" "
    "speed=\"1\">\n"
    "\t\t<keyframe time=\"0\" type=\"Vector3\" value=\"0 0 0\" />\n"
    "\t\t<keyframe time=\"0.166667\" type=\"Vector3\" value=\"1.5 0 0.1\" />\n"
    "\t</attributeanimation>\n"
    "\t<attributeanimation name=\"Rotation\" interpolationmethod=\"Linear\" wrapmode=\"Clamp\" "
    "speed=\"1\">\n"
    "\t\t<keyframe time=\"0\" type=\"Quaternion\" value=\"1 0 0 0\" />\n"
    "\t\t<keyframe time=\"0.166667\" type=\"Quaternion\" value=\"0.707107 0 0.707107 -0\" />\n"
    "\t</attributeanimation>\n"
    "\t<attributeanimation name=\"Scale\" interpolationmethod=\"Linear\" wrapmode=\"Clamp\" "
    "speed=\"1\">\n"
    "\t\t<keyframe time=\"0\" type=\"Vector3\" value=\"1 1 1\" />\n"
    "\t</attributeanimation>\n"
    "\t<attributeanimation name=\"#0/#2/Position\" interpolationmethod=\"Linear\" "
    "wrapmode=\"Clamp\" speed=\"1\" />\n"
    "</objectanimation>\n";

TEST_F(ObjectAnimationTest, Vector3AndQuaternionTracksSaveAsEngineText)
{
    // 1/6 is not exact as a float; the expected text holds its rounded form, 0.166667.
    const float sixth = 1.0f / 6.0f;
    SharedPtr<ValueAnimation> position = Track();
    // Keys given out of order come out sorted.
    ASSERT_TRUE(position->SetKeyFrame(sixth, Vector3(1.5f, 0.0f, 0.1f)));
    ASSERT_TRUE(position->SetKeyFrame(0.0f, Vector3(0.0f, 0.0f, 0.0f)));
    SharedPtr<ValueAnimation> rotation = Track();
    ASSERT_TRUE(rotation->SetKeyFrame(0.0f, Quaternion::IDENTITY));
    // -0.0f is passed on purpose so the last component saves as "-0"; 0.70710677 is written back
    // as 0.707107.
    ASSERT_TRUE(rotation->SetKeyFrame(sixth, Quaternion(0.70710677f, 0.0f, 0.70710677f, -0.0f)));
    SharedPtr<ValueAnimation> scale = Track();
    ASSERT_TRUE(scale->SetKeyFrame(0.0f, Vector3(1.0f, 1.0f, 1.0f)));

    SharedPtr<ObjectAnimation> animation(new ObjectAnimation(context_));
    // A placeholder Position track with loop and speed 2; the later Position call replaces its
    // animation, mode and speed, yet Position still saves first.
    animation->AddAttributeAnimation("Position", Track(), WM_LOOP, 2.0f);
    animation->AddAttributeAnimation("Rotation", rotation, WM_CLAMP, 1.0f);
    animation->AddAttributeAnimation("Scale", scale, WM_CLAMP, 1.0f);
    // This track never gets a key, so it saves as a self-closing element.
    animation->AddAttributeAnimation("#0/#2/Position", Track(), WM_CLAMP, 1.0f);
    // Replacing keeps the first position; a null animation is ignored.
    animation->AddAttributeAnimation("Position", position, WM_CLAMP, 1.0f);
    // Because the animation is null, Scale keeps its key, Clamp and speed 1 rather than taking
    // Once and 3.
    animation->AddAttributeAnimation("Scale", nullptr, WM_ONCE, 3.0f);

    EXPECT_EQ(SavedText(*animation), converterAnimation);
}

// Every refused key must leave the track as it was; the listing after the loop checks this through
// the five stored times and their values.
TEST_F(ObjectAnimationTest, KeyRulesRefuseWithoutChange)
{
    SharedPtr<ValueAnimation> track = Track();
    ASSERT_TRUE(track->SetKeyFrame(1.0f, Vector3(1.0f, 0.0f, 0.0f)));
    EXPECT_EQ(track->GetValueType(), VAR_VECTOR3) << "the first key fixes the type";

    // accepted is the result SetKeyFrame must return; rows are applied in array order, so each row
    // sees the keys that earlier rows added.
    const struct
    {
        float time;
        Variant value;
        bool accepted;
    } keys[] = {
        {2.0f, Quaternion::IDENTITY, false},      // another type
        {2.0f, 1.0f, false},                      // another type
        {1.0f, Vector3(9.0f, 9.0f, 9.0f), false}, // an existing time
        {std::numeric_limits<float>::quiet_NaN(), Vector3(), false},
        {3.0f, Variant(), false},                 // no value
        {0.5f, Vector3(0.5f, 0.0f, 0.0f), true},  // before the first
        {3.0f, Vector3(3.0f, 0.0f, 0.0f), true},  // after the last
        {2.0f, Vector3(2.0f, 0.0f, 0.0f), true},  // between
        {2.0f, Vector3(7.0f, 0.0f, 0.0f), false}, // an existing time again
        {-0.0f, Vector3(), true},
        {0.0f, Vector3(), false}, // -0 and 0 are the same time
    };
    for (const auto& key : keys)
        EXPECT_EQ(track->SetKeyFrame(key.time, key.value), key.accepted) << key.time;

    // The expected sorted order: the key set at -0 comes first, and the original key at 1 sits in
    // the middle.
    const float times[] = {-0.0f, 0.5f, 1.0f, 2.0f, 3.0f};
    ASSERT_EQ(track->GetKeyFrames().size(), std::size(times));
    for (std::size_t i = 0; i < std::size(times); ++i)
    {
        EXPECT_EQ(track->GetKeyFrames()[i].time_, times[i]);
        // Keys after the first were set with x equal to their time, so a refused duplicate would
        // show here: time 1 must still hold x 1, not 9, and time 2 must hold x 2, not 7.
        if (i > 0)
        {
            EXPECT_EQ(track->GetKeyFrames()[i].value_.GetVector3().x_, times[i]) << "values kept";
        }
    }
}

TEST_F(ObjectAnimationTest, SplineAndWrapModesSaveTheirNames)
{
    SharedPtr<ValueAnimation> track = Track();
    track->SetInterpolationMethod(IM_SPLINE);
    // Only a spline track's element carries splinetension, as the expected text shows for Fov but
    // not for Tag.
    track->SetSplineTension(0.25f);
    // A float key saves with type Float; the expected text shows it was accepted even though the
    // return value goes unchecked.
    track->SetKeyFrame(0.0f, 1.5f);
    SharedPtr<ValueAnimation> none = Track();
    none->SetInterpolationMethod(IM_NONE);
    SharedPtr<ObjectAnimation> animation(new ObjectAnimation(context_));
    animation->AddAttributeAnimation("Fov", track, WM_ONCE, 0.5f);
    // Called without a mode or speed, the track saves with wrapmode Loop and speed 1.
    animation->AddAttributeAnimation("Tag", none);
    EXPECT_EQ(SavedText(*animation),
              "<?xml version=\"1.0\"?>\n"
              "<objectanimation>\n"
              "\t<attributeanimation name=\"Fov\" interpolationmethod=\"Spline\" "
              "splinetension=\"0.25\" wrapmode=\"Once\" speed=\"0.5\">\n"
              "\t\t<keyframe time=\"0\" type=\"Float\" value=\"1.5\" />\n"
              "\t</attributeanimation>\n"
              "\t<attributeanimation name=\"Tag\" interpolationmethod=\"None\" wrapmode=\"Loop\" "
              "speed=\"1\" />\n"
              "</objectanimation>\n");
}

TEST_F(ObjectAnimationTest, LoadReadsSavedTextAndAppliesKeyRules)
{
    VectorBuffer source;
    const std::string text = converterAnimation;
    source.Write(text.data(), text.size());
    // Writing leaves the read position at the end of the buffer; Seek(0) lets Load start reading
    // from the beginning.
    source.Seek(0);
    SharedPtr<ObjectAnimation> animation(new ObjectAnimation(context_));
    ASSERT_TRUE(animation->Load(source));
    EXPECT_EQ(SavedText(*animation), converterAnimation);

    // Unknown names read as linear and loop, a missing speed as 0; keys are sorted, and the
    // first of two keys at one time and the first key's type win.
    const std::string odd = "<objectanimation>"
                            "<attributeanimation name=\"Position\" interpolationmethod=\"cubic\" "
                            "wrapmode=\"pingpong\">"
                            "<keyframe time=\"2\" type=\"Vector3\" value=\"2 0 0\" />"
                            "<keyframe time=\"1\" type=\"Vector3\" value=\"1 0 0\" />"
                            "<keyframe time=\"1\" type=\"Vector3\" value=\"9 0 0\" />"
                            "<keyframe time=\"0\" type=\"Float\" value=\"5\" />"
                            "</attributeanimation></objectanimation>";
    VectorBuffer oddSource;
    oddSource.Write(odd.data(), odd.size());
    oddSource.Seek(0);
    // Loads a second document into the same object; the Position track read below carries this
    // document's values, not the first one's.
    ASSERT_TRUE(animation->Load(oddSource));
    const AttributeAnimationTrack* track = animation->GetTrack("Position");
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->wrapMode_, WM_LOOP);
    // With no speed attribute the speed reads as 0, not the 1 that AddAttributeAnimation uses by
    // default.
    EXPECT_EQ(track->speed_, 0.0f);
    EXPECT_EQ(track->animation_->GetInterpolationMethod(), IM_LINEAR);
    const auto& keys = track->animation_->GetKeyFrames();
    // Two of the four keys survive. The second key at time 1 is refused as a duplicate, and the
    // Float key is refused because the first key read (time 2) fixed the type as Vector3.
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].value_.GetVector3(), Vector3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(keys[1].value_.GetVector3(), Vector3(2.0f, 0.0f, 0.0f));

    VectorBuffer empty;
    // An empty buffer holds no document, so Load fails.
    EXPECT_FALSE(animation->Load(empty));
}

// Track names that differ only in what XML cannot carry (a control character, bytes that are
// no UTF-8) are saved as one name: they are one track as soon as they are read, the later one
// in the earlier one's place, so that saving and reading back changes nothing.
TEST_F(ObjectAnimationTest, NamesThatASaveWouldMergeAreOneTrackWhenRead)
{
    // The first and third names differ only in what XML cannot carry; &#1; is a character
    // reference that the parser turns into a control character.
    const std::string text = "<objectanimation>"
                             "<attributeanimation name=\"a&#1;b\" wrapmode=\"Once\" speed=\"1\" />"
                             "<attributeanimation name=\"Tag\" wrapmode=\"Loop\" speed=\"1\" />"
                             "<attributeanimation name=\"a\xFF"
                             "b\" wrapmode=\"Clamp\" speed=\"2\" />"
                             "</objectanimation>";
    VectorBuffer source;
    source.Write(text.data(), text.size());
    source.Seek(0);
    SharedPtr<ObjectAnimation> animation(new ObjectAnimation(context_));
    ASSERT_TRUE(animation->Load(source));
    const auto& tracks = animation->GetTracks();
    // Three elements become two tracks: the merged track keeps the first element's place ahead of
    // Tag but takes the third element's Clamp mode and speed 2.
    ASSERT_EQ(tracks.size(), 2u);
    // The stored name is already the spelling a save writes, with the character XML cannot carry
    // replaced.
    EXPECT_EQ(tracks[0].name_, "a\xEF\xBF\xBD"
                               "b");
    EXPECT_EQ(tracks[0].wrapMode_, WM_CLAMP);
    EXPECT_EQ(tracks[0].speed_, 2.0f);
    EXPECT_EQ(tracks[1].name_, "Tag");

    const std::string saved = SavedText(*animation);
    VectorBuffer again;
    again.Write(saved.data(), saved.size());
    again.Seek(0);
    SharedPtr<ObjectAnimation> reread(new ObjectAnimation(context_));
    ASSERT_TRUE(reread->Load(again));
    // Saving the reread animation produces the same text, so the merge stays stable through a save
    // and a reload.
    EXPECT_EQ(SavedText(*reread), saved);
}

} // namespace
