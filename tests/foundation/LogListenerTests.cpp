/*
 * Tests the log listeners and their list. LogListenerList hands each message to its listeners in
 * the order they were added, duplicates included, and SendAndDispose disposes the message once
 * after every listener has seen it. RecordingListener journals each listener's tag and the
 * message's raw text, and CountedMessage counts its Dispose calls. LogCallbackListener forwards to
 * a callback with user data once one is set. LogFileListener appends time-stamped CRLF lines and
 * ignores messages of other kinds, while LogConsoleListener writes the same stamped line with a
 * plain newline to standard error. FormatLogTimeStamp and ExpandLineBreaks are checked directly.
 */
#include "KitLogKindsInUse.h"
#include "ScratchFolder.h"
#include "foundation/FbxLogMsg.h"
#include "foundation/KitMemory.h"
#include "foundation/Localizer.h"
#include "foundation/LogKindRegistry.h"
#include "foundation/LogListener.h"
#include "foundation/LogListenerList.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace kit;

namespace
{

// Records the listener's tag and the message's raw text for every message it receives.
class RecordingListener : public MessageListener
{
public:
    // The journal is held by reference, so it must outlive the listener.
    RecordingListener(std::vector<std::string>& journal, std::string tag)
        : journal_(journal), tag_(std::move(tag))
    {
    }
    // A null message still gets a journal entry: the tag followed by empty text, such as "a:".
    void OnMessage(FbxMessage* message) override
    {
        KitString text;
        if (message)
            message->GetField(FbxLogMsg::kRawMessageField, text);
        journal_.push_back(tag_ + ":" + text.ConstChars());
    }

private:
    std::vector<std::string>& journal_;
    std::string tag_;
};

// Counts its own disposal, so that a test can see who ends a message.
class CountedMessage : public FbxLogMsg
{
public:
    explicit CountedMessage(int& disposals) : FbxLogMsg("FbxLogMsg:Info"), disposals_(disposals)
    {
        SetField(kRawMessageField, "counted");
    }
    void Dispose() override
    {
        ++disposals_;
        FbxLogMsg::Dispose();
    }

private:
    int& disposals_;
};

// Reads in binary mode so CRLF line ends reach the regex unchanged.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

} // namespace

TEST(LogListenerList, SendsInListOrderAndDisposesAfterwards)
{
    std::vector<std::string> journal;
    RecordingListener a(journal, "a"), b(journal, "b"), c(journal, "c");
    LogListenerList list;
    list.Add(&a);
    list.Add(&b);
    list.Add(&c);
    // Adding a listener twice keeps both entries, so a sees every message twice.
    list.Add(&a);
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(list.At(1), &b);
    // Index 4 equals the count and yields null.
    EXPECT_EQ(list.At(4), nullptr);

    list.SendAndDispose(CreateLogMsgInfo("one", nullptr));
    // Send delivers even a null message to every listener and disposes nothing.
    list.Send(nullptr);
    int disposals = 0;
    list.SendAndDispose(KitNew<CountedMessage>(disposals));
    // Four deliveries, but the message is disposed exactly once.
    EXPECT_EQ(disposals, 1);
    const std::vector<std::string> expected = {"a:one",     "b:one",     "c:one",     "a:one",
                                               "a:",        "b:",        "c:",        "a:",
                                               "a:counted", "b:counted", "c:counted", "a:counted"};
    EXPECT_EQ(journal, expected);
}

TEST(LogListenerList, RemoveTakesTheFirstOccurrenceOnly)
{
    std::vector<std::string> journal;
    RecordingListener a(journal, "a"), b(journal, "b"), stranger(journal, "s");
    LogListenerList list;
    list.Add(&a);
    list.Add(&b);
    list.Add(&a);
    // Removing a listener that is not in the list changes nothing.
    list.Remove(&stranger);
    ASSERT_EQ(list.Count(), 3);
    // Only the first a goes, leaving b and then the second a.
    list.Remove(&a);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.At(0), &b);
    EXPECT_EQ(list.At(1), &a);
}

TEST(LogCallbackListener, CallsTheCallbackOnceSet)
{
    struct Seen
    {
        std::vector<std::string> texts;
    } seen;
    LogCallbackListener listener;
    FbxLogMsg message("FbxLogMsg:Info");
    message.SetField(FbxLogMsg::kRawMessageField, "hello");
    // No callback is set yet, so this message is not recorded; only the later one appears in seen.
    listener.OnMessage(&message);
    listener.SetCallback(
        [](FbxMessage* received, void* user)
        {
            KitString text;
            received->GetField(FbxLogMsg::kRawMessageField, text);
            static_cast<Seen*>(user)->texts.push_back(text.ConstChars());
        },
        &seen);
    listener.OnMessage(&message);
    EXPECT_EQ(seen.texts, std::vector<std::string>{"hello"});
    ASSERT_NE(listener.LocalizerOf(), nullptr);
    // The listener comes with a localizer whose prefix is "FBXLOG".
    EXPECT_STREQ(listener.LocalizerOf()->PrefixText(), "FBXLOG");
}

