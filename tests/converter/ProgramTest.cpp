/*
 * Tests the converter program both as a separate process, through the fixture's Run with its
 * streams captured, and in-process through RunConversion with ConversionOptions. Each test writes
 * input scenes into the scratch working folder with the fixture writers, then checks exit codes,
 * exact standard output and error text, and the files left behind. StockOf snapshots taken before
 * and after a run show that failing runs and refused names leave the folder as it was. In-process
 * tests also read Globals() after RunConversion to see which shared objects the run released or
 * kept. The only state a test has is its own pair of scratch folders.
 */
#include "FolderStock.h"
#include "OutputScenes.h"
#include "ProgramRunFixture.h"

#include "converter/ConversionDriver.h"
#include "converter/FbxImporterException.h"
#include "converter/RunGlobals.h"
#include "foundation/ScratchFolder.h"
#include "support/AsciiFbxWriter.h"
#include "support/FbxDefinitions.h"
#include "support/BinaryFbxWriter.h"
#include "support/FailingHeap.h"
#include "support/SampleScene.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <new>
#include <set>
#include <sstream>

using converter_test::ProgramEnd;
using converter_test::ReadWhole;
using converter_test::RunProgram;
using converter_test::SampleFbx;
using converter_test::StockOf;
using converter_test::TexturedCube;
using converter_test::TexturedCubesFbx;
namespace fs = std::filesystem;

namespace
{

// Compared whole with the captured standard error, so any change to the program's usage line must
// be copied here.
const char kUsage[] =
    "Fbx to Urho3D converter. Usage Kestrova.exe <inputName> <outputName> [descName]\n";

bool IsEmptyFolder(const std::string& path)
{
    // Without an error_code argument, fs::is_empty throws for a path that does not exist, so a
    // missing folder fails the test with an exception instead of returning false.
    return fs::is_empty(path);
}

// The lines the program prints for textures it leaves out.
std::string NotFound(const std::vector<std::string>& paths)
{
    // One line per path, in the order given; an empty list yields "", which matches a run that
    // prints nothing.
    std::string lines;
    for (const std::string& path : paths)
        lines += "Can't find texture: '" + path + "'\n";
    return lines;
}

} // namespace

using ProgramTest = converter_test::ProgramRunFixture;

TEST_F(ProgramTest, WrongArgumentCountsGetTheUsageText)
{
    // Zero, one, four and five arguments all lie outside the two or three (input, output, optional
    // settings) that the other tests run with.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{},
          {"in.fbx"},
          {"in.fbx", "out.xml", "desc.xml", "more"},
          {"in.fbx", "out.xml", "desc.xml", "more", "most"}})
    {
        const ProgramEnd run = Run(arguments);
        EXPECT_EQ(run.exitCode, 1) << arguments.size();
        EXPECT_EQ(run.err, kUsage);
        EXPECT_EQ(run.out, "");
        // Nothing appears in the working folder, so the argument count is checked before any file
        // is made.
        EXPECT_TRUE(IsEmptyFolder(work.Path()));
    }
}

