/*
 * Checks that FilePresence answers whether a path exists as the file system does, taking
 * backslashes as separators and refusing empty and null paths, and that a folder it once found
 * missing stays missing to it until Forget is called.
 */
#include "foundation/ScratchFolder.h"
#include "fileio/FilePresence.h"

#include <gtest/gtest.h>

#include <filesystem>

using kit::FilePresence;

TEST(FilePresenceTest, FilesAreFoundAsTheFileSystemHasThem)
{
    ScratchFolder folder;
    std::filesystem::create_directories(folder / "art");
    folder.Write("art/wood.png", "png");
    FilePresence presence;
    EXPECT_TRUE(presence.Exists((folder / "art/wood.png").c_str()));
    EXPECT_TRUE(presence.Exists((folder / "art").c_str()));
    // A backslash separates folders as a slash does, so this names the file already found.
    EXPECT_TRUE(presence.Exists((folder / "art\\wood.png").c_str()));
    EXPECT_FALSE(presence.Exists((folder / "art/stone.png").c_str()));
    // A file made in a folder already found is seen.
    folder.Write("art/stone.png", "png");
    EXPECT_TRUE(presence.Exists((folder / "art/stone.png").c_str()));
    EXPECT_FALSE(presence.Exists((folder / "missing/wood.png").c_str()));
    EXPECT_FALSE(presence.Exists((folder / "missing/deeper/wood.png").c_str()));
    EXPECT_FALSE(presence.Exists(""));
    EXPECT_FALSE(presence.Exists(nullptr));
}

TEST(FilePresenceTest, AFolderFoundMissingStaysMissingUntilForgotten)
{
    ScratchFolder folder;
    FilePresence presence;
    EXPECT_FALSE(presence.Exists((folder / "media/clip.png").c_str()));
    std::filesystem::create_directories(folder / "media");
    folder.Write("media/clip.png", "png");
    // The folder was found missing before it was made, so the file stays unseen even though it now
    // exists; only after Forget is it looked up again.
    EXPECT_FALSE(presence.Exists((folder / "media/clip.png").c_str()));
    presence.Forget();
    EXPECT_TRUE(presence.Exists((folder / "media/clip.png").c_str()));
}
