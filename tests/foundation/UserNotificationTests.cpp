/*
 * Tests UserNotification, a log of numbered entries that collect details and are written as text,
 * as listener messages and to an optional log file. ListenerOwner lends the listener list,
 * MessageJournal records every message sent through it, and RecordingLog captures the calls that
 * reach Output. Init must come before any use: it loads the fixed entries and, when a file name is
 * given, asks the owner for its list once and adds a file listener that Close removes. The fixture
 * points the temp folder at a scratch folder for the log files and restores it afterwards.
 */
#include "KitLogKindsInUse.h"
#include "ScratchFolder.h"
#include "foundation/FbxLogMsg.h"
#include "foundation/KitPath.h"
#include "foundation/LogKindRegistry.h"
#include "foundation/LogListener.h"
#include "foundation/LogListenerList.h"
#include "foundation/UserNotification.h"
#include "foundation/UserNotificationView.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace kit;

namespace
{

// The line that entry 6 writes once raised with no detail: level text, title, " - " and
// description.
const char* const kEmbedLine =
    "[WARNING] Embed Media: - The following texture(s) will not be embedded in your scene, as "
    "the plug-in cannot locate them:";

// Stands in for the object manager: hands out its listener list, made on the first request.
class ListenerOwner : public LogListenerSource
{
public:
    // Counts the requests so tests can tell whether the log asked for the list.
    LogListenerList* LogListeners() override
    {
        ++requests;
        return &list;
    }
    LogListenerList list;
    int requests = 0;
};

// Keeps "KIND: text" of every log message sent to the owner's list.
class MessageJournal : public MessageListener
{
public:
    // Treats every message as an FbxLogMsg; its kind and rendered text give lines such as
    // "WARNING: [WARNING] t - d".
    void OnMessage(FbxMessage* message) override
    {
        auto* log = static_cast<FbxLogMsg*>(message);
        char text[1024] = "";
        log->RenderText(text, sizeof text, nullptr);
        lines.push_back(std::string(log->KindText()) + ": " + text);
    }
    std::vector<std::string> lines;
};

// Records what reaches Output.
class RecordingLog : public UserNotification
{
public:
    using UserNotification::UserNotification;
    std::vector<std::string> outputs;

protected:
    // Returns true to report success; a null entry is recorded as "null".
    bool Output(bool, const UserNotificationEntry* entry, int detailIndex) override
    {
        outputs.push_back((entry ? std::string(entry->Title()) : "null") + "#" +
                          std::to_string(detailIndex));
        return true;
    }
};

class UserNotificationTest : public testing::Test
{
protected:
    void SetUp() override
    {
        KitPath::OverrideTempFolder(scratch.Path().c_str());
        // Every log built on owner in these tests reports to journal.
        owner.list.Add(&journal);
    }
    // The scratch folder goes with the test; later tests get the usual folder again.
    void TearDown() override { KitPath::OverrideTempFolder(nullptr); }

    std::string Text(const UserNotification& log) const { return log.LogText()->ConstChars(); }

    const KitLogKindsInUse logKinds;
    ScratchFolder scratch;
    ListenerOwner owner;
    MessageJournal journal;
};

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

} // namespace

TEST_F(UserNotificationTest, ClosedLogGivesNeutralValues)
{
    // Before Init every query gives a neutral value: counts of -1, null entries and failed emits.
    UserNotification log(&owner, "", "description");
    UserNotificationEntry placeholder(1, "", "");
    UserNotificationEntry* entry = &placeholder;
    EXPECT_EQ(log.EntryCount(), -1);
    EXPECT_EQ(log.ReferenceCount(), -1);
    EXPECT_EQ(log.EntryById(0), nullptr);
    EXPECT_EQ(log.EntryAt(0), nullptr);
    // ReferenceAt clears the out-parameter even though it fails.
    EXPECT_EQ(log.ReferenceAt(0, entry), 0);
    EXPECT_EQ(entry, nullptr);
    EXPECT_EQ(log.AppendDetail(2, "x"), -1);
    EXPECT_FALSE(log.Emit(0, -1, false));
    EXPECT_FALSE(log.EmitById(2, 0, false));
    EXPECT_FALSE(log.EmitAdHoc("t", "d", 1, false));
    EXPECT_EQ(log.LogText(), nullptr);

    log.Init();
    // Init loads the eight fixed entries, and Close brings the count back to -1.
    EXPECT_EQ(log.EntryCount(), 8);
    log.Close();
    EXPECT_EQ(log.EntryCount(), -1);
    EXPECT_TRUE(log.StoredCloseResult());
}

