// Runs to one output that overlap, are stopped or are killed: each run that ends removes its
// staging folder, one killed outright leaves it to the next run to that output (which finishes
// a commit it cut short), and runs put their outputs in place in turns, the last to do so
// winning, whoever else locks the output folder. Runs are held at a point of their commit by
// the test builds' hook (KESTROVA_TEST_STOP), never by timing.
#include "FolderStock.h"
#include "OutputScenes.h"
#include "ProgramProcess.h"
#include "ProgramRun.h"

#include "converter/OutputStaging.h"
#include "converter/RunDirectories.h"
#include "engine/Context.h"
#include "foundation/ScratchFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/file.h>
#include <thread>
#include <unistd.h>
#include <vector>

using converter_test::ProgramEnd;
using converter_test::ProgramProcess;
using converter_test::ProgramStart;
using converter_test::ReadWhole;
using converter_test::StagingFoldersIn;
using converter_test::StockOf;
using converter_test::TexturedCubesFbx;
namespace fs = std::filesystem;

class RunLeftoversTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
#ifndef KESTROVA_TEST_HOOKS
        GTEST_SKIP() << "the program of this build cannot be held at a point";
#endif
        work.Write("a.fbx", TexturedCubesFbx({{"Alpha", "A", ""}}));
        work.Write("b.fbx", TexturedCubesFbx({{"Beta", "B", ""}}));
        PutOldOutput();
    }

    void PutOldOutput()
    {
        fs::remove_all(work / "out_Data");
        work.Write("out.xml", "old scene");
        fs::create_directories(work / "out_Data/Models");
        work.Write("out_Data/Models/old.mdl", "old model");
    }

    // The run, held where it reaches the point when one is named.
    std::unique_ptr<ProgramProcess> Start(const std::string& input, const std::string& point = "")
    {
        captures.push_back(std::make_unique<ScratchFolder>());
        ProgramStart start;
        start.holdAt = point;
        return std::make_unique<ProgramProcess>(std::vector<std::string>{input, "out.xml"},
                                                work.Path(), captures.back()->Path(), start);
    }

    // Whether the output is the complete conversion of the run whose cube was named so.
    bool HoldsOutputOf(const std::string& node)
    {
        const std::string scene = ReadWhole(work / "out.xml");
        return scene.find("Model;out_Data/Models/" + node + ".mdl") != std::string::npos &&
               fs::is_regular_file(work / ("out_Data/Models/" + node + ".mdl")) &&
               fs::is_regular_file(work / "out_Data/Materials/" +
                                   std::string(node == "Alpha" ? "A" : "B") + ".xml") &&
               !fs::exists(work / "out_Data/Models/old.mdl");
    }

    ScratchFolder work;
    std::vector<std::unique_ptr<ScratchFolder>> captures;
};

TEST_F(RunLeftoversTest, AKilledRunsStagingFolderIsRemovedByTheNextRun)
{
    // Named like a staging folder but holding what no run writes: not the runs' to remove.
    fs::create_directories(work / ".out_Data.0123456789abcdef/new");
    work.Write(".out_Data.0123456789abcdef/mine.txt", "mine");
    auto before = StockOf(work.Path(), "out_Data");
    before.erase("out.xml");

    const auto killed = Start("a.fbx", "staged");
    ASSERT_TRUE(killed->WaitUntilStopped());
    EXPECT_EQ(StagingFoldersIn(work.Path()).size(), 2u);
    killed->Signal(SIGKILL);
    EXPECT_EQ(killed->Finish().signal, SIGKILL);
    EXPECT_EQ(StagingFoldersIn(work.Path()).size(), 2u);
    EXPECT_EQ(ReadWhole(work / "out.xml"), "old scene");

    const ProgramEnd next = Start("b.fbx")->Finish();
    EXPECT_EQ(next.exitCode, 0) << next.err;
    EXPECT_EQ(next.err, "");
    EXPECT_EQ(StagingFoldersIn(work.Path()),
              std::vector<std::string>{".out_Data.0123456789abcdef"});
    EXPECT_TRUE(HoldsOutputOf("Beta"));
    auto after = StockOf(work.Path(), "out_Data");
    after.erase("out.xml");
    EXPECT_EQ(after, before);
}

// Ctrl-C, SIGTERM or a closed terminal end the run as the signal does, and its staging folder
// goes first; the old output stays as it was. Held before its turn or in it.
TEST_F(RunLeftoversTest, AStoppedRunRemovesItsStagingFolder)
{
    const auto before = StockOf(work.Path());
    for (const char* point : {"staged", "committing"})
        for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        {
            const auto run = Start("a.fbx", point);
            ASSERT_TRUE(run->WaitUntilStopped());
            ASSERT_EQ(StagingFoldersIn(work.Path()).size(), 1u);
            run->Signal(signal);
            run->Signal(SIGCONT);
            const ProgramEnd end = run->Finish();
            EXPECT_EQ(end.signal, signal) << point << " " << end.err;
            EXPECT_EQ(end.err, "");
            EXPECT_EQ(StockOf(work.Path()), before) << point << " " << signal;
        }
}

