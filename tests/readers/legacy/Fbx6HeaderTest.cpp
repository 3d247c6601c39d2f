// What a 6.x file tells before the read: the header summary of an extra section (found from the
// last section back), the take list and the current take, the object statistics, and the
// password, without which nothing of a protected file's content is read.
#include "Fbx6ReadFixture.h"

#include "foundation/KitMemory.h"
#include "foundation/KitStatus.h"
#include "foundation/ObjectTypeStatistics.h"
#include "foundation/TakeRecord.h"
#include "geometry/FbxThumbnail.h"
#include "objects/FbxDocumentInfo.h"
#include "scene/FbxNode.h"

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace kit;
using namespace kit_test;

namespace
{

using Section = std::function<void(BinaryFbxWriter&)>;

// A binary 6100 file: section 0 holds what content writes, then one extra section per entry.
std::string SectionedFile(const Section& content, const std::vector<Section>& extras,
                          const std::string& password = "")
{
    BinaryFbxWriter::Options options;
    options.version = 6100;
    BinaryFbxWriter writer(options);
    writer.HeaderExtension(6100);
    writer.Identity(kFileId, kCreationTime);
    if (!password.empty())
        writer.Password(password);
    content(writer);
    for (const Section& extra : extras)
    {
        writer.NewSection();
        writer.Identity(kFileId, "2021-08-01 20:03:09:000");
        extra(writer);
    }
    return writer.Finish();
}

void Nothing(BinaryFbxWriter&) {}

// A "Takes" record: the current take's name, then one "Take" per name (with its comments as
// "<name> notes"); a name with a take file gets "FileName" too.
template <class Writer>
void WriteTakes(Writer& writer, const std::string& current, const std::vector<std::string>& names,
                const std::string& takeFile = "")
{
    writer.Begin("Takes");
    writer.Begin("Current").String(current).End();
    for (const std::string& name : names)
    {
        writer.Begin("Take").String(name);
        if (!takeFile.empty())
            writer.Begin("FileName").String(takeFile).End();
        writer.Begin("Comments").String(name + " notes").End();
        writer.Begin("LocalTime").Long(0).Long(46186158000).End();
        writer.End();
    }
    writer.End();
}

// A 64 x 64 RGB thumbnail block whose first image values are 300 and 7, in the encoding given.
void WriteThumbnail(BinaryFbxWriter& writer, int32_t encoding)
{
    writer.Begin("Thumbnail");
    writer.Begin("Format").Int(0).End();
    writer.Begin("Size").Int(64).End();
    writer.Begin("ImageEncoding").Int(encoding).End();
    writer.Begin("ImageData").Int(300).Int(7).End();
    writer.End();
}

// A summary of the version with the scene information titled so (with a thumbnail of the
// encoding, when one is given), content counts and takes.
Section Summary(int32_t version, const std::string& title,
                std::vector<std::pair<const char*, int32_t>> counts = {},
                int32_t thumbnailEncoding = -1)
{
    return [=](BinaryFbxWriter& writer)
    {
        writer.Begin("Summary");
        writer.Begin("Version").Int(version).End();
        writer.Begin("Template").Int(1).End();
        writer.Begin("ContentCount");
        for (const auto& [kind, count] : counts)
            writer.Begin(kind).Int(count).End();
        writer.End();
        writer.Begin("SceneInfo").String("GlobalInfo", "SceneInfo").String("UserData");
        writer.Begin("Type").String("UserData").End();
        if (thumbnailEncoding >= 0)
            WriteThumbnail(writer, thumbnailEncoding);
        writer.Begin("MetaData").Begin("Title").String(title).End().End();
        writer.End();
        WriteTakes(writer, "Second", {"First", "Second"});
        writer.End();
    };
}

std::string TitleOf(const FbxDocumentInfo* info)
{
    return info ? info->title.ConstChars() : "(none)";
}

std::vector<std::string> TakeNames(Fbx6Reader& reader)
{
    std::vector<std::string> names;
    for (const TakeRecord* take : *reader.TakeInfos())
        names.push_back(take->name.ConstChars());
    return names;
}

} // namespace

