// Private temporary folders: made for the owner alone, removed with their list, and handed over
// with it.
#include "foundation/KitPath.h"
#include "foundation/TempFolderList.h"

#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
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