TEST_F(ProgramTest, AnUnreadableInputIsNamed)
{
    // This file serves only the in-process half; the process below is given a name that does not
    // exist.
    work.Write("garbage.fbx", "not an FBX file at all");
    // The name holds printf conversion signs, and the expected message shows it printed as it
    // stands.
    const ProgramEnd run = Run({"%s%n.fbx", "scene.xml"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "Failed to open input file %s%n.fbx: No such file or directory\n");
    // The same for a file that is there but no FBX file, without a process of its own.
    ConversionOptions options;
    // The full path goes into the options, so the expected message below repeats that full path.
    options.inputName = work / "garbage.fbx";
    options.outputName = work / "scene.xml";
    try
    {
        RunConversion(options);
        ADD_FAILURE() << "converted";
    }
    catch (const FbxImporterException& error)
    {
        EXPECT_EQ(error.Message(),
                  "Failed to open input file " + options.inputName + ": Unexpected file type");
    }
    // Neither the scene file nor the resource folder named after it (scene_Data) may exist after a
    // failed open.
    EXPECT_FALSE(fs::exists(work / "scene.xml"));
    EXPECT_FALSE(fs::exists(work / "scene_Data"));
}

// One run shows both: the sample converts, and the stale resource folder it replaces goes
// without what a link in it points to.
TEST_F(ProgramTest, ConvertsTheSampleIntoAFreshResourceFolder)
{
    work.Write("sample.fbx", SampleFbx());
    // A stale resource folder holding a subfolder and a link to a folder outside it; the run must
    // replace the whole folder.
    fs::create_directories(work / "out/level_Data/Models/old");
    work.Write("out/level_Data/Models/old/stale.mdl", "stale");
    fs::create_directory(work / "kept");
    work.Write("kept/precious.txt", "precious");
    fs::create_directory_symlink(work / "kept", work / "out/level_Data/link");

    const ProgramEnd run = Run({"sample.fbx", "out/level.xml"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::string xml = ReadWhole(work / "out/level.xml");
    // rfind at position 0 returns 0 only when the XML starts with the declaration followed by the
    // root node.
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\"?>\n<node id=\"1\">\n", 0), 0u) << xml;
    // Resource references are relative to the scene file's folder: level_Data/..., not
    // out/level_Data/....
    EXPECT_NE(xml.find("value=\"Model;level_Data/Models/Cube.mdl\""), std::string::npos) << xml;
    EXPECT_TRUE(fs::is_regular_file(work / "out/level_Data/Models/Cube.mdl"));
    EXPECT_FALSE(fs::exists(work / "out/level_Data/Models/old"));
    // symlink_status looks at the link itself, so this passes only when the link is gone, whether
    // or not its target still exists.
    EXPECT_FALSE(fs::exists(fs::symlink_status(work / "out/level_Data/link")));
    // The link was removed, not followed: the file it pointed to keeps its content.
    EXPECT_EQ(ReadWhole(work / "kept/precious.txt"), "precious");
}

TEST_F(ProgramTest, AMissingSettingsFileStopsBeforeAnythingIsWritten)
{
    work.Write("sample.fbx", SampleFbx());
    ConversionOptions options;
    options.inputName = work / "sample.fbx";
    options.outputName = work / "scene.xml";
    // Only the settings file is missing; the message carries no path, unlike an input that fails
    // to open.
    options.settingsName = work / "missing.xml";
    try
    {
        RunConversion(options);
        ADD_FAILURE() << "converted";
    }
    catch (const FbxImporterException& error)
    {
        EXPECT_EQ(error.Message(), "Can't load settings file");
    }
    EXPECT_FALSE(fs::exists(work / "scene.xml"));
    EXPECT_FALSE(fs::exists(work / "scene_Data"));
}

// An import that runs short of memory stops the run as out of memory (the program's one line
// "Out of memory", exit code 1), before anything is written: here a mesh whose 4000 points
// find no room.
TEST_F(ProgramTest, AnImportShortOfMemoryEndsTheRunAsOutOfMemory)
{
    kit_test::AsciiFbxWriter file("7.4.0");
    file.HeaderExtension(7400);
    file.Begin("Definitions");
    // A hand-written scene: geometry 5 with 4000 zero points and one triangle, model 6 under the
    // root (0), and the geometry under the model.
    for (const char* type : {"Geometry", "Model"})
        file.Begin("ObjectType").String(type).Begin("Count").Int(1).End().End();
    file.End();
    file.Begin("Objects");
    file.Begin("Geometry").Int(5).String("Geometry::Points").String("Mesh");
    file.Begin("Vertices").DoubleArray(std::vector<double>(3 * 4000)).End();
    // -3 is ~2, the encoding that marks 2 as the polygon's last corner, the same as the ~ in
    // GridFbx.
    file.Begin("PolygonVertexIndex").IntArray({0, 1, -3}).End();
    file.End();
    file.Begin("Model").Int(6).String("Model::Points").String("Mesh").End();
    file.End();
    file.Begin("Connections");
    file.Begin("C").String("OO").Int(6).Int(0).End();
    file.Begin("C").String("OO").Int(5).Int(6).End();
    file.End();
    work.Write("points.fbx", file.Text());
    ConversionOptions options;
    options.inputName = work / "points.fbx";
    options.outputName = work / "scene.xml";
    {
        // The 12000 doubles of the points take 3 × 4000 × 8 = 96000 bytes, more than the 64 × 1024
        // = 65536 passed to FailingHeap; the inner block ends the heap's scope before the file
        // checks.
        const kit_test::FailingHeap heap(64 * 1024);
        EXPECT_THROW(RunConversion(options), std::bad_alloc);
    }
    EXPECT_FALSE(fs::exists(work / "scene.xml"));
    EXPECT_FALSE(fs::exists(work / "scene_Data"));
    // The shared context is released even though bad_alloc leaves RunConversion.
    EXPECT_FALSE(Globals().context);
}

TEST_F(ProgramTest, RunReleasesItsSharedObjectsEitherWay)
{
    work.Write("sample.fbx", SampleFbx());
    ConversionOptions options;
    options.inputName = work / "sample.fbx";
    options.outputName = work / "scene.bin";
    options.binaryOutput = true;
    RunConversion(options);
    // Binary output starts with the four bytes "USCN".
    EXPECT_EQ(ReadWhole(work / "scene.bin").substr(0, 4), "USCN");
    EXPECT_FALSE(Globals().context);
    EXPECT_EQ(Globals().kitManager, nullptr);

    // The same options with an input that does not exist: the failed run must leave the globals
    // empty as well.
    options.inputName = work / "missing.fbx";
    EXPECT_THROW(RunConversion(options), FbxImporterException);
    EXPECT_FALSE(Globals().context);
    EXPECT_FALSE(Globals().modelManager);
    EXPECT_EQ(Globals().kitManager, nullptr);
}

// The program's way: a run that succeeds leaves its objects for the process's end, with the
// same output; one that fails still releases them.
TEST_F(ProgramTest, RunThatKeepsItsSharedObjectsKeepsThemOnlyOnSuccess)
{
    work.Write("sample.fbx", SampleFbx());
    ConversionOptions options;
    options.inputName = work / "sample.fbx";
    options.outputName = work / "released.xml";
    RunConversion(options);
    options.outputName = work / "kept.xml";
    // keepRunAtEnd stays set for the failing run further down, which shows that a failure releases
    // the objects even when keeping them was asked for.
    options.keepRunAtEnd = true;
    RunConversion(options);
    EXPECT_TRUE(Globals().context);
    EXPECT_TRUE(Globals().sceneRoot);
    EXPECT_NE(Globals().kitManager, nullptr);
    // Clears the kept objects so that the checks after the failing run below start from empty
    // globals.
    ReleaseRunGlobals();
    EXPECT_FALSE(Globals().sceneRoot);
    EXPECT_FALSE(Globals().context);
    std::string kept = ReadWhole(work / "kept.xml");
    // "kept_Data" has 9 characters; searching again from the same spot is enough because
    // "released_Data" does not contain "kept_Data", so the loop ends.
    for (std::size_t at = kept.find("kept_Data"); at != std::string::npos;
         at = kept.find("kept_Data", at))
        kept.replace(at, 9, "released_Data");
    // With the folder names made equal, the kept run's scene matches the released run's byte for
    // byte.
    EXPECT_EQ(kept, ReadWhole(work / "released.xml"));
    EXPECT_EQ(ReadWhole(work / "kept_Data/Models/Cube.mdl"),
              ReadWhole(work / "released_Data/Models/Cube.mdl"));

    options.inputName = work / "missing.fbx";
    EXPECT_THROW(RunConversion(options), FbxImporterException);
    EXPECT_FALSE(Globals().context);
    EXPECT_FALSE(Globals().sceneRoot);
    EXPECT_EQ(Globals().kitManager, nullptr);
}

// In-process runs: settings add animations and components to the sample scenes.
TEST_F(ProgramTest, SettingsAddAnimationsAndComponents)
{
    work.Write("sample.fbx", SampleFbx());
    // An animation "move" over frames 0 to 60 and a PlanarReflection component on the Cube node,
    // with one attribute that must reach the scene as given.
    work.Write("settings.xml", "<settings>\n"
                               "  <animation name=\"move\" from=\"0\" to=\"60\" />\n"
                               "  <component node=\"Cube\" type=\"PlanarReflection\">\n"
                               "    <attribute name=\"Texture Size\" value=\"512 512\" />\n"
                               "  </component>\n"
                               "</settings>\n");
    ConversionOptions options;
    options.inputName = work / "sample.fbx";
    options.outputName = work / "out/level.xml";
    options.settingsName = work / "settings.xml";
    ASSERT_NO_THROW(RunConversion(options));
    const std::string xml = ReadWhole(work / "out/level.xml");
    EXPECT_NE(xml.find("<component type=\"NodeAnimationController\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("value=\"ObjectAnimation;level_Data/Animations/scene_move.xml\""),
              std::string::npos)
        << xml;
    // The component's attribute is copied into the scene exactly as the settings spell it.
    EXPECT_NE(xml.find("<attribute name=\"Texture Size\" value=\"512 512\" />"), std::string::npos);
    const std::string animation = ReadWhole(work / "out/level_Data/Animations/scene_move.xml");
    EXPECT_NE(animation.find("<attributeanimation name=\"#0/Position\""), std::string::npos)
        << animation;
    // A default animation file is written beside the one the settings name.
    EXPECT_TRUE(fs::is_regular_file(work / "out/level_Data/Animations/scene_default.xml"));
}

TEST_F(ProgramTest, ConvertsTheShippedSampleWithItsSettings)
{
    // KESTROVA_TEST_DATA is a folder given by the build; the settings are read from there and only
    // the FBX is copied into the working folder.
    const std::string samples = std::string(KESTROVA_TEST_DATA) + "/samples/";
    fs::copy_file(samples + "sample.fbx", work / "sample.fbx");
    ConversionOptions options;
    options.inputName = work / "sample.fbx";
    options.outputName = work / "out/sample.xml";
    options.settingsName = samples + "sample_settings.xml";
    ASSERT_NO_THROW(RunConversion(options));
    const std::string xml = ReadWhole(work / "out/sample.xml");
    EXPECT_NE(xml.find("value=\"ObjectAnimation;sample_Data/Animations/Base_swing.xml\""),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<component type=\"PlanarReflection\""), std::string::npos);
    // The arm (child 1 of Base) turns on every frame: each of the 31 is keyed.
    const std::string swing = ReadWhole(work / "out/sample_Data/Animations/Base_swing.xml");
    const std::size_t arm = swing.find("<attributeanimation name=\"#1/Rotation\"");
    ASSERT_NE(arm, std::string::npos) << swing;
    const std::size_t armEnd = swing.find("</attributeanimation>", arm);
    std::size_t keys = 0;
    // The count starts at the arm's track and stops at its closing tag; when find returns npos,
    // that value is above armEnd and ends the loop.
    for (std::size_t at = swing.find("<keyframe", arm); at < armEnd;
         at = swing.find("<keyframe", at + 1))
        ++keys;
    EXPECT_EQ(keys, 31u);
    EXPECT_TRUE(fs::is_regular_file(work / "out/sample_Data/Animations/Base_default.xml"));
}