TEST_F(UserNotificationTest, FixedEntriesComeInRegistrationOrderAndKeepTheirTexts)
{
    UserNotification log(&owner, "", "description");
    log.Init();
    // Ids 6 and 7 swap places in the position order.
    const int order[] = {0, 1, 2, 3, 4, 5, 7, 6};
    ASSERT_EQ(log.EntryCount(), 8);
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(log.EntryAt(i), log.EntryById(order[i])) << i;
        EXPECT_TRUE(log.EntryAt(i)->IsSilent());
    }
    EXPECT_STREQ(log.EntryById(0)->Title(), "BindPose - Invalid BindPose");
    EXPECT_EQ(log.EntryById(1)->Level(), 1);
    EXPECT_EQ(log.EntryById(7)->Level(), 2);
    EXPECT_STREQ(log.EntryById(7)->Title(), "Reading or writing file.");

    // Registering an existing id keeps the first title and level and returns the id; a new id is
    // appended at the next position.
    EXPECT_EQ(log.RegisterEntry(3, "new title", "new text", 4), 3);
    EXPECT_STREQ(log.EntryById(3)->Title(), "BindPose - Incomplete BindPose [link nodes]");
    EXPECT_EQ(log.EntryById(3)->Level(), 2);
    EXPECT_EQ(log.RegisterEntry(9, "Format", "Its own", 4), 9);
    EXPECT_EQ(log.EntryCount(), 9);
    EXPECT_EQ(log.EntryAt(8), log.EntryById(9));
    // With an empty file name the owner's list is never requested.
    EXPECT_EQ(owner.requests, 0);

    // Nothing raised, nothing written.
    EXPECT_TRUE(log.Emit(0, -1, false));
    EXPECT_TRUE(log.Emit(1, -1, false));
    log.EmitEntry(log.EntryById(6), -1);
    EXPECT_EQ(Text(log), "");
    EXPECT_TRUE(journal.lines.empty());
}

TEST_F(UserNotificationTest, RaisesKeepDistinctDetailsAndEveryReference)
{
    UserNotification log(&owner, "", "");
    log.Init();
    // Unknown ids, here 42 and -1, are refused with -1.
    EXPECT_EQ(log.AppendDetail(42, "x"), -1);
    EXPECT_EQ(log.AppendDetail(-1, "x"), -1);
    EXPECT_EQ(log.ReferenceCount(), 0);

    // Each call returns a new reference index, but the repeated detail is stored only once.
    EXPECT_EQ(log.AppendDetail(2, "Node1"), 0);
    EXPECT_EQ(log.AppendDetail(2, "Node1"), 1);
    UserNotificationEntry* entry = log.EntryById(2);
    EXPECT_FALSE(entry->IsSilent());
    ASSERT_EQ(entry->DetailCount(), 1);
    UserNotificationEntry* seen = nullptr;
    // ReferenceAt returns the detail index kept by the reference: 0 for the first, -1 for the
    // duplicate, and -2 with a null entry past the end.
    EXPECT_EQ(log.ReferenceAt(0, seen), 0);
    EXPECT_EQ(seen, entry);
    EXPECT_EQ(log.ReferenceAt(1, seen), -1);
    EXPECT_EQ(log.ReferenceAt(2, seen), -2);
    EXPECT_EQ(seen, nullptr);

    const std::string line = std::string("[WARNING] ") + entry->Title().ConstChars() + " - " +
                             entry->Description().ConstChars() + " Node1";
    EXPECT_TRUE(log.Emit(1, -1, false));
    // Both references write the line: the first with its detail, the second with all details.
    EXPECT_EQ(Text(log), line + line);
}

TEST_F(UserNotificationTest, EntryLinesCarryLevelTitleDescriptionAndDetails)
{
    UserNotification log(&owner, "", "");
    log.Init();
    // RaiseEntry unsilences an entry without adding a detail.
    log.RaiseEntry(6);
    UserNotificationEntry* embed = log.EntryById(6);
    EXPECT_FALSE(embed->IsSilent());
    EXPECT_EQ(embed->DetailCount(), 0);
    log.EmitEntry(embed, -1);
    EXPECT_EQ(Text(log), kEmbedLine);

    // The empty detail writes nothing, and an index of 1 writes only that detail.
    log.AppendDetail(6, "a.png");
    log.AppendDetail(6, "b.png");
    log.AppendDetail(6, "");
    log.EmitEntry(embed, -1);
    log.EmitEntry(embed, 1);
    EXPECT_EQ(Text(log),
              std::string(kEmbedLine) + kEmbedLine + " a.png b.png" + kEmbedLine + " b.png");
}