class Fbx6HeaderTest : public Fbx6ReadTest
{
protected:
    std::string Option(const char* name)
    {
        return settings
            ->ReadText((std::string("Import|AdvOptGrp|FileFormat|Fbx|") + name).c_str(), "(unset)")
            .ConstChars();
    }
    void SetPassword(const char* password)
    {
        settings->WriteText("Import|AdvOptGrp|FileFormat|Fbx|Password", password);
    }
};

TEST_F(Fbx6HeaderTest, TheSummaryIsSearchedFromTheLastSectionBack)
{
    const struct
    {
        std::vector<Section> extras;
        std::string title;
    } kCases[] = {
        {{Summary(101, "first"), Nothing}, "first"},
        {{Summary(101, "first"), Summary(101, "second")}, "second"},
    };
    for (const auto& expected : kCases)
    {
        SCOPED_TRACE(expected.title);
        ASSERT_TRUE(Open(SectionedFile(Nothing, expected.extras)));
        EXPECT_EQ(TitleOf(reader->HeaderSceneInfo()), expected.title);
        EXPECT_EQ(TakeNames(*reader), (std::vector<std::string>{"First", "Second"}));
        EXPECT_EQ(Option("Current_Take_Name"), "Second");
        EXPECT_EQ(status.Code(), KitStatus::Success);
    }
    // The options load from the summary as well.
    EXPECT_TRUE(reader->LoadReadOptions(true));
    EXPECT_TRUE(settings->ReadBool("Import|AdvOptGrp|FileFormat|Fbx|Template", false));
}

TEST_F(Fbx6HeaderTest, OnlySummariesFromVersion101CarrySceneInformation)
{
    ASSERT_TRUE(Open(SectionedFile(Nothing, {Summary(100, "old")})));
    EXPECT_EQ(reader->HeaderSceneInfo(), nullptr);
    ASSERT_TRUE(Open(SectionedFile(Nothing, {Summary(101, "new")})));
    FbxDocumentInfo* first = reader->HeaderSceneInfo();
    EXPECT_EQ(TitleOf(first), "new");
    // Read again, the summary replaces what the last reading made.
    EXPECT_TRUE(reader->LoadReadOptions(true));
    EXPECT_NE(reader->HeaderSceneInfo(), nullptr);
    EXPECT_EQ(TitleOf(reader->HeaderSceneInfo()), "new");
}

TEST_F(Fbx6HeaderTest, TheSceneInformationKeepsOnlyARawThumbnail)
{
    ASSERT_TRUE(Open(SectionedFile(Nothing, {Summary(101, "pictured", {}, 0)})));
    ASSERT_NE(reader->HeaderSceneInfo(), nullptr);
    auto* thumbnail = static_cast<FbxThumbnail*>(reader->HeaderSceneInfo()->ThumbnailObject());
    ASSERT_NE(thumbnail, nullptr);
    ASSERT_EQ(thumbnail->ImageByteCount(), 12288u);
    // Each value gives its low byte; the bytes the values do not reach stay zero.
    EXPECT_EQ(thumbnail->ImageBytes()[0], 44);
    EXPECT_EQ(thumbnail->ImageBytes()[1], 7);
    EXPECT_EQ(thumbnail->ImageBytes()[2], 0);
    // Another encoding is not read: no thumbnail.
    ASSERT_TRUE(Open(SectionedFile(Nothing, {Summary(101, "encoded", {}, 1)})));
    ASSERT_NE(reader->HeaderSceneInfo(), nullptr);
    EXPECT_EQ(reader->HeaderSceneInfo()->ThumbnailObject(), nullptr);
}

TEST_F(Fbx6HeaderTest, SummaryCountsJoinTheDefinitionStatistics)
{
    auto definitions = [](BinaryFbxWriter& writer)
    {
        writer.Begin("Definitions");
        writer.Begin("ObjectType").String("Video").Begin("Count").Int(3).End().End();
        writer.Begin("ObjectType").String("Model").Begin("Count").Int(0).End().End();
        writer.End();
    };
    ASSERT_TRUE(Open(SectionedFile(
        definitions, {Summary(101, "t", {{"Media", 3}, {"Actor", 2}, {"Model", 4}}), Nothing})));
    ObjectTypeStatistics* statistics = ObjectTypeStatistics::Create();
    ASSERT_TRUE(reader->TypeStatistics(statistics));
    std::vector<std::pair<std::string, int32_t>> pairs;
    KitString name;
    int32_t count = 0;
    for (int i = 0; statistics->PairAt(i, name, count); ++i)
        pairs.emplace_back(name.ConstChars(), count);
    KitDelete(statistics);
    // "Video" stands for "Media"; a "Model" pair without objects does not count.
    EXPECT_EQ(pairs, (std::vector<std::pair<std::string, int32_t>>{
                         {"Video", 3}, {"Model", 0}, {"Model", 4}, {"Actor", 2}}));
}

