// What a run may replace and copy, tried with the program itself: the output never replaces
// the input, the settings file, anything of the running system's or anything that is no file
// or folder, and texture names copy only image files, judged by the file they lead to.
#include "FolderStock.h"
#include "OutputScenes.h"
#include "ProgramRunFixture.h"

#include "converter/FbxImporterException.h"
#include "converter/ImageSource.h"
#include "converter/OutputChecks.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

using converter_test::ProgramEnd;
using converter_test::ReadWhole;
using converter_test::SampleFbx;
using converter_test::StockOf;
using converter_test::TexturedCubesFbx;
namespace fs = std::filesystem;

namespace
{

// A socket file at the path, as a server leaves one.
bool MakeSocket(const std::string& path)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (fd < 0 || path.size() >= sizeof address.sun_path)
        return false;
    path.copy(address.sun_path, path.size());
    const bool made = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return made;
}

// The terminal side of a new pseudo-terminal, its other side open in the descriptor; empty
// where the system has none to give.
std::string OpenTerminal(int& controller)
{
    controller = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    const char* terminal = controller >= 0 && grantpt(controller) == 0 && unlockpt(controller) == 0
                               ? ptsname(controller)
                               : nullptr;
    return terminal ? terminal : "";
}

// Whether nothing waits to be read at the descriptor (an end of file, or nothing yet).
bool NothingToRead(int fd)
{
    char byte;
    return read(fd, &byte, 1) <= 0;
}

} // namespace

class OutputSafetyTest : public converter_test::ProgramRunFixture
{
protected:
    // The run to out.xml added that and out_Data, whose textures are the one image with the
    // bytes, and changed nothing else the stock taken before it holds.
    void ExpectTheOutputAddedWithOneTexture(const std::map<std::string, std::string>& before,
                                            const std::string& texture, const std::string& bytes)
    {
        auto after = StockOf(work.Path(), "out_Data");
        EXPECT_EQ(after.erase("out.xml") + after.erase("out_Data"), 2u);
        EXPECT_EQ(after, before);
        const auto textures = StockOf(work / "out_Data/Textures");
        EXPECT_EQ(textures.size(), 1u);
        EXPECT_EQ(ReadWhole(work / ("out_Data/Textures/" + texture)), bytes);
    }
};

// However the scene file is named, it is never the input or the settings file, and the old
// resource folder that goes as a whole holds neither; nothing at all is touched then.
TEST_F(OutputSafetyTest, TheOutputNeverReplacesTheInputOrTheSettings)
{
    work.Write("in.fbx", SampleFbx());
    work.Write("s.xml", "<settings />");
    fs::create_hard_link(work / "in.fbx", work / "hard.xml");
    fs::create_symlink("in.fbx", work / "link.xml");
    fs::create_directories(work / "old_Data/deep");
    work.Write("old_Data/in.fbx", SampleFbx());
    work.Write("old_Data/deep/s.xml", "<settings />");
    fs::create_directory_symlink("old_Data", work / "alias");
    const auto before = StockOf(work.Path());
    const struct
    {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{"in.fbx", "in.fbx"}, "Output file is the input file: 'in.fbx'"},
        {{"in.fbx", "./in.fbx"}, "Output file is the input file: './in.fbx'"},
        {{"./in.fbx", work / "in.fbx"}, "Output file is the input file: '" + work / "in.fbx'"},
        {{"in.fbx", "hard.xml"}, "Output file is the input file: 'hard.xml'"},
        {{"in.fbx", "link.xml"}, "Output file is the input file: 'link.xml'"},
        {{"in.fbx", "s.xml", "s.xml"}, "Output file is the settings file: 's.xml'"},
        {{"old_Data/in.fbx", "old.xml"},
         "Input file lies in the resource directory the output replaces: 'old_Data'"},
        {{"alias/in.fbx", "old.xml"},
         "Input file lies in the resource directory the output replaces: 'old_Data'"},
        {{"in.fbx", work / "old.xml", "alias/deep/s.xml"},
         "Settings file lies in the resource directory the output replaces: '" +
             work / "old_Data'"},
    };
    for (const auto& c : cases)
    {
        const ProgramEnd end = Run(c.arguments);
        EXPECT_EQ(end.exitCode, 1) << c.message;
        EXPECT_EQ(end.err, c.message + "\n");
        EXPECT_EQ(end.out, "");
        EXPECT_EQ(StockOf(work.Path()), before) << c.message;
    }

    // A link in the resource folder's place goes alone: what it leads to stays, input included.
    fs::create_directory_symlink("old_Data", work / "linked_Data");
    const ProgramEnd end = Run({"linked_Data/in.fbx", "linked.xml", "old_Data/deep/s.xml"});
    EXPECT_EQ(end.exitCode, 0) << end.err;
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(work / "linked_Data")));
    EXPECT_TRUE(fs::is_regular_file(work / "linked_Data/Models/Cube.mdl"));
    auto after = StockOf(work.Path(), "linked_Data");
    after.erase("linked.xml");
    after.erase("linked_Data");
    EXPECT_EQ(after, before);
}

