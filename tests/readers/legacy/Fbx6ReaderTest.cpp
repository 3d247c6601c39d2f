// The 6.x reader as the importer drives it: the factory makes it for major version 6, opening
// and closing, the facts it hands over before the read, the read options of a file without
// header summary, and the numeric locale around a read.
#include "Fbx6ReadFixture.h"

#include "foundation/CommaLocale.h"
#include "foundation/KitMemory.h"
#include "foundation/KitStatus.h"
#include "foundation/ObjectTypeStatistics.h"
#include "objects/EventEmitter.h"
#include "objects/ImportEvents.h"
#include "scene/FbxGlobalSettings.h"

#include <clocale>
#include <functional>
#include <string>
#include <vector>

using namespace kit;
using namespace kit_test;

namespace
{

// Calls the action for each event of its type.
template <class Event> class EventProbe : public EventListener
{
public:
    // Keeps the action that is called each time the probe receives an event of its type.
    explicit EventProbe(std::function<void()> action) : action_(std::move(action)) {}
    // Returns the type id of Event, so the probe declares exactly one event type as the one it
    // handles.
    int32_t HandledEventType() const override { return Event::StaticTypeId(); }
    // The event's contents are ignored; only the fact that it fired matters, which lets the locale
    // test sample the process locale at that moment.
    void HandleEvent(const KitEvent&) override { action_(); }

private:
    std::function<void()> action_;
};

// Writes a Definitions section naming GlobalSettings, then an Objects section with one
// GlobalSettings object whose Properties60 block holds a TimeMode enum set to timeMode. The three
// trailing End calls close Properties60, GlobalSettings and Objects, in that order.
template <class Writer> void WriteGlobalSettings(Writer& writer, int32_t timeMode)
{
    WriteDefinitions(writer, {"GlobalSettings"});
    writer.Begin("Objects");
    writer.Begin("GlobalSettings");
    writer.Begin("Version").Int(1000).End();
    writer.Begin("Properties60");
    // A null label makes this a Properties60 record: name, type and empty flags, then the enum
    // value.
    BeginProperty(writer, "TimeMode", "enum", nullptr, "").Int(timeMode).End();
    writer.End();
    writer.End();
    writer.End();
}

} // namespace

using Fbx6ReaderTest = Fbx6ReadTest;
// Runs each test of the suite once per encoding, so File picks up the encoding of the current run
// through GetParam.
FBX6_ENCODINGS(Fbx6ReaderTest);

TEST_P(Fbx6ReaderTest, ClosingTwiceReportsTheFileNotOpened)
{
    // A file whose section is empty is enough to open; Open uses the default flags of 2.
    ASSERT_TRUE(Open(File([](auto&) {})));
    EXPECT_TRUE(reader->HasOpenPath());
    EXPECT_TRUE(reader->ClosePath());
    EXPECT_FALSE(reader->HasOpenPath());
    // A second close fails, and the failure sets the status code and message that the next two
    // checks expect.
    EXPECT_FALSE(reader->ClosePath());
    EXPECT_EQ(status.Code(), KitStatus::UnknownError);
    EXPECT_STREQ(status.MessageText(), "File not opened");
    // Nothing to read from either.
    status.Reset();
    // Once the path is closed, loading options and reading both fail with the same "File not
    // opened" message.
    EXPECT_FALSE(reader->LoadReadOptions(true));
    EXPECT_STREQ(status.MessageText(), "File not opened");
    EXPECT_FALSE(reader->ReadInto(document));
    EXPECT_STREQ(status.MessageText(), "File not opened");
    // A null document gets the document-handle message even with no file open, so that check is
    // reported ahead of the open check.
    EXPECT_FALSE(reader->ReadInto(nullptr));
    EXPECT_STREQ(status.MessageText(), "Invalid document handle");
}

TEST_P(Fbx6ReaderTest, TheTimeModeIsKnownOnlyFromPreReadGlobalSettings)
{
    std::string withSettings = File([](auto& w) { WriteGlobalSettings(w, 11); });
    std::string without = File([](auto&) {});
    // Only flags 1 on the file with GlobalSettings make the time mode known; flags 2 on the same
    // file, and flags 3 on a file without settings, leave it unknown.
    const struct
    {
        const std::string* file;
        int flags;
        bool known;
    } kCases[] = {{&withSettings, 1, true}, {&withSettings, 2, false}, {&without, 3, false}};
    for (const auto& expected : kCases)
    {
        SCOPED_TRACE(expected.flags);
        // Each Open builds a fresh reader, so one case's pre-read state cannot leak into the next.
        ASSERT_TRUE(Open(*expected.file, expected.flags));
        // -7 is a sentinel: when the mode is unknown, the out-parameter must come back untouched.
        int32_t mode = -7;
        EXPECT_EQ(reader->FileTimeMode(mode), expected.known);
        EXPECT_EQ(mode, expected.known ? 11 : -7);
    }
}

