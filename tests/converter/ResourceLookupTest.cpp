// Which files the resources named in a conversion may come from. A name written in the input
// file resolves to the run's own animations or the shipped data only: any other file is never
// opened, and the scene is the same whether such a file exists or not. A name in the user's
// settings file may also lie in the working directory. A resource file over the size bound is
// never read, whoever named it.
#include "FolderStock.h"
#include "ProgramRunFixture.h"

#include "engine/ResourceCache.h"
#include "support/AsciiFbxWriter.h"
#include "support/SampleScene.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

using converter_test::ProgramEnd;
using converter_test::ReadWhole;
using converter_test::RunProgram;
using converter_test::StockOf;
namespace fs = std::filesystem;

namespace
{

const char kAnimation[] =
    "<objectanimation><attributeanimation name=\"Position\" /></objectanimation>";

// A null node "Door" whose "UDP3DSMAX" property holds the text.
std::string DoorFbx(const std::string& userText)
{
    using namespace kit_test::sample_scene;
    const int64_t door = 1000;
    kit_test::AsciiFbxWriter file("7.4.0");
    file.HeaderExtension(7400);
    file.Begin("Definitions");
    file.Begin("Version").Int(100).End();
    file.Begin("ObjectType").String("Model").Begin("Count").Int(1).End().End();
    file.End();
    file.Begin("Objects");
    BeginObject(file, "Model", door, "Door", "Model", "Null");
    file.Begin("Version").Int(232).End();
    file.Begin("Properties70");
    P(file, "UDP3DSMAX", "KString", "", "U").String(userText).End();
    file.End();
    file.End();
    file.End();
    file.Begin("Connections");
    Connect(file, "OO", door, 0);
    file.End();
    return file.Text();
}

// A component entry, for the node when one is named: a NodeAnimationController whose
// animations are the names.
std::string ControllerNaming(const std::vector<std::string>& names, const std::string& node = "")
{
    std::string value = "ObjectAnimation";
    for (const std::string& name : names)
        value += ";" + name;
    return "<component " + (node.empty() ? std::string() : "node=\"" + node + "\" ") +
           "type=\"NodeAnimationController\"><attribute name=\"Animations\" value=\"" + value +
           "\" /></component>";
}

// The value of the last "Animations" attribute the scene file holds.
std::string LastAnimationsValue(const std::string& scene)
{
    const std::string key = "<attribute name=\"Animations\" value=\"";
    const std::size_t at = scene.rfind(key);
    if (at == std::string::npos)
        return "no controller";
    const std::size_t start = at + key.size();
    return scene.substr(start, scene.find('"', start) - start);
}

// Tells which of the watched files were opened, and which read, since the last look (a link
// is watched through to its target).
class OpenWatch
{
public:
    OpenWatch() : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
    ~OpenWatch()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;

    bool Ready() const { return fd_ >= 0; }

    bool Watch(const std::string& path)
    {
        const int watch = inotify_add_watch(fd_, path.c_str(), IN_OPEN | IN_ACCESS);
        if (watch < 0)
            return false;
        paths_[watch] = path;
        return true;
    }

    // "opened <path>" and "read <path>" for each watched file that was.
    std::set<std::string> Touched()
    {
        std::set<std::string> touched;
        alignas(inotify_event) char buffer[4096];
        ssize_t length;
        while ((length = read(fd_, buffer, sizeof buffer)) > 0)
        {
            for (ssize_t at = 0; at < length;)
            {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->mask & IN_OPEN)
                    touched.insert("opened " + paths_[event->wd]);
                if (event->mask & IN_ACCESS)
                    touched.insert("read " + paths_[event->wd]);
                at += sizeof(inotify_event) + event->len;
            }
        }
        return touched;
    }

private:
    int fd_;
    std::map<int, std::string> paths_;
};

} // namespace

class ResourceLookupTest : public converter_test::ProgramRunFixture
{
protected:
    // The working folder as a user may have it: an earlier run's output (scene.xml with
    // scene_Data), an animation file, a link to one kept elsewhere, and in "special" a FIFO
    // and a file just over the size bound (sparse) that start like animations.
    void SetUp() override
    {
        ASSERT_TRUE(fs::create_directories(work / "scene_Data/Animations"));
        work.Write("scene.xml", "<scene />");
        work.Write("scene_Data/Animations/Door_open.xml", kAnimation);
        work.Write("scene_Data/Animations/Old.xml", kAnimation);
        work.Write("secret.xml", kAnimation);
        elsewhereFile = elsewhere.Write("anim.xml", kAnimation);
        fs::create_symlink(elsewhereFile, work / "link.xml");
        ASSERT_TRUE(fs::create_directory(work / "special"));
        ASSERT_EQ(mkfifo((work / "special/fifo.xml").c_str(), 0600), 0);
        const std::string huge = work.Write("special/huge.xml", kAnimation);
        fs::resize_file(huge, Urho3D::ResourceCache::MAX_RESOURCE_FILE_SIZE + 1);
        ASSERT_TRUE(watch.Ready());
    }

