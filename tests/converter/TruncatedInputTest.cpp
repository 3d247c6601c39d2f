// An input cut short while the program reads it, as an exporter or a sync tool rewriting it in
// place does: the run ends with one line saying so and exit code 1, the old output as it was.
// A library preloaded into the program (cut_mapped_input) cuts the file right after the program
// maps it, at a chosen mapping: no timing is involved.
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

// The sample scene followed by a record no reader asks for, which makes the file large enough
// to be mapped.
std::string LargeSampleFbx()
{
    return kit_test::BinaryFile(7500,
                                [](kit_test::BinaryFbxWriter& writer)
                                {
                                    kit_test::WriteSampleScene(writer);
                                    writer.Begin("Padding");
                                    writer.DoubleArray(std::vector<double>(64 * 1024, 1.0), false);
                                    writer.End();
                                });
}

} // namespace

class TruncatedInputTest : public ::testing::Test
{
protected:
    // Runs the program on in/in.fbx, writing out/scene.xml, with the cutting library preloaded
    // and the settings given to it.
    ProgramEnd Run(const std::vector<std::string>& settings)
    {
        std::vector<std::string> environment = settings;
        environment.push_back(std::string("LD_PRELOAD=") + KESTROVA_CUT_MAPPED_INPUT);
        environment.push_back("KESTROVA_CUT_FILE=" + input);
        // The address sanitizer's run-time would insist on being loaded first.
        const char* sanitizer = std::getenv("ASAN_OPTIONS");
        environment.push_back(std::string("ASAN_OPTIONS=") + (sanitizer ? sanitizer : "") +
                              ":verify_asan_link_order=0");
        return RunProgram({input, "out/scene.xml"}, work.Path(), capture.Path(), environment);
    }

    ScratchFolder work;
    ScratchFolder capture;
    std::string input = work / "in/in.fbx";
};

// A first run converts the whole file and counts its mappings; the second has the last of them,
// which the reader reads the scene from, cut to half the file.
TEST_F(TruncatedInputTest, AnInputCutShortWhileItIsReadEndsTheRunWithOneLine)
{
    const std::string bytes = LargeSampleFbx();
    std::filesystem::create_directory(work / "in");
    std::filesystem::create_directory(work / "out");
    work.Write("in/in.fbx", bytes);
    const std::string log = capture / "mappings.txt";
    const ProgramEnd whole = Run({"KESTROVA_CUT_LOG=" + log});
    ASSERT_EQ(whole.exitCode, 0) << whole.err;
    const std::string logged = ReadWhole(log);
    const size_t mappings = size_t(std::count(logged.begin(), logged.end(), '\n'));
    ASSERT_GT(mappings, 0u);
    const auto output = StockOf(work / "out");
    ASSERT_TRUE(output.count("scene.xml"));

    const ProgramEnd cut = Run({"KESTROVA_CUT_MAPPING=" + std::to_string(mappings),
                                "KESTROVA_CUT_SIZE=" + std::to_string(bytes.size() / 2)});
    EXPECT_EQ(cut.exitCode, 1);
    EXPECT_EQ(cut.err, "Failed to open input file " + input + ": File changed while it was read\n");
    EXPECT_EQ(cut.out, "");
    EXPECT_EQ(ReadWhole(input).size(), bytes.size() / 2);
    EXPECT_EQ(StockOf(work / "out"), output);
}