TEST_P(Fbx6ReaderTest, StatisticsComeFromPreReadDefinitionsOnly)
{
    std::string bytes = File([](auto& w) { WriteDefinitions(w, {"Model", "Material"}); });
    ObjectTypeStatistics* statistics = ObjectTypeStatistics::Create();
    statistics->AddPair("stale", 1);
    // With flags 0 the call fails, yet it still clears the stale pair, leaving no pairs.
    ASSERT_TRUE(Open(bytes, 0));
    EXPECT_FALSE(reader->TypeStatistics(statistics));
    EXPECT_EQ(statistics->PairCount(), 0);
    // With flags 2 there is one pair per written definition, and index 1 holds Material with count
    // 1.
    ASSERT_TRUE(Open(bytes, 2));
    EXPECT_TRUE(reader->TypeStatistics(statistics));
    KitString name;
    int32_t count = 0;
    ASSERT_EQ(statistics->PairCount(), 2);
    ASSERT_TRUE(statistics->PairAt(1, name, count));
    EXPECT_EQ(name, "Material");
    EXPECT_EQ(count, 1);
    // The statistics came from Create, so they are freed here.
    KitDelete(statistics);
}

TEST_P(Fbx6ReaderTest, OptionsComeFromTheFirstSectionWithoutHeaderSummary)
{
    // Three Model records, one of them named with "~fbxexport~", plus one Device record, all in
    // the first section.
    std::string bytes = File(
        [](auto& w)
        {
            for (const char* name : {"Model::A", "Model::B", "Model::Lib:~fbxexport~"})
                w.Begin("Model").String(name).End();
            w.Begin("Device").String("Device::D").End();
        });
    ASSERT_TRUE(Open(bytes));
    // Template is preset to false, so reading it back as true shows that LoadReadOptions wrote it.
    settings->WriteBool("Import|AdvOptGrp|FileFormat|Fbx|Template", false);
    // The status is preset to an error, so finding Success afterwards shows that a successful load
    // resets it.
    status.SetFormatted(KitStatus::UnknownError, "left over");
    EXPECT_TRUE(reader->LoadReadOptions(true));
    EXPECT_EQ(status.Code(), KitStatus::Success);
    // All three Model records are counted, the "~fbxexport~" one included.
    EXPECT_EQ(settings->ReadInt("Import|AdvOptGrp|FileFormat|Fbx|Model_Count", 0), 3);
    EXPECT_EQ(settings->ReadInt("Import|AdvOptGrp|FileFormat|Fbx|Device_Count", 0), 1);
    EXPECT_TRUE(settings->ReadBool("Import|AdvOptGrp|FileFormat|Fbx|Template", false));
    // Read with a default of true, so false means the load actually wrote false.
    EXPECT_FALSE(settings->ReadBool("Import|AdvOptGrp|FileFormat|Fbx|Password_Enable", true));
    // Without the parse flag nothing can be learnt.
    EXPECT_FALSE(reader->LoadReadOptions(false));
}

TEST_P(Fbx6ReaderTest, TheFactoryMakesThe6xReaderAndTheImportSucceeds)
{
    std::string file =
        folder.Write("imported.fbx", File([](auto& w) { WriteGlobalSettings(w, 11); }));
    // The failure message is streamed into the assertion so that a failed prepare explains itself.
    ASSERT_TRUE(importer->PrepareFile(file.c_str(), -1, nullptr))
        << importer->Status().MessageText();
    int major = 0, minor = 0, revision = 0;
    // The header written as "6.1.0" is reported as major 6, minor 1.
    importer->FormatVersion(major, minor, revision);
    EXPECT_EQ(major, 6);
    EXPECT_EQ(minor, 1);
    EXPECT_TRUE(importer->RunImport(scene)) << importer->Status().MessageText();
    // Time mode 11 from the file's GlobalSettings reaches the scene through the full import.
    EXPECT_EQ(scene->GlobalSettingsOf()->TimeModeOf(), 11);
}