TEST_F(UserNotificationTest, LevelsChooseTheLevelTextAndTheMessageKind)
{
    UserNotification log(&owner, "notes.log", "opened");
    log.Init();
    struct Case
    {
        int level;
        const char* line;
    };
    // Levels 0, 1 and 3 give the ERROR kind and text, 2 gives WARNING and 4 gives INFO; level 6
    // sends an ERROR message with WARNING text.
    const Case cases[] = {
        {3, "ERROR: [ERROR  ] t - d"}, {0, "ERROR: [ERROR  ] t - d"},
        {4, "INFO: [INFO   ] t - d"},  {2, "WARNING: [WARNING] t - d"},
        {6, "ERROR: [WARNING] t - d"}, {1, "ERROR: [ERROR  ] t - d"},
    };
    for (const Case& c : cases)
    {
        journal.lines.clear();
        EXPECT_TRUE(log.EmitAdHoc("t", "d", c.level, false));
        EXPECT_EQ(journal.lines, std::vector<std::string>{c.line}) << c.level;
    }
    journal.lines.clear();
    // A quiet emit sends no message.
    EXPECT_TRUE(log.EmitAdHoc("t", "d", 2, true));
    EXPECT_TRUE(journal.lines.empty());
}

TEST_F(UserNotificationTest, LogFileGetsTheDescriptionAndEveryLine)
{
    ListenerOwner quietOwner;
    UserNotification log(&quietOwner, "sub/notes.log", "Scene check");
    log.Init();
    // Init asks for the list once and adds its file listener; Close removes the listener and
    // releases it.
    EXPECT_EQ(quietOwner.requests, 1);
    ASSERT_EQ(quietOwner.list.Count(), 1);
    EXPECT_EQ(quietOwner.list.At(0), log.FileListener());
    log.AppendDetail(6, "a.png");
    log.EmitById(6, 0, false);
    log.Close();
    EXPECT_EQ(quietOwner.list.Count(), 0);
    EXPECT_EQ(log.FileListener(), nullptr);

    std::string content = ReadFile(scratch / "sub/notes.log");
    std::istringstream lines(content);
    std::string first, second;
    std::getline(lines, first);
    std::getline(lines, second);
    // Each file line has a 19-character prefix before the kind and ends in a carriage return; the
    // description is written first, as INFO.
    EXPECT_EQ(first.substr(19), ": INFO: Scene check\r");
    EXPECT_EQ(second.substr(19), std::string(": WARNING: ") + kEmbedLine + " a.png\r");
}

TEST_F(UserNotificationTest, LogFileNameMustStayInsideTheFolder)
{
    ScratchFolder outside;
    // A name that climbs out of the temp folder gets a listener without a file, and nothing is
    // written outside.
    std::string escape =
        "../" + std::filesystem::path(outside.Path()).filename().string() + "/escaped.log";
    UserNotification log(&owner, escape.c_str(), "description");
    log.Init();
    ASSERT_NE(log.FileListener(), nullptr);
    EXPECT_FALSE(log.FileListener()->HasFile());
    EXPECT_FALSE(std::filesystem::exists(outside / "escaped.log"));
    log.Close();
}

TEST_F(UserNotificationTest, CloseReleasesTheFileListenerEvenWhenTheListIsEmpty)
{
    ListenerOwner quietOwner;
    UserNotification log(&quietOwner, "notes.log", "description");
    log.Init();
    // Close still releases the listener after it was taken off the list by hand.
    quietOwner.list.Remove(log.FileListener());
    log.Close();
    EXPECT_EQ(log.FileListener(), nullptr);
}