TEST_F(Fbx6HeaderTest, AVersionProbeReadsAheadOnlyTheSummaryThatWritesTheSettings)
{
    auto definitions = [](BinaryFbxWriter& writer)
    { writer.Begin("Definitions").Begin("ObjectType").String("Model").End().End(); };
    // Without extra sections there is no summary, and nothing is read ahead.
    FreshReader(SectionedFile(definitions, {})).MarkVersionProbe();
    ASSERT_TRUE(reader->OpenPath(path.c_str()));
    ObjectTypeStatistics* statistics = ObjectTypeStatistics::Create();
    EXPECT_FALSE(reader->TypeStatistics(statistics));
    KitDelete(statistics);
    // A summary's counts and current take reach the importer's settings, probe or not.
    FreshReader(SectionedFile(definitions, {Summary(101, "t", {{"Model", 4}})})).MarkVersionProbe();
    ASSERT_TRUE(reader->OpenPath(path.c_str()));
    EXPECT_EQ(settings->ReadInt("Import|AdvOptGrp|FileFormat|Fbx|Model_Count", 0), 4);
    EXPECT_EQ(Option("Current_Take_Name"), "Second");
}

TEST_P(Fbx6HeaderTest, TheCurrentTakeNamesAListedTake)
{
    const struct
    {
        std::string current;
        std::vector<std::string> takes;
        std::string expected;
    } kCases[] = {
        {"B", {"A", "B"}, "B"},
        {"Unknown", {"A", "B"}, "A"},
        {"A", {}, ""},
    };
    for (const auto& take : kCases)
    {
        SCOPED_TRACE(take.current);
        ASSERT_TRUE(Open(File([&](auto& w) { WriteTakes(w, take.current, take.takes); })));
        ASSERT_TRUE(reader->LoadReadOptions(true));
        EXPECT_EQ(Option("Current_Take_Name"), take.expected);
        ASSERT_EQ(TakeNames(*reader), take.takes);
        if (!take.takes.empty())
        {
            EXPECT_STREQ((*reader->TakeInfos())[0]->comments.ConstChars(), "A notes");
        }
    }
}

TEST_F(Fbx6HeaderTest, TakeFilesAreOpenedOnlyWhenTheyAreRegularFiles)
{
    // The take file's own comments win; a name that is a folder is passed over, and a file of
    // version 2000 or later then keeps the take record's own.
    BinaryFbxWriter::Options options;
    options.version = 6100;
    BinaryFbxWriter takeFile(options);
    takeFile.HeaderExtension(6100).Identity(kFileId, kCreationTime);
    takeFile.Begin("Comments").String("from the take file").End();
    folder.Write("walk.tak", takeFile.Finish());
    std::filesystem::create_directory(folder / "folder.tak");
    const struct
    {
        const char* takeFile;
        const char* comments;
    } kCases[] = {{"walk.tak", "from the take file"}, {"folder.tak", "Walk notes"}};
    for (const auto& expected : kCases)
    {
        SCOPED_TRACE(expected.takeFile);
        ASSERT_TRUE(Open(SectionedFile(
            [&](BinaryFbxWriter& w) { WriteTakes(w, "Walk", {"Walk"}, expected.takeFile); }, {})));
        ASSERT_TRUE(reader->LoadReadOptions(true));
        ASSERT_EQ(reader->TakeInfos()->Count(), 1);
        EXPECT_STREQ((*reader->TakeInfos())[0]->comments.ConstChars(), expected.comments);
        EXPECT_EQ(status.Code(), KitStatus::Success);
    }
}

