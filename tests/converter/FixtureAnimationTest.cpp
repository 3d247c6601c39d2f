/*
 * Converts two real fixture files with a settings file that asks for one clip named "all" over
 * frames 0 to 40, then loads the written clip back through the engine's own animation loader. The
 * test passes for a file when at least one track whose name begins with "#" holds more than two
 * keys. It also checks that the "default" clip file is written beside it. Each file is copied into
 * a scratch folder first, so the conversion writes only there.
 */
#include "ProgramRun.h"

#include "converter/ConversionDriver.h"
#include "engine/Context.h"
#include "engine/ObjectAnimation.h"
#include "engine/VectorBuffer.h"
#include "foundation/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

using converter_test::ReadWhole;
namespace fs = std::filesystem;

namespace
{

// The tracks of a written animation file, by name, with their key counts.
std::vector<std::pair<std::string, std::size_t>> TracksOf(const std::string& path)
{
    Urho3D::SharedPtr<Urho3D::Context> context(new Urho3D::Context());
    Urho3D::ObjectAnimation animation(context);
    const std::string text = ReadWhole(path);
    Urho3D::VectorBuffer buffer;
    buffer.Write(text.data(), text.size());
    // Writing moves the buffer's position past the bytes, so this seek is needed for Load to read
    // from the start.
    buffer.Seek(0);
    std::vector<std::pair<std::string, std::size_t>> tracks;
    // On a failed load the list stays empty, so the caller finds no sampled track and prints the
    // file's text.
    if (!animation.Load(buffer))
        return tracks;
    for (const Urho3D::AttributeAnimationTrack& track : animation.GetTracks())
        tracks.emplace_back(track.name_, track.animation_->GetKeyFrames().size());
    return tracks;
}

} // namespace

TEST(FixtureAnimation, StacksOfRealFilesAreSampled)
{
    // The cube moves in the first stack; the skeleton's joints turn.
    for (const char* file : {"animation_multi_clip_7500_ascii.fbx", "skinning_7700_ascii.fbx"})
    {
        SCOPED_TRACE(file);
        ScratchFolder folder;
        const std::string input = folder / file;
        fs::copy_file(std::string(KESTROVA_FIXTURES) + "/" + file, input);
        folder.Write("settings.xml", "<settings><animation name=\"all\" from=\"0\" to=\"40\" />"
                                     "</settings>");
        ConversionOptions options;
        options.inputName = input;
        options.outputName = folder / "scene.xml";
        options.settingsName = folder / "settings.xml";
        ASSERT_NO_THROW(RunConversion(options));
        const auto tracks = TracksOf(folder / "scene_Data/Animations/scene_all.xml");
        bool sampled = false;
        for (const auto& [name, keys] : tracks)
            sampled = sampled || (name.rfind("#", 0) == 0 && keys > 2);
        EXPECT_TRUE(sampled) << ReadWhole(folder / "scene_Data/Animations/scene_all.xml");
        EXPECT_TRUE(fs::is_regular_file(folder / "scene_Data/Animations/scene_default.xml"));
    }
}
