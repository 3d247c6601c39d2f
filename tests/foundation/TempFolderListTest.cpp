// Private temporary folders: made for the owner alone, removed with their list, handed over
// with it, and removed by a later list or a stop when their process can no longer.
#include "foundation/KitPath.h"
#include "foundation/TempFolderList.h"

#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

using namespace kit;
namespace fs = std::filesystem;

namespace
{
// Makes the kit's temporary folder a scratch folder while it lives.
class TempFolderOverride
{
public:
    TempFolderOverride() { KitPath::OverrideTempFolder(scratch_.Path().c_str()); }
    ~TempFolderOverride() { KitPath::OverrideTempFolder(nullptr); }
    const ScratchFolder& Scratch() const { return scratch_; }

private:
    ScratchFolder scratch_;
};

int FolderCount(const std::string& folder)
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder))
        ++count;
    return count;
}
} // namespace

TEST(TempFolderList, FoldersAreTheOwnersAloneAndGoWithTheList)
{
    TempFolderOverride temp;
    std::string made;
    {
        TempFolderList list;
        made = list.Make("kestrova-media-").ConstChars();
        ASSERT_EQ(made.rfind(temp.Scratch() / "kestrova-media-", 0), 0u) << made;
        EXPECT_EQ(made.back(), '/');
        EXPECT_EQ(list.PathAt(0) + "/", made);
        EXPECT_EQ(fs::status(made).permissions() & fs::perms::all, fs::perms::owner_all);
        // What is put in it goes with it.
        fs::create_directories(made + "Scene.fbm/1");
        std::ofstream(made + "Scene.fbm/a.png") << "x";
        EXPECT_NE(list.Make("kestrova-media-"), made.c_str());
        EXPECT_EQ(list.Count(), 2);
    }
    EXPECT_FALSE(fs::exists(made));
    EXPECT_EQ(FolderCount(temp.Scratch().Path()), 0);
}

TEST(TempFolderList, AListHandedOverTakesItsFoldersAlong)
{
    TempFolderOverride temp;
    TempFolderList kept;
    std::string first;
    std::string second;
    {
        TempFolderList made;
        first = made.Make("a-").ConstChars();
        TempFolderList other;
        second = other.Make("b-").ConstChars();
        made.TakeOver(other);
        EXPECT_EQ(other.Count(), 0);
        kept = std::move(made);
    }
    EXPECT_EQ(kept.Count(), 2);
    EXPECT_TRUE(fs::is_directory(first));
    EXPECT_TRUE(fs::is_directory(second));
    kept.RemoveAll();
    EXPECT_EQ(kept.Count(), 0);
    EXPECT_EQ(FolderCount(temp.Scratch().Path()), 0);
}

TEST(TempFolderList, NoFolderWhereNoneCanBeMade)
{
    TempFolderOverride temp;
    KitPath::OverrideTempFolder((temp.Scratch() / "missing/").c_str());
    TempFolderList list;
    EXPECT_STREQ(list.Make("x-"), "");
    EXPECT_EQ(list.Count(), 0);
}

// A folder of the prefix that nobody holds was left by a process that was killed: the next list
// to make one there removes it. A folder held by a living process, and names of any other form,
// stay.
TEST(TempFolderList, FoldersOfKilledProcessesGoWithTheNextOne)
{
    TempFolderOverride temp;
    const ScratchFolder& scratch = temp.Scratch();
    for (const char* name : {"kestrova-media-Left01", "kestrova-media-Held01",
                             "kestrova-media-long001", "kestrova-other-Left02"})
        fs::create_directories(scratch / name);
    fs::create_directories(scratch / "kestrova-media-Left01/scene.fbm");
    std::ofstream(scratch / "kestrova-media-Left01/scene.fbm/a.png") << "x";
    std::ofstream(scratch / "kestrova-media-File01") << "a file";
    const int held = open((scratch / "kestrova-media-Held01").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(flock(held, LOCK_EX), 0);

    TempFolderList list;
    const std::string made = list.Make("kestrova-media-").ConstChars();
    ASSERT_FALSE(made.empty());
    EXPECT_FALSE(fs::exists(scratch / "kestrova-media-Left01"));
    for (const char* name : {"kestrova-media-Held01", "kestrova-media-long001",
                             "kestrova-other-Left02", "kestrova-media-File01"})
        EXPECT_TRUE(fs::exists(scratch / name)) << name;
    close(held);

    // A folder of a living list is held: another list does not take it for stale.
    TempFolderList other;
    ASSERT_FALSE(std::string(other.Make("kestrova-media-").ConstChars()).empty());
    EXPECT_TRUE(fs::is_directory(made));
}

// A stop removes the folders of every list, and no folder is made after it. The stop keeps
// folders from being made until the process ends: it runs in a process of its own.
TEST(TempFolderList, AStopRemovesEveryFolder)
{
    TempFolderOverride temp;
    EXPECT_EXIT(
        {
            TempFolderList first;
            TempFolderList second;
            const std::string made = first.Make("kestrova-media-").ConstChars();
            second.Make("kestrova-media-");
            std::ofstream(made + "a.png") << "x";
            TempFolderList::RemoveAllForStop();
            std::_Exit(FolderCount(temp.Scratch().Path()) == 0 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