// A run in its turn holds back the others, which then put theirs in place after it: both
// succeed and the last wins. A run that is alive keeps its staging folder while another run
// to the same output comes and goes.
TEST_F(RunLeftoversTest, OverlappingRunsTakeTurnsAndTheLastWins)
{
    const auto first = Start("a.fbx", "committing");
    ASSERT_TRUE(first->WaitUntilStopped());
    const auto second = Start("b.fbx");
    first->Resume();
    EXPECT_EQ(first->Finish().exitCode, 0) << first->Finish().err;
    EXPECT_EQ(second->Finish().exitCode, 0) << second->Finish().err;
    EXPECT_TRUE(HoldsOutputOf("Beta"));
    EXPECT_TRUE(StagingFoldersIn(work.Path()).empty());

    const auto held = Start("a.fbx", "staged");
    ASSERT_TRUE(held->WaitUntilStopped());
    const ProgramEnd between = Start("b.fbx")->Finish();
    EXPECT_EQ(between.exitCode, 0) << between.err;
    EXPECT_EQ(StagingFoldersIn(work.Path()).size(), 1u);
    held->Resume();
    EXPECT_EQ(held->Finish().exitCode, 0) << held->Finish().err;
    EXPECT_TRUE(HoldsOutputOf("Alpha"));
    EXPECT_TRUE(StagingFoldersIn(work.Path()).empty());
}

// Runs started together all succeed, whatever their order, and leave one complete output.
TEST_F(RunLeftoversTest, RunsStartedTogetherAllSucceed)
{
    std::vector<std::unique_ptr<ProgramProcess>> runs;
    for (int i = 0; i < 4; ++i)
        runs.push_back(Start(i % 2 ? "a.fbx" : "b.fbx"));
    for (const auto& run : runs)
    {
        const ProgramEnd& end = run->Finish();
        EXPECT_EQ(end.exitCode, 0) << end.err;
        EXPECT_EQ(end.err, "");
    }
    EXPECT_TRUE(HoldsOutputOf("Alpha") || HoldsOutputOf("Beta"));
    EXPECT_TRUE(StagingFoldersIn(work.Path()).empty());
}

// A run killed inside its commit, its resource directory in place and its scene not yet, left a
// mix of the two outputs: the next run to the output finishes that commit before anything else,
// so that the output is whole whether that run then succeeds or fails.
TEST_F(RunLeftoversTest, ACommitCutShortIsFinishedByTheNextRun)
{
    work.Write("broken.fbx", "no scene at all");
    const struct
    {
        const char* next;
        int exitCode;
        const char* output;
    } cases[] = {{"broken.fbx", 1, "Alpha"}, {"b.fbx", 0, "Beta"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.next);
        PutOldOutput();
        const auto killed = Start("a.fbx", "resources-in-place");
        ASSERT_TRUE(killed->WaitUntilStopped());
        killed->Signal(SIGKILL);
        EXPECT_EQ(killed->Finish().signal, SIGKILL);
        EXPECT_EQ(ReadWhole(work / "out.xml"), "old scene");
        EXPECT_TRUE(fs::is_regular_file(work / "out_Data/Models/Alpha.mdl"));

        const ProgramEnd next = Start(c.next)->Finish();
        EXPECT_EQ(next.exitCode, c.exitCode) << next.err;
        EXPECT_TRUE(HoldsOutputOf(c.output));
        EXPECT_TRUE(StagingFoldersIn(work.Path()).empty());
    }
}

// A caller's lock on the output folder (`flock . Kestrova in.fbx out.xml`) is nothing the runs
// wait for: they take turns through what only they take.
TEST_F(RunLeftoversTest, ACallersLockOnTheOutputFolderHoldsNoRunBack)
{
    const int folder = open(work.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(flock(folder, LOCK_EX), 0);
    const ProgramEnd end = Start("a.fbx")->Finish();
    close(folder);
    EXPECT_EQ(end.exitCode, 0) << end.err;
    EXPECT_EQ(end.out, "");
    EXPECT_TRUE(HoldsOutputOf("Alpha"));
}

// A run that finds another in its turn says that it waits, and goes on once the other is done.
TEST_F(RunLeftoversTest, ARunWaitingForItsTurnSaysSo)
{
    const auto first = Start("a.fbx", "committing");
    ASSERT_TRUE(first->WaitUntilStopped());
    const auto second = Start("b.fbx");
    EXPECT_TRUE(second->WaitForOutput("Waiting for another run writing in .\n"));
    first->Resume();
    EXPECT_EQ(first->Finish().exitCode, 0) << first->Finish().err;
    EXPECT_EQ(second->Finish().exitCode, 0) << second->Finish().err;
    EXPECT_TRUE(HoldsOutputOf("Beta"));
    EXPECT_TRUE(StagingFoldersIn(work.Path()).empty());
}

// A stop while writers still make files in the staging folder (their last ones landing after
// the stop listed the folder) leaves nothing behind. The stop keeps any run from going on until the
// process ends: it runs in a process of its own.
TEST(OutputStagingStop, AStopLeavesNothingWhileWritersStillMakeFiles)
{
    const ScratchFolder work;
    EXPECT_EXIT(
        {
            const Urho3D::SharedPtr<Urho3D::Context> context(new Urho3D::Context());
            ConversionOptions options;
            options.outputName = work / "out.xml";
            const RunDirectories directories = ResolveRunDirectories(options);
            OutputStaging staging(context, directories, options.outputName);
            staging.Begin();
            const int models =
                open(JoinPath(staging.SaveDirectory(), directories.relativeResource).c_str(),
                     O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            std::atomic<int> made{0};
            std::atomic<int> done{0};
            const auto write = [&](int writer)
            {
                for (int i = 0; i < 200; ++i)
                {
                    const std::string name =
                        std::to_string(writer) + "-" + std::to_string(i) + ".mdl";
                    const int file = openat(models, name.c_str(), O_WRONLY | O_CREAT, 0644);
                    if (file < 0)
                        break;
                    close(file);
                    ++made;
                }
                ++done;
            };
            std::vector<std::thread> writers;
            for (int writer = 0; writer < 4; ++writer)
                writers.emplace_back(write, writer);
            while (made < 50 && done < 4)
                std::this_thread::yield();
            OutputStaging::RemoveAllForStop();
            for (std::thread& writer : writers)
                writer.join();
            std::_Exit(StagingFoldersIn(work.Path()).empty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
