// A run that cannot write its output says which file, by the path the user will look for it
// at (not the staging folder's), and the system's reason; the old output stays as it was and
// no staging folder is left. A full disk is played by a limit on the size of the files the
// program may write ("File too large"), a file that cannot be made by a folder in its place.
#include "ConverterFixture.h"
#include "FolderStock.h"
#include "OutputScenes.h"
#include "ProgramProcess.h"

#include "converter/FbxImporterException.h"
#include "engine/Material.h"
#include "foundation/ScratchFolder.h"
#include "geometry/FbxSurfaceLambert.h"
#include "scene/FbxLight.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using converter_test::ConverterTest;
using converter_test::GridFbx;
using converter_test::ProgramEnd;
using converter_test::ProgramProcess;
using converter_test::ProgramStart;
using converter_test::StagingFoldersIn;
using converter_test::StockOf;
using converter_test::TexturedCubesFbx;
namespace fs = std::filesystem;

TEST(SaveFailure, AFullDiskNamesTheFileAndTheReason)
{
    const ScratchFolder work;
    const ScratchFolder capture;
    fs::create_directories(work / "in");
    fs::create_directories(work / "small/s_Data/Models");
    work.Write("small/s.xml", "old scene");
    work.Write("small/s_Data/Models/old.mdl", "old model");
    work.Write("in/small.fbx", GridFbx(1));
    work.Write("in/large.fbx", GridFbx(64));
    work.Write("in/textured.fbx", TexturedCubesFbx({{"Cube", "Stone", "stone.png"}}));
    work.Write("in/stone.png", std::string(64 * 1024, 'p'));
    work.Write("in/walk.xml", "<settings><animation node=\"Grid\" name=\"walk\" from=\"0\" "
                              "to=\"3000\" /></settings>");
    const auto before = StockOf(work.Path());
    const struct
    {
        std::vector<std::string> arguments;
        rlim_t limit;
        std::string message;
    } cases[] = {
        {{"in/small.fbx", "small/s.xml"}, 256, "Failed to write scene small/s.xml"},
        {{"in/large.fbx", "small/s.xml"},
         32 * 1024,
         "Failed to write model small/s_Data/Models/Grid.mdl"},
        {{"in/textured.fbx", "small/s.xml"},
         16 * 1024,
         "Failed to copy image file in/stone.png to small/s_Data/Textures/stone.png"},
        {{"in/small.fbx", "small/s.xml", "in/walk.xml"},
         32 * 1024,
         "Failed to write animation small/s_Data/Animations/Grid_walk.xml"},
    };
    for (const auto& c : cases)
    {
        ProgramStart start;
        start.fileSizeLimit = c.limit;
        ProgramProcess program(c.arguments, work.Path(), capture.Path(), start);
        const ProgramEnd& end = program.Finish();
        EXPECT_EQ(end.exitCode, 1) << c.message;
        EXPECT_EQ(end.err, c.message + ": File too large\n");
        EXPECT_EQ(StockOf(work.Path()), before) << c.message;
    }
    EXPECT_TRUE(StagingFoldersIn(work / "small").empty());
}

class SaveFailureTest : public ConverterTest
{
};

// Each manager names the file it could not write below the directory it is told to show, with
// the system's reason: here a folder stands where the file would go.
TEST_F(SaveFailureTest, EveryResourceFailureNamesTheShownFileAndTheReason)
{
    RunGlobals& globals = Globals();
    kit::FbxLight* light = kit::FbxLight::MakeInContainer(scene, "light");
    const struct
    {
        std::function<void()> make;
        std::function<void()> save;
        std::string blocked;
        std::string message;
    } cases[] = {
        {[&]
         {
             Models().GetModel("Box", MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}),
                               ModelKey{kit::AffineMatrix(), 1});
         },
         [&] { globals.modelManager->SaveModels(); }, "Models/Box.mdl",
         "Failed to write model small/scene_Data/Models/Box.mdl"},
        {[&]
         {
             globals.materialManager->GetMaterial(
                 kit::FbxSurfaceLambert::MakeInContainer(scene, "Stone"), false);
         },
         [&] { globals.materialManager->SaveMaterials(); }, "Materials/Stone.xml",
         "Failed to write material small/scene_Data/Materials/Stone.xml"},
        {[&] { globals.animationManager->CreateAnimation("Walk"); },
         [&] { globals.animationManager->SaveAll(); }, "Animations/Walk.xml",
         "Failed to write animation small/scene_Data/Animations/Walk.xml"},
        {[&] { globals.textureManager->GetRampTexture("Lamp", light); },
         [&] { globals.textureManager->SaveTextures(); }, "Textures/Lamp_Ramp.png",
         "Failed to save png file small/scene_Data/Textures/Lamp_Ramp.png"},
        {[] {}, [&] { globals.textureManager->SaveTextures(); }, "Textures/Lamp_Ramp.xml",
         "Failed to write xml desc small/scene_Data/Textures/Lamp_Ramp.xml"},
    };
    globals.modelManager->SetShownDirectory("small/");
    globals.materialManager->SetShownDirectory("small/");
    globals.animationManager->SetShownDirectory("small/");
    globals.textureManager->SetShownDirectory("small/");
    for (const auto& c : cases)
    {
        c.make();
        fs::create_directories(folder / ("scene_Data/" + c.blocked));
        try
        {
            c.save();
            ADD_FAILURE() << "saved " << c.blocked;
        }
        catch (const FbxImporterException& error)
        {
            EXPECT_EQ(error.Message(), c.message + ": Is a directory");
        }
        fs::remove(folder / ("scene_Data/" + c.blocked));
    }
}