TEST_F(ProgramTest, OutputNamesThatNameNoFileAreRefusedBeforeAnythingIsTouched)
{
    work.Write("sample.fbx", SampleFbx());
    fs::create_directories(work / "_Data/Models");
    work.Write("_Data/Models/old.mdl", "old");
    fs::create_directories(work / "outdir/_Data");
    work.Write("outdir/_Data/old.xml", "old");
    // Every refused name must leave this snapshot unchanged, including the old _Data folders a
    // resource folder name could resolve to.
    const auto before = StockOf(work.Path());
    // The empty name, the root, dot forms and names ending in a slash name a folder or nothing;
    // each is refused with the name quoted.
    for (const std::string output : {"", "/", ".", "..", "outdir/", "outdir/.", "outdir/.."})
    {
        const ProgramEnd run = Run({"sample.fbx", output});
        EXPECT_EQ(run.exitCode, 1) << output;
        EXPECT_EQ(run.err, "Output name must be a file name: '" + output + "'\n");
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(StockOf(work.Path()), before) << output;
    }
}

// "\" and blanks belong to the names: the resources go beside the scene file as it is written.
TEST_F(ProgramTest, TheResourceFolderIsNamedAfterTheSceneFileAsWritten)
{
    work.Write("sample.fbx", SampleFbx());
    // Folders that the outputs below would hit if "\" or a leading blank were dropped or read as
    // separators.
    fs::create_directories(work / "victim_Data");
    work.Write("victim_Data/keep.txt", "keep");
    fs::create_directories(work / "run/sub/x_Data");
    work.Write("run/sub/x_Data/keep.txt", "keep");
    // The snapshot leaves out the named subfolder, where the runs write, so it covers only
    // victim_Data and the inputs.
    const auto before = StockOf(work.Path(), "run");
    const struct
    {
        const char* output;
        const char* model;
        const char* reference;
    } cases[] = {
        {"..\\victim.xml", "..\\victim_Data/Models/Cube.mdl", "..\\victim_Data/Models/Cube.mdl"},
        {" sub/x.xml", " sub/x_Data/Models/Cube.mdl", "x_Data/Models/Cube.mdl"},
    };
    for (const auto& c : cases)
    {
        // Runs in work/run so that ".." in the first case would point at the working folder if the
        // backslash acted as a separator.
        const ProgramEnd run =
            RunProgram({"../sample.fbx", c.output}, work / "run", capture.Path());
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(fs::is_regular_file(work / ("run/" + std::string(c.model)))) << c.output;
        EXPECT_NE(ReadWhole(work / ("run/" + std::string(c.output)))
                      .find(std::string("Model;") + c.reference),
                  std::string::npos)
            << c.output;
    }
    EXPECT_EQ(StockOf(work.Path(), "run"), before);
    // The existing run/sub/x_Data is untouched, since the output went to " sub".
    EXPECT_EQ(ReadWhole(work / "run/sub/x_Data/keep.txt"), "keep");
}

