// The system's pseudo-file systems, and where a folder may be made beside a file: the rule is
// tried on a stand-in root in a scratch folder, never on the system's own.
#include "foundation/SystemRoots.h"

#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

using namespace kit;
namespace fs = std::filesystem;

TEST(SystemRoots, ARootAndWhatLiesBelowIt)
{
    const struct
    {
        const char* path;
        bool inside;
    } cases[] = {
        {"/proc", true}, {"/proc/self/fd/3", true}, {"/sys/kernel", true},  {"/dev/stdin", true},
        {"/dev", true},  {"/device/a.png", false},  {"/home/dev/a", false}, {"/procfs", false},
        {"/", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LiesInSystemRoot(c.path), c.inside) << c.path;
}

// "dev" in a scratch folder stands in for /dev: a file named through it gets no folder beside
// it, wherever it leads, nor does a file that lies in it or anything that is no regular file.
TEST(SystemRoots, AFolderIsMadeBesideARegularFileOutsideTheRootsOnly)
{
    ScratchFolder scratch;
    fs::create_directories(scratch / "dev");
    fs::create_directories(scratch / "in");
    scratch.Write("in/scene.fbx", "x");
    scratch.Write("dev/inside.fbx", "x");
    fs::create_symlink(scratch / "in/scene.fbx", scratch / "dev/stdin");
    fs::create_symlink(scratch / "dev/inside.fbx", scratch / "in/link.fbx");
    fs::create_directory_symlink(scratch / "dev", scratch / "in/devices");
    fs::create_directory_symlink(scratch / "in", scratch / "dev/in");
    mkfifo((scratch / "in/pipe.fbx").c_str(), 0600);
    const std::string root = fs::canonical(scratch / "dev").string();
    const std::vector<std::string_view> roots{root};

    const struct
    {
        std::string path;
        bool beside;
    } cases[] = {
        {scratch / "in/scene.fbx", true},    {scratch / "dev/in/scene.fbx", true},
        {scratch / "dev/stdin", false},      {scratch / "dev/inside.fbx", false},
        {scratch / "in/link.fbx", false},    {scratch / "in/devices/stdin", false},
        {scratch / "in/pipe.fbx", false},    {scratch / "in", false},
        {scratch / "in/missing.fbx", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MayMakeFolderBeside(c.path.c_str(), roots), c.beside) << c.path;
}