// A scene name that is a folder, a pipe, a socket or a device, and a resource folder name that
// is a file, a pipe or a device, are refused before anything is touched: replacing them would
// replace what they are (as root, "/dev/null" itself).
TEST_F(OutputSafetyTest, NamesOfSpecialFilesAreNeverReplaced)
{
    work.Write("in.fbx", SampleFbx());
    fs::create_directory(work / "folder.xml");
    ASSERT_EQ(mkfifo((work / "pipe.xml").c_str(), 0600), 0);
    ASSERT_TRUE(MakeSocket(work / "socket.xml"));
    work.Write("file_Data", "a file");
    ASSERT_EQ(mkfifo((work / "pipe_Data").c_str(), 0600), 0);
    struct Case
    {
        std::string output;
        std::string message;
    };
    std::vector<Case> cases = {
        {"folder.xml", "Failed to open file folder.xml: Is a directory"},
        {"pipe.xml", "Failed to open file pipe.xml: Not a regular file"},
        {"socket.xml", "Failed to open file socket.xml: Not a regular file"},
        {"file.xml", "Failed create resource directory file_Data: Not a directory"},
        {"pipe", "Failed create resource directory pipe_Data: Not a directory"},
    };
    // A device node of its own (the null device's numbers) where the system allows making one.
    if (mknod((work / "device.xml").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0 &&
        mknod((work / "device_Data").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0)
    {
        cases.push_back({"device.xml", "Failed to open file device.xml: Not a regular file"});
        cases.push_back({"sub/../device.nul",
                         "Failed create resource directory sub/../device_Data: Not a directory"});
        fs::create_directory(work / "sub");
    }
    // A scene name that leads to one of them through links, as /dev/stdout leads to whatever
    // the standard output is, is refused as the thing itself.
    const struct
    {
        const char* link;
        std::string target;
        const char* reason;
    } links[] = {
        {"to-folder.xml", "folder.xml", "Is a directory"},
        {"to-pipe.xml", "pipe.xml", "Not a regular file"},
        {"to-socket.xml", "socket.xml", "Not a regular file"},
        {"to-null.xml", "/dev/null", "Leads into system folder /dev"},
        {"chain.xml", "to-pipe.xml", "Not a regular file"},
    };
    for (const auto& link : links)
    {
        fs::create_symlink(link.target, work / link.link);
        cases.push_back(
            {link.link, std::string("Failed to open file ") + link.link + ": " + link.reason});
    }
    const auto before = StockOf(work.Path());
    for (const Case& c : cases)
    {
        const ProgramEnd end = Run({"in.fbx", c.output});
        EXPECT_EQ(end.exitCode, 1) << c.output;
        EXPECT_EQ(end.err, c.message + "\n");
        EXPECT_EQ(StockOf(work.Path()), before) << c.output;
    }
}

// A link to the standard output (as /dev/stdout is) is refused with one line whatever the
// standard output is, a file included, and nothing is touched: the link stays, no resource
// folder is made beside it, and nothing reaches the standard output.
TEST_F(OutputSafetyTest, ALinkToTheStandardOutputIsRefusedWhateverItLeadsTo)
{
    work.Write("in.fbx", SampleFbx());
    fs::create_symlink("/proc/self/fd/1", work / "stdout.xml");
    const auto before = StockOf(work.Path());
    const std::string redirected = capture.Write("redirected.txt", "kept");
    ASSERT_EQ(mkfifo((capture / "pipe").c_str(), 0600), 0);
    // Open for reading first, so that the program's open for writing does not wait.
    const int pipeReader = open((capture / "pipe").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(pipeReader, 0);
    int controller = -1;
    const std::string terminal = OpenTerminal(controller);
    struct Output
    {
        std::string path;
        // Where what reached it could be read, or -1.
        int reader;
    };
    std::vector<Output> outputs = {{capture / "pipe", pipeReader}};
    if (fs::is_character_file("/dev/null"))
        outputs.push_back({"/dev/null", -1});
    if (!terminal.empty())
        outputs.push_back({terminal, controller});
    // Last: were it replaced, the link would be gone for the others.
    outputs.push_back({redirected, -1});
    for (const Output& output : outputs)
    {
        converter_test::ProgramStart start;
        start.standardOutput = output.path;
        converter_test::ProgramProcess run({"in.fbx", "stdout.xml"}, work.Path(), capture.Path(),
                                           start);
        const ProgramEnd& end = run.Finish();
        EXPECT_EQ(end.exitCode, 1) << output.path;
        EXPECT_EQ(end.err, "Failed to open file stdout.xml: Leads into system folder /proc\n")
            << output.path;
        EXPECT_EQ(StockOf(work.Path()), before) << output.path;
        EXPECT_TRUE(output.reader < 0 || NothingToRead(output.reader)) << output.path;
    }
    EXPECT_EQ(ReadWhole(redirected), "kept");
    close(pipeReader);
    if (controller >= 0)
        close(controller);
}

// A scene name in /dev, or in a folder that leads there, and a resource folder name that leads
// into /proc, are refused with one line before anything is touched. The names do not exist in
// /dev: where the refusal failed, a run as root would make them, so each is first seen refused
// by the check itself, and the program runs only then.
TEST_F(OutputSafetyTest, NamesLeadingIntoSystemFoldersAreRefused)
{
    if (!fs::is_directory("/dev"))
        GTEST_SKIP() << "no /dev to name";
    const std::string leaf = "kestrova-test-" + std::to_string(getpid());
    work.Write("in.fbx", SampleFbx());
    fs::create_directory_symlink("/dev", work / "devices");
    fs::create_symlink("/proc/self/fd", work / "fd_Data");
    fs::create_symlink("fd_Data", work / "hop_Data");
    const auto before = StockOf(work.Path());
    const struct
    {
        std::string output;
        std::string message;
    } cases[] = {
        {"/dev/" + leaf + ".xml",
         "Failed to open file /dev/" + leaf + ".xml: Leads into system folder /dev"},
        {"devices/" + leaf + ".xml",
         "Failed to open file devices/" + leaf + ".xml: Leads into system folder /dev"},
        {"fd.xml", "Failed create resource directory fd_Data: Leads into system folder /proc"},
        {"hop.xml", "Failed create resource directory hop_Data: Leads into system folder /proc"},
    };
    for (const auto& c : cases)
    {
        ConversionOptions options;
        options.outputName = (fs::path(work.Path()) / c.output).string();
        ASSERT_THROW(CheckOutputKinds(options.outputName, ResolveRunDirectories(options)),
                     FbxImporterException)
            << c.output;
        const ProgramEnd end = Run({"in.fbx", c.output});
        EXPECT_EQ(end.exitCode, 1) << c.output;
        EXPECT_EQ(end.err, c.message + "\n");
        EXPECT_EQ(StockOf(work.Path()), before) << c.output;
    }
    for (const auto& entry : fs::directory_iterator("/dev"))
        EXPECT_EQ(entry.path().filename().string().find(leaf), std::string::npos) << entry.path();
}

// A scene name that is a link to a regular file, here or elsewhere, or a link that leads
// nowhere, is replaced by the new scene file as before; what the link led to stays as it was.
TEST_F(OutputSafetyTest, LinksToFilesOrToNothingAreReplaced)
{
    work.Write("in.fbx", SampleFbx());
    work.Write("old.txt", "old scene");
    fs::create_directory(work / "elsewhere");
    work.Write("elsewhere/old.txt", "old scene elsewhere");
    fs::create_symlink("old.txt", work / "to-file.xml");
    fs::create_symlink(work / "elsewhere/old.txt", work / "far.xml");
    fs::create_symlink("missing.txt", work / "dangling.xml");
    for (const char* output : {"to-file.xml", "far.xml", "dangling.xml"})
    {
        const ProgramEnd end = Run({"in.fbx", output});
        EXPECT_EQ(end.exitCode, 0) << end.err;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(work / output))) << output;
        EXPECT_NE(ReadWhole(work / output).find("<node"), std::string::npos) << output;
    }
    EXPECT_EQ(ReadWhole(work / "old.txt"), "old scene");
    EXPECT_EQ(ReadWhole(work / "elsewhere/old.txt"), "old scene elsewhere");
    EXPECT_FALSE(fs::exists(work / "missing.txt"));
}

// A texture name is judged by the file it leads to, links resolved: a link named as an image
// that leads to any other file is not copied; one that leads to an image is, under the name
// the input uses.
TEST_F(OutputSafetyTest, TextureLinksCopyOnlyTheImagesTheyLeadTo)
{
    fs::create_directories(work / "in");
    fs::create_directories(work / "art");
    work.Write("secret.txt", "secret");
    work.Write("art/real.jpg", "a real image");
    fs::create_symlink("../secret.txt", work / "in/wood.png");
    fs::create_symlink("wood.png", work / "in/chained.png");
    fs::create_symlink("../art/real.jpg", work / "in/x.png");
    fs::create_symlink("/etc", work / "in/etc");
    work.Write("in/scene.fbx", TexturedCubesFbx({{"A", "Wood", "wood.png"},
                                                 {"B", "Chained", "chained.png"},
                                                 {"C", "X", "x.png"},
                                                 {"D", "Etc", "etc/hostname"}}));
    const auto before = StockOf(work.Path());

    const ProgramEnd end = Run({"in/scene.fbx", "out.xml"});
    EXPECT_EQ(end.exitCode, 0) << end.err;
    EXPECT_EQ(end.err, "");
    EXPECT_EQ(end.out, "Can't find texture: 'in/wood.png'\n"
                       "Can't find texture: 'in/chained.png'\n"
                       "Can't find texture: 'in/etc/hostname'\n");
    ExpectTheOutputAddedWithOneTexture(before, "x.png", "a real image");
}

// An image file larger than the bound (here a sparse one, which takes no room on disk) is
// reported like a missing texture, with the reason, and not copied; the run goes on.
TEST_F(OutputSafetyTest, ImagesLargerThanTheBoundAreLeftOut)
{
    fs::create_directories(work / "in");
    work.Write("in/small.png", "small image");
    work.Write("in/huge.png", "");
    fs::resize_file(work / "in/huge.png", kMaxImageFileBytes + 1);
    work.Write("in/scene.fbx",
               TexturedCubesFbx({{"A", "Huge", "huge.png"}, {"B", "Small", "small.png"}}));
    const auto before = StockOf(work.Path());

    const ProgramEnd end = Run({"in/scene.fbx", "out.xml"});
    EXPECT_EQ(end.exitCode, 0) << end.err;
    EXPECT_EQ(end.err, "");
    EXPECT_EQ(end.out, "Can't find texture: 'in/huge.png': File larger than 2 GiB\n");
    ExpectTheOutputAddedWithOneTexture(before, "small.png", "small image");
    EXPECT_TRUE(fs::is_regular_file(work / "out_Data/Materials/Huge.xml"));
}