TEST_F(ProgramTest, ARunThatFailsLeavesTheOldOutputAsItWas)
{
    work.Write("sample.fbx", SampleFbx());
    work.Write("garbage.fbx", "not an FBX file at all");
    kit_test::BinaryFbxWriter binary;
    binary.HeaderExtension(7400);
    kit_test::WriteSampleScene(binary);
    const std::string bytes = binary.Finish();
    // The first half of a valid binary file, so the run fails as corrupted, not as a wrong file
    // type.
    work.Write("corrupt.fbx", bytes.substr(0, bytes.size() / 2));
    kit_test::BinaryFbxWriter locked;
    locked.HeaderExtension(7400);
    // A binary sample with a password set, which the run cannot open.
    locked.Identity("Kestrova file id", "2021-08-01 20:03:08:413");
    locked.Password("secret");
    kit_test::WriteSampleScene(locked);
    work.Write("locked.fbx", locked.Finish());
    // The old scene and model that every failing case must leave as they are.
    work.Write("level.xml", "old scene");
    fs::create_directories(work / "level_Data/Models");
    work.Write("level_Data/Models/Cube.mdl", "old model");
    // A folder where the scene file would go: only replacing it fails.
    fs::create_directories(work / "folder.xml");
    fs::create_directories(work / "folder_Data/Models");
    work.Write("folder_Data/Models/Cube.mdl", "old model");
    // The scene file's name fits the file system; its resource folder's does not.
    const std::string longName = std::string(251, 'a') + ".xml";
    work.Write(longName, "old scene");
    const auto before = StockOf(work.Path());
    const struct
    {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{"missing.fbx", "level.xml"},
         "Failed to open input file missing.fbx: No such file or directory"},
        {{"garbage.fbx", "level.xml"},
         "Failed to open input file garbage.fbx: Unexpected file type"},
        {{"corrupt.fbx", "level.xml"},
         "Failed to open input file corrupt.fbx: File is corrupted corrupt.fbx"},
        {{"locked.fbx", "level.xml"}, "Failed to open input file locked.fbx: Wrong password"},
        {{"sample.fbx", "level.xml", "missing.xml"}, "Can't load settings file"},
        {{"sample.fbx", "folder.xml"}, "Failed to open file folder.xml: Is a directory"},
        {{"sample.fbx", longName},
         "Failed create resource directory " + longName.substr(0, 251) +
             "_Data: File name too long"},
    };
    // Each failure is one line on standard error with exit code 1, and the snapshot is unchanged
    // down to the old output's contents.
    for (const auto& c : cases)
    {
        const ProgramEnd run = Run(c.arguments);
        EXPECT_EQ(run.exitCode, 1) << c.message;
        EXPECT_EQ(run.err, c.message + "\n");
        EXPECT_EQ(StockOf(work.Path()), before) << c.message;
    }
}

