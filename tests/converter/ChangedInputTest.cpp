// An input or a settings file changed while the program reads it, as an exporter, a sync tool or
// cp rewriting it in place does: the run ends with one line saying so and exit code 1, the old
// output as it was, instead of converting a mix of two files or blaming the file's content.
// A library preloaded into the program (change_input) changes the file at a chosen read of it
// (a mapping, or an fread or pread): no timing is involved.
#include "FolderStock.h"
#include "ProgramRun.h"

#include "fileio/FieldFileFixture.h"
#include "foundation/ScratchFolder.h"
#include "support/BinaryFbxWriter.h"
#include "support/SampleScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using converter_test::ProgramEnd;
using converter_test::ReadWhole;
using converter_test::RunProgram;
using converter_test::StockOf;

namespace
{

// The sample scene followed by a record no reader asks for, of the given count of values, each
// the given one: with the default count the file is large enough to be mapped, and two values
// give two scenes of one size.
std::string PaddedSampleFbx(double value = 1.0, std::size_t count = 64 * 1024)
{
    return kit_test::BinaryFile(7500,
                                [&](kit_test::BinaryFbxWriter& writer)
                                {
                                    kit_test::WriteSampleScene(writer);
                                    writer.Begin("Padding");
                                    writer.DoubleArray(std::vector<double>(count, value), false);
                                    writer.End();
                                });
}

std::string FileChanged(const std::string& what)
{
    return what + ": File changed while it was read\n";
}

} // namespace

class ChangedInputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::filesystem::create_directory(work / "in");
        std::filesystem::create_directory(work / "out");
    }

    // Runs the program on in/in.fbx (and the settings file when named), writing out/scene.xml,
    // with the changing library preloaded for the file and the settings given to it.
    ProgramEnd Run(const std::string& file, const std::vector<std::string>& settings,
                   const std::string& settingsFile = "")
    {
        std::vector<std::string> environment = settings;
        environment.push_back(std::string("LD_PRELOAD=") + KESTROVA_CHANGE_INPUT);
        environment.push_back("KESTROVA_CHANGE_FILE=" + file);
        // The address sanitizer's run-time would insist on being loaded first.
        const char* sanitizer = std::getenv("ASAN_OPTIONS");
        environment.push_back(std::string("ASAN_OPTIONS=") + (sanitizer ? sanitizer : "") +
                              ":verify_asan_link_order=0");
        std::vector<std::string> arguments = {input, "out/scene.xml"};
        if (!settingsFile.empty())
            arguments.push_back(settingsFile);
        return RunProgram(arguments, work.Path(), capture.Path(), environment);
    }

    // Converts the file whole, leaving the output in place, and counts the reads of the file.
    std::size_t ReadsOfAWholeRun(const std::string& file, const std::string& settingsFile = "")
    {
        const std::string log = capture / "reads.txt";
        std::filesystem::remove(log);
        const ProgramEnd whole = Run(file, {"KESTROVA_CHANGE_LOG=" + log}, settingsFile);
        EXPECT_EQ(whole.exitCode, 0) << whole.err;
        const std::string logged = ReadWhole(log);
        return std::size_t(std::count(logged.begin(), logged.end(), '\n'));
    }

    ScratchFolder work;
    ScratchFolder capture;
    std::string input = work / "in/in.fbx";
};

// A first run converts the whole file and counts its reads; the second has the last of them,
// which the reader reads the scene from, cut to half the file.
TEST_F(ChangedInputTest, AnInputCutShortWhileItIsReadEndsTheRunWithOneLine)
{
    const std::string bytes = PaddedSampleFbx();
    work.Write("in/in.fbx", bytes);
    const std::size_t reads = ReadsOfAWholeRun(input);
    ASSERT_GT(reads, 0u);
    const auto output = StockOf(work / "out");
    ASSERT_TRUE(output.count("scene.xml"));

    const ProgramEnd cut =
        Run(input, {"KESTROVA_CHANGE_AT=" + std::to_string(reads),
                    "KESTROVA_CHANGE_HOW=cut:" + std::to_string(bytes.size() / 2)});
    EXPECT_EQ(cut.exitCode, 1);
    EXPECT_EQ(cut.err, FileChanged("Failed to open input file " + input));
    EXPECT_EQ(cut.out, "");
    EXPECT_EQ(ReadWhole(input).size(), bytes.size() / 2);
    EXPECT_EQ(StockOf(work / "out"), output);
}

// Written over in place with another scene of the same size, rewritten as cp does, or cut and
// extended with zeros, at its first read (the probe of its version) or its last (the read of the
// scene), a mapped or a small (copied) input ends the run with the one line, never with a
// scene made of two files nor with a complaint about the file's content.
TEST_F(ChangedInputTest, AnInputRewrittenWhileItIsReadEndsTheRunWithOneLine)
{
    const struct
    {
        std::string before;
        std::string after;
        std::string how;
    } rewrites[] = {
        {PaddedSampleFbx(1.0), PaddedSampleFbx(2.0), "over:"},
        {PaddedSampleFbx(1.0), PaddedSampleFbx(2.0, 32 * 1024), "copy:"},
        {PaddedSampleFbx(1.0), "", "zeros:"},
        {PaddedSampleFbx(1.0, 16), PaddedSampleFbx(2.0, 16), "over:"},
        {PaddedSampleFbx(1.0, 16), PaddedSampleFbx(2.0, 32), "copy:"},
    };
    const std::string other = work / "other.fbx";
    for (const auto& rewrite : rewrites)
    {
        work.Write("in/in.fbx", rewrite.before);
        const std::size_t reads = ReadsOfAWholeRun(input);
        ASSERT_GT(reads, 0u);
        const auto output = StockOf(work / "out");
        const std::string how =
            rewrite.how +
            (rewrite.how == "zeros:" ? std::to_string(rewrite.before.size() / 2) : other);
        for (const std::size_t at : {std::size_t(1), reads})
        {
            const std::string what = how + " at read " + std::to_string(at) + " of " +
                                     std::to_string(rewrite.before.size()) + " bytes";
            work.Write("in/in.fbx", rewrite.before);
            work.Write("other.fbx", rewrite.after);
            const ProgramEnd run = Run(
                input, {"KESTROVA_CHANGE_AT=" + std::to_string(at), "KESTROVA_CHANGE_HOW=" + how});
            EXPECT_EQ(run.exitCode, 1) << what;
            EXPECT_EQ(run.err, FileChanged("Failed to open input file " + input)) << what;
            EXPECT_EQ(run.out, "") << what;
            EXPECT_NE(ReadWhole(input), rewrite.before) << what;
            EXPECT_EQ(StockOf(work / "out"), output) << what;
        }
    }
}

// A settings file written over while it is read ends the run with the one line as well.
TEST_F(ChangedInputTest, ASettingsFileRewrittenWhileItIsReadEndsTheRunWithOneLine)
{
    work.Write("in/in.fbx", PaddedSampleFbx());
    const std::string settings = work / "in/settings.xml";
    work.Write("in/settings.xml", "<settings><component node=\"Cube\" type=\"Zone\" /></settings>");
    work.Write("other.xml", "<settings><component node=\"Lamp\" type=\"Zone\" /></settings>");
    ASSERT_EQ(ReadsOfAWholeRun(settings, settings), 1u);
    const auto output = StockOf(work / "out");

    const ProgramEnd run =
        Run(settings, {"KESTROVA_CHANGE_AT=1", "KESTROVA_CHANGE_HOW=over:" + work / "other.xml"},
            settings);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, FileChanged("Can't load settings file"));
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(StockOf(work / "out"), output);
}