TEST_F(UserNotificationTest, SelectionsReachOutputAndAreWrittenUnlessQuiet)
{
    RecordingLog log(&owner, "", "");
    log.Init();
    log.AppendDetail(2, "n1");
    log.AppendDetail(2, "n2");
    log.RaiseEntry(6);

    // Selection 0 with index -1 hands all eight entries to Output; quiet emits write no text.
    EXPECT_TRUE(log.Emit(0, -1, true));
    EXPECT_EQ(log.outputs.size(), 8u);
    EXPECT_EQ(Text(log), "");
    log.outputs.clear();

    // Selection 1 picks a reference: index 1 reaches Output with its detail index.
    EXPECT_TRUE(log.Emit(1, 1, true));
    EXPECT_EQ(log.outputs,
              std::vector<std::string>{"BindPose - Incomplete BindPose [nodes parents]#1"});
    // Index 3 is past the references, and selection 2 and index -2 are refused; refused calls
    // write nothing.
    EXPECT_FALSE(log.Emit(1, 3, false));
    EXPECT_FALSE(log.Emit(2, -1, false));
    EXPECT_FALSE(log.Emit(0, -2, false));
    EXPECT_EQ(Text(log), "");
    log.outputs.clear();

    // An entry index past the end still returns true and reaches Output as a null entry with
    // detail -1.
    EXPECT_TRUE(log.Emit(0, 99, false));
    EXPECT_EQ(log.outputs, std::vector<std::string>{"null#-1"});
    log.outputs.clear();

    EXPECT_TRUE(log.EmitById(2, 1, true));
    EXPECT_EQ(log.outputs.size(), 2u);
    EXPECT_FALSE(log.EmitById(2, 2, false));
    EXPECT_EQ(Text(log), "");
    EXPECT_TRUE(log.EmitById(6, 0, false));
    EXPECT_EQ(Text(log), kEmbedLine);

    log.EmitEntries(1, 0);
    EXPECT_NE(Text(log).find(" - The following parent"), std::string::npos);
}

TEST_F(UserNotificationTest, ViewsCopyRaisedEntriesAndWalkWithACursor)
{
    UserNotification log(&owner, "", "");
    log.Init();
    log.AppendDetail(1, "root"); // level 1
    log.AppendDetail(2, "n1");   // level 2
    log.AppendDetail(2, "n2");
    log.RaiseEntry(3); // level 2, no detail

    // A view copies the matching raised entries with their details and has no current item, so
    // Next and Previous return null until First is called.
    UserNotificationView warnings(log, 2, UserNotificationView::kEntries, false);
    ASSERT_EQ(warnings.Count(), 2);
    EXPECT_EQ(warnings.Next(), nullptr);
    EXPECT_EQ(warnings.Previous(), nullptr);
    const UserNotificationEntry* first = warnings.First();
    EXPECT_EQ(first->DetailCount(), 2);
    const UserNotificationEntry* second = warnings.Next();
    EXPECT_STREQ(second->Title(), log.EntryById(3)->Title());
    // Past the end Next stays null, and Previous then steps back from the last item.
    EXPECT_EQ(warnings.Next(), nullptr);
    EXPECT_EQ(warnings.Next(), nullptr);
    EXPECT_EQ(warnings.Previous(), second);
    EXPECT_EQ(warnings.Previous(), first);
    EXPECT_EQ(warnings.Previous(), nullptr);

    // With the last argument true, the copies carry no details.
    UserNotificationView bare(log, 3, UserNotificationView::kEntries, true);
    ASSERT_EQ(bare.Count(), 3);
    EXPECT_EQ(bare.First()->DetailCount(), 0);

    // A reference view has one item per reference, each holding only its own detail; raising entry
    // 3 counts as a reference without a detail.
    UserNotificationView references(log, 2, UserNotificationView::kReferences, false);
    ASSERT_EQ(references.Count(), 3);
    EXPECT_STREQ(*references.First()->DetailAt(0), "n1");
    EXPECT_STREQ(*references.Next()->DetailAt(0), "n2");
    EXPECT_EQ(references.Next()->DetailCount(), 0);

    // EmitView moves the cursor to the end and writes every line with no separator between them.
    EXPECT_TRUE(log.EmitView(references, false));
    EXPECT_EQ(references.Next(), nullptr);
    std::string text = Text(log);
    EXPECT_NE(text.find("[nodes parents]"), std::string::npos);
    EXPECT_NE(text.find(" n1[WARNING]"), std::string::npos);

    // An empty view has no first item, and emitting it returns false.
    UserNotificationView infos(log, 4, UserNotificationView::kEntries, false);
    EXPECT_EQ(infos.Count(), 0);
    EXPECT_EQ(infos.First(), nullptr);
    EXPECT_FALSE(log.EmitView(infos, false));
}