TEST_F(Fbx6HeaderTest, OnlyTheRightPasswordReadsAProtectedFile)
{
    auto content = [](BinaryFbxWriter& writer)
    {
        WriteDefinitions(writer, {"ObjectMetaData"});
        writer.Begin("Objects");
        BeginObject(writer, "ObjectMetaData", "Meta").Begin("Version").Int(100).End().End();
        writer.End();
    };
    const struct
    {
        const char* filePassword;
        const char* given;
        bool read;
    } kCases[] = {
        {"s3cret!", "s3cret!", true},
        {"s3cret!", "wrong", false},
        {"s3cret!", "", false},
        {"", "anything", true},
    };
    for (const auto& expected : kCases)
    {
        SCOPED_TRACE(std::string(expected.filePassword) + " / " + expected.given);
        status.Reset();
        SetPassword(expected.given);
        FbxNode::MakeInContainer(scene, "Left from before");
        ASSERT_TRUE(Open(SectionedFile(content, {}, expected.filePassword)));
        EXPECT_EQ(reader->LoadReadOptions(true), expected.read);
        EXPECT_EQ(reader->ReadInto(scene), expected.read);
        EXPECT_EQ(ObjectNamed("ObjectMetaData::Meta") != nullptr, expected.read);
        EXPECT_EQ(scene->FindNodeNamed("Left from before"), nullptr) << "the scene is emptied";
        if (!expected.read)
        {
            EXPECT_EQ(status.Code(), KitStatus::InvalidPassword);
            EXPECT_STREQ(status.MessageText(), "Wrong password");
        }
    }
}

TEST_F(Fbx6HeaderTest, NothingOfALockedFileIsReadBeforeItsPasswordIsGiven)
{
    // The summary lies outside the locked section: it is not read either.
    auto definitions = [](BinaryFbxWriter& writer) { WriteDefinitions(writer, {"Model"}); };
    std::string locked = SectionedFile(definitions, {Summary(101, "secret title")}, "s3cret!");
    SetPassword("wrong");
    ASSERT_TRUE(Open(locked, 3));
    EXPECT_EQ(reader->HeaderSceneInfo(), nullptr);
    EXPECT_EQ(reader->TakeInfos()->Count(), 0);
    ObjectTypeStatistics* statistics = ObjectTypeStatistics::Create();
    EXPECT_FALSE(reader->TypeStatistics(statistics));
    KitDelete(statistics);
    EXPECT_FALSE(reader->LoadReadOptions(true));
    EXPECT_TRUE(settings->ReadBool("Import|AdvOptGrp|FileFormat|Fbx|Password_Enable", false));
    EXPECT_EQ(reader->TakeInfos()->Count(), 0);
    EXPECT_EQ(status.Code(), KitStatus::InvalidPassword);

    // With the password everything is there.
    SetPassword("s3cret!");
    ASSERT_TRUE(Open(locked, 3));
    EXPECT_EQ(TitleOf(reader->HeaderSceneInfo()), "secret title");
    EXPECT_EQ(reader->TakeInfos()->Count(), 2);
}

TEST_F(Fbx6HeaderTest, AFileReadInPlaceOfTheReadersOwnIsCheckedToo)
{
    ASSERT_TRUE(Open(SectionedFile(Nothing, {})));
    std::string lockedPath = folder.Write(
        "locked.fbx", SectionedFile([](BinaryFbxWriter& w) { WriteTakes(w, "A", {"A"}); },
                                    {Summary(101, "t")}, "s3cret!"));
    KitStatus overrideStatus;
    FieldFile locked(&overrideStatus, false);
    ASSERT_TRUE(locked.OpenPath(lockedPath.c_str(), nullptr, false, false, nullptr));
    SetPassword("wrong");
    EXPECT_FALSE(reader->ParseReadOptions(&locked, true));
    EXPECT_EQ(reader->TakeInfos()->Count(), 0);
    EXPECT_FALSE(reader->ReadBody(scene, &locked));
    EXPECT_EQ(status.Code(), KitStatus::InvalidPassword);
    // The reader's own file is still the one it opened, and reads.
    EXPECT_TRUE(reader->ReadInto(scene)) << status.MessageText();
}

TEST_F(Fbx6HeaderTest, ACorruptLevelMetWhileTheOptionsAreReadFailsTheRead)
{
    const std::string bytes = FileWithOverrunningTake(6100, BinaryFbxWriter::kFileVersion);
    ExpectOnlyRelaxedReadOfCorruptOptions([&] { return Open(bytes); });
}

FBX6_ENCODINGS(Fbx6HeaderTest);