    // The names of files outside the run's own output and the shipped data, in every spelling
    // that could lead to them.
    std::vector<std::string> OutsideNames() const
    {
        return {"secret.xml",
                "link.xml",
                elsewhereFile,
                "../" + fs::path(elsewhere.Path()).filename().string() + "/anim.xml",
                "scene_Data/Animations/Old.xml",
                "special/huge.xml",
                "special/fifo.xml",
                "missing.xml"};
    }

    // Watches every file the working folder and the other folder hold (the link through its
    // target).
    void WatchFiles()
    {
        for (const char* name :
             {"scene_Data/Animations/Door_open.xml", "scene_Data/Animations/Old.xml", "secret.xml",
              "special/fifo.xml", "special/huge.xml"})
            ASSERT_TRUE(watch.Watch(work / name)) << name;
        ASSERT_TRUE(watch.Watch(elsewhereFile));
    }

    // Converts in.fbx (and the settings file, when given) into scene.xml of the working folder.
    ProgramEnd Convert(const std::string& userText, const std::string& settings = "")
    {
        work.Write("in.fbx", DoorFbx(userText));
        std::vector<std::string> arguments{"in.fbx", "scene.xml"};
        if (!settings.empty())
        {
            work.Write("settings.xml", settings);
            arguments.push_back("settings.xml");
        }
        return Run(arguments);
    }

    // What the working folder holds besides the run's output and inputs (what lies in
    // "special" is not looked into).
    std::map<std::string, std::string> Untouchable()
    {
        std::map<std::string, std::string> tree = StockOf(work.Path(), "special");
        for (auto entry = tree.begin(); entry != tree.end();)
        {
            const bool output = entry->first == "scene.xml" || entry->first == "in.fbx" ||
                                entry->first == "settings.xml" ||
                                entry->first.rfind("scene_Data", 0) == 0;
            entry = output ? tree.erase(entry) : std::next(entry);
        }
        return tree;
    }

    ScratchFolder elsewhere;
    std::string elsewhereFile;
    OpenWatch watch;
};

TEST_F(ResourceLookupTest, InputNamesFindOnlyTheRunsOwnAnimationsAndTheShippedData)
{
    // The run's own animation (though an earlier run left a file of that name) and a shipped
    // file are found; nothing else is, nor opened.
    std::vector<std::string> names{"scene_Data/Animations/Door_open.xml", "Techniques/Diff.xml"};
    const std::vector<std::string> outside = OutsideNames();
    names.insert(names.end(), outside.begin(), outside.end());
    const std::string text = "<animation name=\"open\" />" + ControllerNaming(names);
    const std::map<std::string, std::string> before = Untouchable();
    WatchFiles();

    const ProgramEnd run = Convert(text);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(watch.Touched(), std::set<std::string>{});
    const std::string scene = ReadWhole(work / "scene.xml");
    EXPECT_EQ(LastAnimationsValue(scene),
              "ObjectAnimation;scene_Data/Animations/Door_open.xml;Techniques/Diff.xml;;;;;;;;");
    EXPECT_EQ(Untouchable(), before);

    // The scene tells nothing of those files: without them it is the same.
    ScratchFolder bare;
    const ProgramEnd bareRun =
        RunProgram({work / "in.fbx", "scene.xml"}, bare.Path(), capture.Path());
    EXPECT_EQ(bareRun.exitCode, 0) << bareRun.err;
    EXPECT_EQ(ReadWhole(bare / "scene.xml"), scene);
}

TEST_F(ResourceLookupTest, AFailingRunHasOpenedNothingOutside)
{
    WatchFiles();
    const ProgramEnd run =
        Convert(ControllerNaming(OutsideNames()) + "<component type=\"Nope\" />");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "Can't create component 'Nope'for node 'Door'\n");
    EXPECT_EQ(watch.Touched(), std::set<std::string>{});
    // The earlier output stays.
    EXPECT_EQ(ReadWhole(work / "scene.xml"), "<scene />");
}

TEST_F(ResourceLookupTest, SettingsNamesAlsoFindTheWorkingDirectoryButNoHugeFile)
{
    const std::string settings =
        "<s>" +
        ControllerNaming({"secret.xml", "link.xml", "scene_Data/Animations/Old.xml",
                          "scene_Data/Animations/Door_open.xml", "special/huge.xml",
                          "special/fifo.xml", "../secret.xml", "missing.xml"},
                         "Door") +
        "</s>";
    const std::map<std::string, std::string> before = Untouchable();
    WatchFiles();
    const ProgramEnd run = Convert("<animation name=\"open\" />", settings);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(LastAnimationsValue(ReadWhole(work / "scene.xml")),
              "ObjectAnimation;secret.xml;link.xml;scene_Data/Animations/Old.xml;"
              "scene_Data/Animations/Door_open.xml;;;;");
    const std::set<std::string> touched = watch.Touched();
    for (const std::string& path :
         {work / "secret.xml", elsewhereFile, work / "scene_Data/Animations/Old.xml"})
        EXPECT_EQ(touched.count("read " + path), 1u) << path;
    // The run's own animation is this run's, not the file an earlier run left; the huge file
    // is refused unread.
    EXPECT_EQ(touched.count("opened " + (work / "scene_Data/Animations/Door_open.xml")), 0u);
    EXPECT_EQ(touched.count("read " + (work / "special/huge.xml")), 0u);
    EXPECT_EQ(Untouchable(), before);
}
