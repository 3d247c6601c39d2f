/*
 * Checks that WritePropertyText, given a property and its text as bytes, behaves like WriteTyped
 * given the same text as a KitString. SetUp adds a root-level string property "Text" to the class
 * page with the value "base", and objects made afterwards read that value through their class.
 */
#include "PropertyPageFixture.h"

#include "foundation/KitString.h"
#include "objects/PropertyEntry.h"
#include "objects/PropertyRef.h"
#include "objects/PropertyTextWrite.h"

#include <string>

namespace kit::testing
{
namespace
{

class PropertyTextWriteTest : public PropertyPageFixture
{
protected:
    void SetUp() override
    {
        PropertyPageFixture::SetUp();
        text = classPage->AddChildOfCode(0, "Text", TypeCode::String);
        const KitString base("base");
        ASSERT_TRUE(classPage->WriteValue(text, &base, TypeCode::String, true));
    }

    std::string ReadText(const PropertyStore* page, int32_t id) const
    {
        KitString value;
        // This uses EXPECT rather than ASSERT because gtest's ASSERT macros work only in functions
        // that return void.
        EXPECT_TRUE(page->ReadValue(id, &value, TypeCode::String));
        return value.ConstChars();
    }

    int32_t text = -1;
};

// Each step writes one text, through the bytes on one object and through a KitString and
// WriteTyped on its twin: both give the same result, value and value source.
TEST_F(PropertyTextWriteTest, GivesWhatAWriteOfTheSameKitStringGives)
{
    struct Step
    {
        bool onText; // else the double property, which converts the text
        const char* value;
        bool flagOnly; // give the object an own entry without a value first
    };
    // The steps compare a repeated value, the empty text, a write after a flag-only own entry and
    // a return to "base"; the last two steps write "2.5" and then "1" to the double property.
    const Step steps[] = {
        {true, "base", false}, {true, "other", false}, {true, "other", false},
        {true, "", false},     {true, "base", false},  {true, "again", true},
        {true, "base", false}, {false, "2.5", false},  {false, "1", false},
    };
    PropertyStore* bytes = NewObject();
    PropertyStore* typed = NewObject();
    int index = 0;
    for (const Step& step : steps)
    {
        SCOPED_TRACE(index++);
        const int32_t id = step.onText ? text : visibility;
        if (step.flagOnly)
        {
            // Both objects get the same flag, so they still hold the same own entries before the
            // write is compared.
            ASSERT_TRUE(bytes->ChangeFlag(id, PropertyFlags::Hidden, true, true));
            ASSERT_TRUE(typed->ChangeFlag(id, PropertyFlags::Hidden, true, true));
        }
        const KitString copy(step.value);
        const bool wrote = WritePropertyText(PropertyRef(bytes, id), step.value);
        EXPECT_EQ(wrote, PropertyRef(typed, id).WriteTyped(&copy, TypeCode::String, true));
        EXPECT_EQ(ReadText(bytes, id), ReadText(typed, id));
        EXPECT_EQ(bytes->ValueSource(id, false), typed->ValueSource(id, false));
        EXPECT_EQ(bytes->OwnEntry(id) != nullptr, typed->OwnEntry(id) != nullptr);
    }
    EXPECT_EQ(ReadText(bytes, text), "base");
    EXPECT_EQ(ReadDouble(bytes, visibility), 1.0);
}

TEST_F(PropertyTextWriteTest, APageWithoutInstancedPagesTakesTheTextItself)
{
    // The text is written before any object exists, so the object made next reads "class text"
    // through its class. An id of -1 makes the write fail.
    EXPECT_TRUE(WritePropertyText(PropertyRef(classPage, text), "class text"));
    EXPECT_EQ(ReadText(classPage, text), "class text");
    PropertyStore* object = NewObject();
    EXPECT_EQ(ReadText(object, text), "class text");
    EXPECT_FALSE(WritePropertyText(PropertyRef(object, -1), "none"));
}

} // namespace
} // namespace kit::testing
