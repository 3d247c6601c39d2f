// Runs to one output that overlap, are stopped or are killed: each run that ends removes its
// staging folder, one killed outright leaves it to the next run to that output, and runs put
// their outputs in place in turns, the last to do so winning. Runs are held at a point of
// their commit by the test builds' hook (KESTROVA_TEST_STOP), never by timing.
#include "FolderStock.h"
#include "OutputScenes.h"
#include "ProgramProcess.h"
#include "ProgramRun.h"

#include "foundation/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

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
