/*
 * Tests pin down KitStatus, a code with a message. SetFixed picks one of eight fixed texts,
 * SetFormatted builds the message printf-style and cuts it at 4096 characters, and codes outside 1
 * to 8 reset the status to success with empty text. IsFailure is false for success and for
 * InvalidParameter, which counts as a warning. Numbers are checked to format with a dot even under
 * a comma locale, which the CommaLocale helpers set up and undo.
 */
#include "foundation/KitStatus.h"

#include "foundation/CommaLocale.h"

#include <gtest/gtest.h>

#include <string>

using namespace kit;

TEST(KitStatus, FixedTexts)
{
    // Index 0 is empty, so texts[code] lines up with codes 1 to 8.
    const char* texts[] = {"",
                           "Unknown error",
                           "Insufficient memory",
                           "Invalid parameter",
                           "Index out of range",
                           "Invalid password",
                           "Unsupported file version",
                           "Invalid file",
                           "Malformed scene"};
    KitStatus status;
    for (int code = 1; code <= 8; ++code)
    {
        status.SetFixed(code);
        EXPECT_EQ(status.Code(), code);
        EXPECT_STREQ(status.MessageText(), texts[code]);
    }
    for (int code : {0, 9, -1})
    {
        // Code 5 is set first so that the reset to 0 by each out-of-range code is visible.
        status.SetFixed(5);
        status.SetFixed(code);
        EXPECT_EQ(status.Code(), 0);
        EXPECT_STREQ(status.MessageText(), "");
    }
}

TEST(KitStatus, ConstructionWithACodeHasNoText)
{
    // A code given at construction comes with no text, and a default status is success.
    KitStatus status(KitStatus::IndexOutOfRange);
    EXPECT_EQ(status.Code(), 4);
    EXPECT_STREQ(status.MessageText(), "");
    KitStatus empty;
    EXPECT_TRUE(empty.IsSuccess());
}

// A reader that drops or repairs a bad field reports code 3 and reads on: a warning, which
// fails no later step.
TEST(KitStatus, OnlyTheInvalidParameterCodeIsNoFailure)
{
    for (int code = 0; code <= 8; ++code)
    {
        KitStatus status(code);
        EXPECT_EQ(status.IsFailure(),
                  code != KitStatus::Success && code != KitStatus::InvalidParameter)
            << code;
    }
}

TEST(KitStatus, Formatted)
{
    KitStatus status;
    status.SetFormatted(KitStatus::InvalidFile, "File is corrupted %s", "scene.fbx");
    EXPECT_EQ(status.Code(), 7);
    EXPECT_STREQ(status.MessageText(), "File is corrupted scene.fbx");

    // A file's text passed as an argument is never expanded.
    status.SetFormatted(KitStatus::InvalidFile, "File is corrupted %s", "%s%n%d");
    EXPECT_STREQ(status.MessageText(), "File is corrupted %s%n%d");

    // A plain number works as the code, the same as a named constant.
    status.SetFormatted(6, "FBX File version %d is not supported in this product", 5000);
    EXPECT_STREQ(status.MessageText(), "FBX File version 5000 is not supported in this product");

    // A copy keeps both code and text; Reset clears both.
    KitStatus copy(status);
    EXPECT_EQ(copy.Code(), 6);
    EXPECT_STREQ(copy.MessageText(), status.MessageText());
    copy.Reset();
    EXPECT_EQ(copy.Code(), 0);
    EXPECT_STREQ(copy.MessageText(), "");
}

TEST(KitStatus, EmptyFormatFallsBackToTheFixedText)
{
    const char* empty = "";
    const char* none = nullptr;
    KitStatus status;
    // An empty format falls back to code 2's fixed text. Code 12 is out of range, so with a null
    // format the status becomes 0 with empty text.
    status.SetFormatted(KitStatus::InsufficientMemory, empty, 0);
    EXPECT_EQ(status.Code(), 2);
    EXPECT_STREQ(status.MessageText(), "Insufficient memory");
    status.SetFormatted(12, none, 0);
    EXPECT_EQ(status.Code(), 0);
    EXPECT_STREQ(status.MessageText(), "");
}

TEST(KitStatus, MessagesAreCutAt4096Characters)
{
    std::string longText(5000, 'x');
    KitStatus status;
    status.SetFormatted(1, "%s", longText.c_str());
    EXPECT_EQ(status.Message().Length(), 4096u);
    // "%4096s" pads "a" on the left to 4096 characters, so 'a' lands at index 4095 and the "!" is
    // cut off.
    status.SetFormatted(1, "%4096s!", "a");
    EXPECT_EQ(status.Message().Length(), 4096u);
    EXPECT_EQ(status.Message().CharAt(4095), 'a');
}

TEST(KitStatus, NumbersUseTheCLocale)
{
    // Declared first so the numeric locale is put back however the test ends, skipped or not.
    const kit_test::NumericLocaleRestorer restorer;
    if (!kit_test::SelectCommaLocale())
        GTEST_SKIP() << "localedef is not available";
    KitStatus status;
    // Under the comma locale the C library would print "0,50"; the status must still read "0.50".
    status.SetFormatted(1, "scale %.2f", 0.5);
    EXPECT_STREQ(status.MessageText(), "scale 0.50");
}