TEST(LogFileListener, WritesStampedLinesWithCrLfAndAppends)
{
    const KitLogKindsInUse logKinds;
    ScratchFolder scratch;
    std::string path = scratch.Write("log.txt", "earlier\r\n");
    LogFileListener listener;
    // With false, the existing "earlier" line is kept and new lines follow it; with true, as used
    // later, the file starts empty.
    listener.SetFile(path.c_str(), false);
    ASSERT_TRUE(listener.HasFile());

    FbxLogMsg other("FbxMessageOther");
    other.SetField(FbxLogMsg::kRawMessageField, "ignored");
    listener.OnMessage(&other);
    FbxLogMsg warning("FbxLogMsg:Warning");
    // Both the escaped "\n" and a real newline become CRLF, and "{x}" is replaced by the value of
    // field x.
    warning.SetField(FbxLogMsg::kRawMessageField, "two\\nlines\nand {x}");
    warning.SetField("x", "X");
    listener.OnMessage(&warning);
    FbxLogMsg empty("FbxLogMsg:Info");
    // A log message with no text still writes a stamped INFO line.
    listener.OnMessage(&empty);
    listener.CloseLogFile();
    // After CloseLogFile nothing more is written.
    listener.OnMessage(&warning);

    std::regex expected(
        "earlier\r\n"
        "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d: WARNING: two\r\nlines\r\nand X\r\n"
        "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d: INFO: \r\n");
    std::string content = ReadFile(path);
    EXPECT_TRUE(std::regex_match(content, expected)) << content;

    listener.SetFile(path.c_str(), true);
    listener.OnMessage(&empty);
    listener.CloseLogFile();
    EXPECT_TRUE(std::regex_match(ReadFile(path), std::regex("[-0-9 :]{19}: INFO: \r\n")));
}

TEST(LogFileListener, RefusesASymbolicLinkAsTheLogFile)
{
    ScratchFolder scratch;
    std::string target = scratch.Write("target.txt", "precious");
    std::string link = scratch / "log.txt";
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    LogFileListener listener;
    // A symbolic link is refused, so the file it points to keeps its content.
    listener.SetFile(link.c_str(), true);
    EXPECT_FALSE(listener.HasFile());
    FbxLogMsg message("FbxLogMsg:Info");
    message.SetField(FbxLogMsg::kRawMessageField, "text");
    listener.OnMessage(&message);
    EXPECT_EQ(ReadFile(target), "precious");

    // A missing parent folder is not created; no file is set.
    listener.SetFile((scratch / "missing/log.txt").c_str(), false);
    EXPECT_FALSE(listener.HasFile());
}

TEST(LogConsoleListener, WritesLogMessagesToStandardError)
{
    const KitLogKindsInUse logKinds;
    LogConsoleListener listener;
    FbxLogMsg error("FbxLogMsg:Error");
    error.SetField(FbxLogMsg::kRawMessageField, "broken {what}");
    error.SetField("what", "file");
    // Unlike the file listener, the console listener writes nothing for an empty message, and it
    // ignores the non-log kind.
    FbxLogMsg empty("FbxLogMsg:Error");
    FbxMessage other("Other");
    other.SetField(FbxLogMsg::kRawMessageField, "not a log");
    testing::internal::CaptureStderr();
    listener.OnMessage(&error);
    listener.OnMessage(&empty);
    listener.OnMessage(&other);
    std::string written = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(std::regex_match(written, std::regex("[-0-9 :]{19}: ERROR: broken file\n")))
        << written;
}

TEST(LogListener, TimeStampAndLineBreakHelpers)
{
    // Twenty bytes fit the 19-character stamp plus its NUL.
    char stamp[20];
    FormatLogTimeStamp(stamp, sizeof stamp);
    EXPECT_TRUE(std::regex_match(stamp, std::regex("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d")));
    char shortStamp[5];
    FormatLogTimeStamp(shortStamp, sizeof shortStamp);
    // A five-byte buffer keeps only the first four characters: the year.
    EXPECT_EQ(std::string(shortStamp), std::string(stamp, 4));

    struct Case
    {
        const char* in;
        const char* out;
    };
    // A lone or trailing backslash stays. In the three characters backslash, backslash, "n", the
    // first backslash is copied and the second pair becomes CRLF.
    const Case cases[] = {{"", ""},     {"a\nb", "a\r\nb"}, {"a\\nb", "a\r\nb"},
                          {"\\", "\\"}, {"end\\", "end\\"}, {"\\\\n", "\\\r\n"}};
    for (const Case& c : cases)
        EXPECT_STREQ(ExpandLineBreaks(c.in), c.out) << c.in;
}
