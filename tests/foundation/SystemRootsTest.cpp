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

// "dev" and "proc" in a scratch folder stand in for the system's: a name meets a root when any
// step of its way, links followed one hop at a time, lies in one, wherever the way ends.
TEST(SystemRoots, ANameMeetsARootOnAnyStepOfItsWay)
{
    ScratchFolder scratch;
    for (const char* folder : {"dev", "proc/42/fd", "in"})
        fs::create_directories(scratch / folder);
    const std::string dev = fs::canonical(scratch / "dev").string();
    const std::string proc = fs::canonical(scratch / "proc").string();
    const std::string in = fs::canonical(scratch / "in").string();
    scratch.Write("in/scene.xml", "x");
    scratch.Write("in/redirected.txt", "x");
    // As the system's: "self" names the process, its fd/1 leads to the standard output's file.
    fs::create_directory_symlink("42", proc + "/self");
    fs::create_symlink(in + "/redirected.txt", proc + "/42/fd/1");
    fs::create_symlink(proc + "/self/fd/1", dev + "/stdout");
    fs::create_symlink(proc + "/self/fd/1", in + "/stdout.xml");
    fs::create_symlink(dev + "/stdout", in + "/via-dev.xml");
    fs::create_directory_symlink(dev, in + "/devices");
    fs::create_symlink("scene.xml", in + "/near.xml");
    fs::create_symlink(in + "/near.xml", in + "/far.xml");
    fs::create_symlink("missing.xml", in + "/dangling.xml");
    fs::create_symlink("loop.xml", in + "/loop.xml");
    const std::vector<std::string_view> roots{dev, proc};

    const struct
    {
        std::string path;
        std::string root;
    } cases[] = {
        {in + "/scene.xml", ""},
        {in + "/new.xml", ""},
        {in + "/far.xml", ""},
        {in + "/dangling.xml", ""},
        {in + "/loop.xml", ""},
        {in + "/missing/../scene.xml", ""},
        {dev, dev},
        {dev + "/new.xml", dev},
        {dev + "/stdout", dev},
        {in + "/stdout.xml", proc},
        {in + "/via-dev.xml", dev},
        {in + "/devices/new.xml", dev},
        {in + "/devices", dev},
        {in + "/missing/../../dev/new.xml", dev},
        {proc + "/self/fd/1", proc},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SystemRootOnTheWay(c.path, roots), c.root) << c.path;
}

// The system's own roots, only looked at: /dev/stdout and a link to /proc/self/fd/1 meet them
// whatever the standard output is.
TEST(SystemRoots, TheStandardOutputsNamesMeetTheSystemsRoots)
{
    ScratchFolder scratch;
    fs::create_symlink("/proc/self/fd/1", scratch / "stdout.xml");
    const struct
    {
        std::string path;
        std::string root;
    } cases[] = {
        {"/dev/stdout", "/dev"},           {"/proc/self/fd/1", "/proc"}, {"/sys/kernel", "/sys"},
        {scratch / "stdout.xml", "/proc"}, {scratch / "new.xml", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SystemRootOnTheWay(c.path), c.root) << c.path;
}
