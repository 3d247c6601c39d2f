// The program refuses animation entries it cannot sample as asked: frames that are not
// integers, ranges that end before they start, and entries that together would sample more
// than a run may. Each run ends with one line naming the node and the entry, before anything
// is written.
#include "ProgramRun.h"

#include "converter/SamplingBudget.h"
#include "foundation/ScratchFolder.h"
#include "support/AsciiFbxWriter.h"
#include "support/SampleScene.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

using converter_test::ProgramEnd;
using converter_test::ReadWhole;
using converter_test::RunProgram;
namespace fs = std::filesystem;

namespace
{

// A null "Rig" whose children Bone0, Bone1 ... each move along X over the first second, with
// the text as the rig's "UDP3DSMAX" property when it is not empty.
std::string RigFbx(int bones, const std::string& userText = "")
{
    using namespace kit_test::sample_scene;
    const double rest[3][3] = {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}};
    const int64_t rig = 1000;
    kit_test::AsciiFbxWriter file("7.4.0");
    file.HeaderExtension(7400);
    kit_test::WriteDefinitions(file, {"Model", "AnimationStack", "AnimationLayer",
                                      "AnimationCurveNode", "AnimationCurve"});
    file.Begin("Objects");
    BeginObject(file, "Model", rig, "Rig", "Model", "Null");
    file.Begin("Version").Int(232).End();
    file.Begin("Properties70");
    if (!userText.empty())
        P(file, "UDP3DSMAX", "KString", "", "U").String(userText).End();
    file.End();
    file.End();
    BeginObject(file, "AnimationStack", kStack, "Take 001", "AnimStack", "");
    file.Begin("Properties70").End();
    file.End();
    BeginObject(file, "AnimationLayer", kLayer, "BaseLayer", "AnimLayer", "");
    file.Begin("Properties70").End();
    file.End();
    for (int i = 0; i < bones; ++i)
    {
        Model(file, rig + 1 + i, "Bone" + std::to_string(i), "Null", rest);
        BeginObject(file, "AnimationCurveNode", 2000 + i, "T", "AnimCurveNode", "");
        file.Begin("Properties70");
        P(file, "d|X", "Number", "", "A").Double(0).End();
        file.End();
        file.End();
        Curve(file, 3000 + i, 0, float(i + 1));
    }
    file.End();
    file.Begin("Connections");
    Connect(file, "OO", rig, 0);
    Connect(file, "OO", kLayer, kStack);
    for (int i = 0; i < bones; ++i)
    {
        Connect(file, "OO", rig + 1 + i, rig);
        Connect(file, "OO", 2000 + i, kLayer);
        Connect(file, "OP", 2000 + i, rig + 1 + i, "Lcl Translation");
        Connect(file, "OP", 3000 + i, 2000 + i, "d|X");
    }
    file.End();
    return file.Text();
}

// Every file below the folder with its contents.
std::map<std::string, std::string> FilesBelow(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[entry.path().string()] = ReadWhole(entry.path().string());
    return files;
}

} // namespace

class SettingsLimitsTest : public ::testing::Test
{
protected:
    // Converts the input into the scene "out/scene.xml" of the work folder.
    ProgramEnd Convert(const std::string& fbx, const std::string& settings = "")
    {
        work.Write("in.fbx", fbx);
        std::vector<std::string> arguments{"in.fbx", "out/scene.xml"};
        if (!settings.empty())
        {
            work.Write("settings.xml", settings);
            arguments.push_back("settings.xml");
        }
        return RunProgram(arguments, work.Path(), capture.Path());
    }

    // Converts the rig with a good entry into "out" and returns what it wrote.
    std::map<std::string, std::string> GoodOutput()
    {
        fs::create_directory(work / "out");
        const ProgramEnd good = Convert(
            RigFbx(2), "<s><animation node=\"Rig\" name=\"good\" from=\"0\" to=\"30\" /></s>");
        EXPECT_EQ(good.exitCode, 0) << good.err;
        EXPECT_TRUE(fs::is_regular_file(work / "out/scene_Data/Animations/Rig_good.xml"));
        return FilesBelow(work / "out");
    }

    ScratchFolder work;
    ScratchFolder capture;
};

TEST_F(SettingsLimitsTest, BadFramesEndTheRunBeforeAnythingIsWritten)
{
    // A refused run leaves the output of the one before as it was.
    const std::map<std::string, std::string> before = GoodOutput();

    const std::string which = " for node 'Rig', animation 'bad'";
    const struct
    {
        const char* frames;
        std::string message;
    } cases[] = {
        {"from=\"abc\" to=\"5\"", "Frame 'from' is not a 32-bit integer" + which},
        {"from=\"0\" to=\"1e6\"", "Frame 'to' is not a 32-bit integer" + which},
        {"from=\"\" to=\"5\"", "Frame 'from' is not a 32-bit integer" + which},
        {"from=\"20\" to=\"10\"", "Frame range ends before it starts" + which + ": 20 to 10"},
        // An absent "to" is 0.
        {"from=\"5\"", "Frame range ends before it starts" + which + ": 5 to 0"},
    };
    for (const auto& [frames, message] : cases)
    {
        const std::string attributes = std::string("name=\"bad\" ") + frames;
        SCOPED_TRACE(attributes);
        const ProgramEnd fromSettings =
            Convert(RigFbx(2), "<s><animation node=\"Rig\" " + attributes + " /></s>");
        EXPECT_EQ(fromSettings.exitCode, 1);
        EXPECT_EQ(fromSettings.err, message + "\n");
        // The same entry in the rig's own text, after a good one.
        const ProgramEnd fromUserText = Convert(
            RigFbx(2, "<animation name=\"ok\" to=\"3\" /><animation " + attributes + " />"));
        EXPECT_EQ(fromUserText.exitCode, 1);
        EXPECT_EQ(fromUserText.err, message + "\n");
        EXPECT_EQ(FilesBelow(work / "out"), before);
    }
}

TEST_F(SettingsLimitsTest, EntriesTogetherMaySampleOnlySoMuch)
{
    // Five animated bones. The long entry alone would take the whole bound with the default
    // animation its node's first entry makes (5 x (199998 + 2) node-frames); after the short
    // ones it passes it, and is refused before it samples a frame.
    static_assert(5 * (199998 + 2) == kMaxSampledNodeFrames);
    std::string text;
    for (int i = 0; i < 20; ++i)
        text += "<animation name=\"short\" from=\"0\" to=\"0\" />";
    text += "<animation name=\"long\" from=\"1\" to=\"199998\" />";
    const std::map<std::string, std::string> before = GoodOutput();
    const ProgramEnd run = Convert(RigFbx(5, text));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "Too many node-frames to sample for node 'Rig', animation 'long': the "
                       "run's entries would pass 1000000\n");
    EXPECT_EQ(FilesBelow(work / "out"), before);
}