// Of the texture names, only those of image files are copied, each file once; a texture inside
// the old output is copied before that output goes.
TEST_F(ProgramTest, TexturesCopyOnlyImageFilesEachOnce)
{
    fs::create_directories(work / "in/img");
    work.Write("in/img/a.png", "image a");
    // b.png is a hard link to a.png, so it is the same file under a second name and must not be
    // copied twice.
    fs::create_hard_link(work / "in/img/a.png", work / "in/img/b.png");
    work.Write("secret.txt", "secret");
    fs::create_directories(work / "in/folder.png");
    // A link whose name ends in .png but whose target is a /proc file; the test expects it among
    // the textures left out.
    fs::create_symlink("/proc/self/environ", work / "in/leak.png");
    fs::create_directories(work / "out/level_Data/Textures");
    fs::create_directories(work / "out/level_Data/Models");
    work.Write("out/level_Data/Textures/old.png", "old image");
    work.Write("out/level_Data/Models/stale.mdl", "stale");
    work.Write("out/level.xml", "old scene");

    // All eight name the one image: relative, dotted, doubled slash, through "..", absolute,
    // through the hard link, and with a detour.
    const std::vector<std::string> spellings = {
        "img/a.png",       "./img/a.png",         "img//a.png", "img/./a.png",
        "../in/img/a.png", work / "in/img/a.png", "img/b.png",  "img/../img/a.png"};
    // Absolute system files, a file outside the input folder, the link, a folder and a missing
    // name; each must be reported and copied nowhere.
    const std::vector<std::string> refused = {
        "/etc/shadow",       "../secret.txt", work / "secret.txt", "/proc/self/environ",
        "/sys/kernel/notes", "leak.png",      "folder.png",        "missing.png"};
    std::vector<TexturedCube> cubes;
    for (const std::string& name : spellings)
        cubes.push_back({"Spelling", "S" + std::to_string(cubes.size()), name});
    // The image lies inside the old output that the run replaces, so it has to be copied before
    // that folder goes.
    cubes.push_back({"Old", "Old", "../out/level_Data/Textures/old.png"});
    for (const std::string& name : refused)
        cubes.push_back({"Refused", "R" + std::to_string(cubes.size()), name});
    work.Write("in/scene.fbx", TexturedCubesFbx(cubes));
    const auto before = StockOf(work.Path(), "out");

    const ProgramEnd run = Run({"in/scene.fbx", "out/level.xml"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    std::vector<std::string> printed;
    for (const std::string& name : refused)
        printed.push_back(name[0] == '/' ? name : "in/" + name);
    EXPECT_EQ(run.out, NotFound(printed));
    EXPECT_EQ(StockOf(work.Path(), "out"), before);
    const auto output = StockOf(work / "out");
    // Nothing of the staging is left, nor of the old output.
    std::size_t textures = 0;
    for (const auto& [name, kind] : output)
    {
        // Only level.xml and level_Data remain, so no staging or backup folder is left beside
        // them.
        EXPECT_TRUE(name == "level.xml" || name.rfind("level_Data", 0) == 0) << name;
        textures += name.rfind("level_Data/Textures/", 0) == 0;
    }
    EXPECT_EQ(output.count("level_Data/Models/stale.mdl"), 0u);
    EXPECT_EQ(ReadWhole(work / "out/level_Data/Textures/a.png"), "image a");
    EXPECT_EQ(ReadWhole(work / "out/level_Data/Textures/old.png"), "old image");
    // The prefix with a trailing slash skips the Textures folder entry itself, so 2 means a.png
    // and old.png.
    EXPECT_EQ(textures, 2u);
    for (std::size_t i = 0; i < spellings.size(); ++i)
        EXPECT_NE(ReadWhole(work / ("out/level_Data/Materials/S" + std::to_string(i) + ".xml"))
                      .find("name=\"level_Data/Textures/a.png\""),
                  std::string::npos)
            << spellings[i];
}

// Embedded media that find no folder beside the input go to a private temporary folder; the
// run copies them from there and removes the folder, whether it succeeds or not.
TEST_F(ProgramTest, EmbeddedMediaOfATemporaryFolderAreCopiedAndTheFolderRemoved)
{
    fs::create_directories(work / "in");
    fs::create_directories(work / "out");
    // A file where the media folder would be made.
    work.Write("in/scene.fbm", "not a folder");
    work.Write("in/scene.fbx",
               TexturedCubesFbx({{"Cube", "Stone", "art\\stone.png", "embedded image"}}));
    const ScratchFolder temporary;
    const auto before = StockOf(work.Path(), "out");
    const struct
    {
        std::vector<std::string> arguments;
        std::string err;
    } cases[] = {
        {{"in/scene.fbx", "out/level.xml", "missing.xml"}, "Can't load settings file\n"},
        {{"in/scene.fbx", "out/level.xml"}, ""},
    };
    for (const auto& c : cases)
    {
        // TMPDIR points at a scratch folder of the test, so it can see that the temporary folder
        // is removed after both the failing and the succeeding run.
        const ProgramEnd run = Run(c.arguments, {"TMPDIR=" + temporary.Path()});
        EXPECT_EQ(run.exitCode, c.err.empty() ? 0 : 1);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(IsEmptyFolder(temporary.Path())) << c.err;
        EXPECT_EQ(StockOf(work.Path(), "out"), before) << c.err;
    }
    EXPECT_EQ(ReadWhole(work / "out/level_Data/Textures/stone.png"), "embedded image");
    EXPECT_NE(ReadWhole(work / "out/level_Data/Materials/Stone.xml")
                  .find("name=\"level_Data/Textures/stone.png\""),
              std::string::npos);
}

// Names the file system or the scene's resource lists cannot take as they stand convert: an
// over-long one is cut before a character to fit (counter and extension kept), ";" replaced.
TEST_F(ProgramTest, ResourceNamesFitTheFileSystemAndTheResourceLists)
{
    std::string cjk;
    for (int i = 0; i < 84; ++i)
        cjk += "\xE4\xB8\x80";
    // 84 three-byte characters take 252 bytes; 249 bytes are 83 whole characters, so the cut falls
    // between characters. With ".mdl" that is 253 bytes, and one more character would make 256.
    const std::string cut83 = cjk.substr(0, 249);
    const std::string ascii(300, 'n');
    fs::create_directories(work / "out");
    work.Write("scene.fbx",
               TexturedCubesFbx({{cjk, cjk, ""}, {ascii, cjk + "x", ""}, {"a;b", "c;d", ""}}, cjk));
    // The 300-character names give n251 + ".xml" = 255 and 249 n + "_1.xml" = 255; ";" in a node
    // or animation name becomes "_".
    work.Write("settings.xml", "<settings><animation node=\"" + ascii + "\" name=\"" + ascii +
                                   "\" from=\"0\" to=\"1\" /><animation node=\"a;b\" " +
                                   "name=\"x;y\" from=\"0\" to=\"1\" /></settings>");
    const auto before = StockOf(work.Path(), "out");

    const ProgramEnd run = Run({"scene.fbx", "out/level.xml", "settings.xml"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(StockOf(work.Path(), "out"), before);
    std::set<std::string> files;
    for (const auto& [name, kind] : StockOf(work / "out/level_Data"))
        if (kind != "dir")
            files.insert(name);
    const std::string n251(251, 'n');
    // The three nodes show one model, named after the first.
    const std::set<std::string> expected = {
        "Models/" + cut83 + ".mdl",
        "Materials/" + cut83 + ".xml",
        "Materials/" + cut83 + "_1.xml",
        "Materials/c_d.xml",
        "Textures/" + cut83 + ".png",
        "Textures/" + cut83 + ".xml",
        "Animations/" + n251 + ".xml",
        "Animations/" + std::string(249, 'n') + "_1.xml",
        "Animations/a_b_default.xml",
        "Animations/a_b_x_y.xml",
    };
    EXPECT_EQ(files, expected);
    // The scene lists every resource but the light's parameter file.
    const std::string xml = ReadWhole(work / "out/level.xml");
    std::set<std::string> listed;
    for (const std::string type : {"Model;", "Material;", "Texture2D;", "ObjectAnimation;"})
        for (std::size_t at = xml.find("value=\"" + type); at != std::string::npos;
             at = xml.find("value=\"" + type, at + 1))
        {
            // at + 7 skips `value="` and type.size() skips the type, ending at the closing quote;
            // the names are split on ";", which is why a ";" inside a name has to be replaced.
            std::stringstream names(
                xml.substr(at + 7 + type.size(), xml.find('"', at + 7) - at - 7 - type.size()));
            for (std::string name; std::getline(names, name, ';');)
                listed.insert(name.substr(std::string("level_Data/").size()));
        }
    // The light's parameter file is the one written resource that the scene does not list.
    files.erase("Textures/" + cut83 + ".xml");
    EXPECT_EQ(listed, files);
}

// Copied images and a light's generated files share one folder and one naming rule: none is
// written over another, and no light's parameter file is named like the one an image would
// load with.
TEST_F(ProgramTest, CopiedAndGeneratedTexturesNeverShareAName)
{
    fs::create_directories(work / "in");
    fs::create_directories(work / "out");
    work.Write("in/Spot_Shape.png", "copied png");
    work.Write("in/Spot_Shape.jpg", "copied jpg");
    work.Write("in/Spot_Shape.xml", "<texture />");
    // The three inputs share the stem that the spot light's generated shape texture would take.
    work.Write("in/scene.fbx", TexturedCubesFbx({{"A", "A", "Spot_Shape.png"},
                                                 {"B", "B", "Spot_Shape.jpg"},
                                                 {"C", "C", "Spot_Shape.xml"}},
                                                "Spot"));
    const auto before = StockOf(work.Path(), "out");

    const ProgramEnd run = Run({"in/scene.fbx", "out/level.xml"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The .xml file is reported as not found, while the images are copied.
    EXPECT_EQ(run.out, NotFound({"in/Spot_Shape.xml"}));
    EXPECT_EQ(StockOf(work.Path(), "out"), before);
    std::set<std::string> textures;
    for (const auto& [name, kind] : StockOf(work / "out/level_Data/Textures"))
        textures.insert(name);
    // The stem counts across extensions: the jpg gets _1 beside the png, and the generated png and
    // its parameter file take _2, so neither overwrites a copied file.
    EXPECT_EQ(textures, (std::set<std::string>{"Spot_Shape.png", "Spot_Shape_1.jpg",
                                               "Spot_Shape_2.png", "Spot_Shape_2.xml"}));
    EXPECT_EQ(ReadWhole(work / "out/level_Data/Textures/Spot_Shape.png"), "copied png");
    EXPECT_EQ(ReadWhole(work / "out/level_Data/Textures/Spot_Shape_1.jpg"), "copied jpg");
    EXPECT_NE(ReadWhole(work / "out/level_Data/Textures/Spot_Shape_2.xml").find("<texture>"),
              std::string::npos);
    EXPECT_NE(ReadWhole(work / "out/level_Data/Materials/B.xml")
                  .find("name=\"level_Data/Textures/Spot_Shape_1.jpg\""),
              std::string::npos);
    // The light's generated texture is the one referenced from the scene, not the copied
    // Spot_Shape.png.
    EXPECT_NE(ReadWhole(work / "out/level.xml")
                  .find("value=\"Texture2D;level_Data/Textures/Spot_Shape_2.png\""),
              std::string::npos);
}

namespace
{

// A 6.1 ASCII file with one bone whose translation is printed as given: under a decimal-comma
// locale "-1,95948377523791e-008" stands for -1.95948377523791e-008.
std::string BoneFbx(const std::vector<std::string>& translation)
{
    // The 6.1 form: Properties60 and a connection by object names instead of numeric ids.
    kit_test::AsciiFbxWriter w("6.1.0");
    w.HeaderExtension(6100);
    kit_test::WriteDefinitions(w, {"Model"});
    w.Begin("Objects");
    w.Begin("Model").String("Model::Bone").String("Limb");
    w.Begin("Version").Int(232).End();
    w.Begin("Properties60");
    w.Begin("Property").String("Lcl Translation").String("Lcl Translation").String("A+");
    for (const std::string& value : translation)
        w.Token(value);
    w.End();
    w.End();
    w.End();
    w.End();
    w.Begin("Connections");
    w.Begin("Connect").String("OO").String("Model::Bone").String("Model::Scene").End();
    w.End();
    return w.Text();
}

} // namespace

TEST_F(ProgramTest, NumbersWrittenWithDecimalCommasEndTheRunWithOneLine)
{
    work.Write("point.fbx", BoneFbx({"-1.95948377523791e-008", "0", "0"}));
    const ProgramEnd read = Run({"point.fbx", "point.xml"});
    EXPECT_EQ(read.exitCode, 0) << read.err;
    // The dot spelling converts, and the value is written with six significant digits.
    EXPECT_NE(ReadWhole(work / "point.xml").find("value=\"-1.95948e-08 0 0\""), std::string::npos)
        << ReadWhole(work / "point.xml");

    work.Write("comma.fbx", BoneFbx({"-1,95948377523791e-008", "0", "0"}));
    const auto before = StockOf(work.Path());
    const ProgramEnd refused = Run({"comma.fbx", "comma.xml"});
    EXPECT_EQ(refused.exitCode, 1);
    // The message names the property that holds the comma number.
    EXPECT_EQ(refused.err, "Failed to open input file comma.fbx: Numbers written with decimal "
                           "commas are unreadable (property \"Lcl Translation\")\n");
    EXPECT_EQ(refused.out, "");
    // The refused run writes nothing: the snapshot taken before it is unchanged.
    EXPECT_EQ(StockOf(work.Path()), before);
}