TEST_P(Fbx6ReaderTest, ReadsUseTheCLocaleAndPutTheCallersBack)
{
    // Written first: the writer formats numbers by the process locale.
    std::string bytes = File(
        [](auto& w)
        {
            WriteDefinitions(w, {"GlobalSettings"});
            w.Begin("Objects").Begin("GlobalSettings").Begin("Properties60");
            BeginProperty(w, "UnitScaleFactor", "double", nullptr, "").Double(2.5).End();
            w.End().End().End();
        });
    NumericLocaleRestorer restorer;
    if (!SelectCommaLocale())
        GTEST_SKIP() << "no localedef";
    // Copied into a std::string because the pointer setlocale returns may be overwritten by a
    // later setlocale call.
    const std::string caller = std::setlocale(LC_NUMERIC, nullptr);
    std::vector<std::string> duringReads;
    // The listener records the numeric locale each time a pre-import event fires during a read.
    ManagerHandlerEntry* entry = manager->AddHandlerEntry();
    entry->emitter.AddListener(KitNew<EventProbe<FbxEventPreImport>>(
        [&duringReads] { duringReads.push_back(std::setlocale(LC_NUMERIC, nullptr)); }));
    ASSERT_TRUE(Open(bytes));
    EXPECT_TRUE(reader->ReadInto(scene)) << status.MessageText();
    // 2.5 comes back exact even though the process locale uses a comma as the decimal separator.
    EXPECT_EQ(scene->GlobalSettingsOf()->unitScaleFactor.ValueAsDouble(), 2.5);
    EXPECT_EQ(caller, std::setlocale(LC_NUMERIC, nullptr));
    // A read that fails at once puts it back as well.
    reader->ClosePath();
    EXPECT_FALSE(reader->ReadInto(scene));
    EXPECT_EQ(caller, std::setlocale(LC_NUMERIC, nullptr));
    // Two entries: the pre-import event fired for both reads, the failing one included, and each
    // time under the "C" locale.
    EXPECT_EQ(duringReads, (std::vector<std::string>{"C", "C"}));
}

// Some older exporters write no version line: the header extension's version stands in, for
// the 6.x and the 7.x reader alike; a file with neither is not an FBX file.
TEST(Fbx6VersionLine, FilesWithoutTheVersionLineReadByTheirHeaderExtension)
{
    FbxObjectManager* manager = FbxObjectManager::MakeManager();
    ScratchFolder folder;
    // Drops everything up to and including the first newline. With no newline, find returns npos,
    // and npos + 1 wraps to 0, so the whole text is kept.
    auto withoutFirstLine = [](const std::string& text)
    { return text.substr(text.find('\n') + 1); };
    AsciiFbxWriter six("6.1.0");
    six.HeaderExtension(6100);
    AsciiFbxWriter seven("7.5.0");
    seven.HeaderExtension(7500);
    // This writer gets no header extension, only an Objects section, so once the first line is
    // dropped nothing identifies the version.
    AsciiFbxWriter neither("6.1.0");
    neither.Begin("Objects").End();
    const struct
    {
        const char* name;
        std::string text;
        // A major of -1 marks a case where PrepareFile must fail.
        int major;
    } kCases[] = {
        {"six.fbx", withoutFirstLine(six.Text()), 6},
        {"seven.fbx", withoutFirstLine(seven.Text()), 7},
        {"neither.fbx", withoutFirstLine(neither.Text()), -1},
    };
    for (const auto& expected : kCases)
    {
        SCOPED_TRACE(expected.name);
        std::string path = folder.Write(expected.name, expected.text);
        // A new importer and scene for each case, so one file's state cannot carry over into the
        // next.
        FbxImporter* importer = FbxImporter::MakeInstance(manager, "");
        FbxScene* scene = FbxScene::MakeInManager(manager, "scene");
        bool prepared = importer->PrepareFile(path.c_str(), -1, nullptr);
        EXPECT_EQ(prepared, expected.major > 0) << importer->Status().MessageText();
        if (prepared)
        {
            int major = 0, minor = 0, revision = 0;
            importer->FormatVersion(major, minor, revision);
            EXPECT_EQ(major, expected.major);
            EXPECT_TRUE(importer->RunImport(scene)) << importer->Status().MessageText();
        }
        else
            EXPECT_STREQ(importer->Status().MessageText(), "Unexpected file type");
        // Releases this case's importer before the next one is made; the manager is disposed of
        // once, after the loop.
        importer->DropObject(false);
    }
    manager->DisposeManager();
}
