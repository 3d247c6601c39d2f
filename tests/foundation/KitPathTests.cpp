/*
 * Tests pin down the path helpers. They cover KitPath's string rules (normalizing, joining,
 * relative paths, extensions, segments, roots and relativity), its in-place split and the checked
 * join that keeps a name inside a folder. They also cover filesystem operations, process folders,
 * FolderIterator listings and KitModule library loading. The string rules run as a table of
 * PathCase rows through Apply, which maps each Op to one KitPath call and returns its KitString
 * for a text comparison. Filesystem tests work inside a ScratchFolder, and the ones that change
 * the environment, the working folder or the temp folder override set them back before they end.
 */
#include "foundation/FolderIterator.h"
#include "foundation/KitModule.h"
#include "foundation/KitPath.h"

#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace kit;

namespace
{
// Each value selects the call Apply makes. IsRelative answers as "yes" or "no" text so that every
// row can hold a text result.
enum class Op
{
    Normalize,
    Join,
    JoinClean,
    Relative,
    RelativeFile,
    ReplaceExtension,
    FolderPart,
    NamePart,
    NameNoExtension,
    ExtensionPart,
    RootPart,
    IsRelative,
};

// second is null for operations that take one argument; a failure message prints it only when it
// is set.
struct PathCase
{
    Op op;
    const char* first;
    const char* second;
    const char* expected;
};

// The last return is reached only by a value outside the enum.
KitString Apply(const PathCase& c)
{
    switch (c.op)
    {
    case Op::Normalize:
        return KitPath::Normalize(c.first);
    case Op::Join:
        // The third argument chooses whether the joined path is cleaned; the JoinClean rows fold
        // "." and "..", the Join rows do not.
        return KitPath::JoinFolderAndName(c.first, c.second, false);
    case Op::JoinClean:
        return KitPath::JoinFolderAndName(c.first, c.second, true);
    case Op::Relative:
        return KitPath::RelativeFolderPath(c.first, c.second);
    case Op::RelativeFile:
        return KitPath::RelativeFileName(c.first, c.second);
    case Op::ReplaceExtension:
        return KitPath::ReplaceExtension(c.first, c.second);
    case Op::FolderPart:
        return KitPath::FolderPart(c.first);
    case Op::NamePart:
        // true keeps the extension; NameNoExtension passes false.
        return KitPath::NamePart(c.first, true);
    case Op::NameNoExtension:
        return KitPath::NamePart(c.first, false);
    case Op::ExtensionPart:
        return KitPath::ExtensionPart(c.first);
    case Op::RootPart:
        return KitPath::RootPart(c.first);
    case Op::IsRelative:
        return KitString(KitPath::IsRelativeName(c.first) ? "yes" : "no");
    }
    return KitString();
}
} // namespace

TEST(KitPath, PathRules)
{
    // Worked rows: "C:/a/./b/../c/" drops ".", cancels "b/..", then drops the trailing "/" to give
    // "C:/a/c". "../x/../../y" cancels "x/.." and keeps two leading "..". "C:\..\x" climbs above
    // its root and yields "". In the case-sensitive relative row the drives match but "a" and "A"
    // differ, so the path climbs two folders and comes down through "A/B".
    const PathCase cases[] = {
        // Cleaning: "/" out, "." and ".." folded, roots kept, climbing above a root refused.
        {Op::Normalize, "C:/a/./b/../c/", nullptr, "C:/a/c"},
        {Op::Normalize, "C:\\a\\.\\b\\..\\c\\", nullptr, "C:/a/c"},
        {Op::Normalize, "../x/../../y", nullptr, "../../y"},
        {Op::Normalize, "C:\\..\\x", nullptr, ""},
        {Op::Normalize, "C:/", nullptr, "C:/"},
        {Op::Normalize, "//srv/share/d", nullptr, "//srv/share/d"},
        {Op::Normalize, "\\\\srv\\share\\d", nullptr, "//srv/share/d"},
        {Op::Normalize, "/a/b", nullptr, "/a/b"},
        {Op::Normalize, "\\a\\b", nullptr, "/a/b"},
        {Op::Normalize, "/a/../..", nullptr, ""},
        {Op::Normalize, "/", nullptr, "/"},
        {Op::Normalize, "Dir//Sub/./File.FBX", nullptr, "Dir/Sub/File.FBX"},
        {Op::Normalize, ".", nullptr, ""},
        {Op::Normalize, "", nullptr, ""},
        // A relative path stays relative when what folding leaves reads as a drive.
        {Op::Normalize, "a/../C:x", nullptr, "./C:x"},
        {Op::Normalize, "./c:\\x", nullptr, "./c:/x"},
        {Op::Normalize, "C:x", nullptr, "C:/x"},
        {Op::Normalize, "../C:x", nullptr, "../C:x"},
        // Joining: absolute names win; an empty folder adds nothing.
        {Op::Join, "dir", "f.fbx", "dir/f.fbx"},
        {Op::Join, "dir\\", "f.fbx", "dir/f.fbx"},
        {Op::Join, "", "f.fbx", "f.fbx"},
        {Op::Join, "dir", "D:/x.fbx", "D:/x.fbx"},
        {Op::Join, "dir", "/abs/x.fbx", "/abs/x.fbx"},
        {Op::JoinClean, "dir", "D:\\x.fbx", "D:/x.fbx"},
        {Op::JoinClean, "/base/sub", "..\\t\\a.png", "/base/t/a.png"},
        {Op::JoinClean, "", "./f.fbx", "f.fbx"},
        // A cleaned join folds the name's ".." into the folder, within the folder's root.
        {Op::JoinClean, "a", "../../x", "../x"},
        {Op::JoinClean, "a/b", "..", "a"},
        {Op::JoinClean, "a", "..", ""},
        {Op::JoinClean, "/a", "../../x", ""},
        {Op::JoinClean, "a", "../C:x", "./C:x"},
        {Op::JoinClean, "C:", "x", "C:/x"},
        {Op::JoinClean, "/", "x", "/x"},
        {Op::JoinClean, "\\\\srv\\share", "x\\.\\y", "//srv/share/x/y"},
        // Relative paths: segments are case-sensitive, drive letters are not.
        {Op::Relative, "C:/a/b/f.fbx", "C:/a/c/t.png", "../c/t.png"},
        {Op::Relative, "c:/a/b/f.fbx", "C:/A/B/t.png", "../../A/B/t.png"},
        {Op::Relative, "C:/a/b/f.fbx", "D:\\x\\t.png", "D:/x/t.png"},
        {Op::Relative, "/a/b/f.fbx", "/a/b/t.png", "t.png"},
        {Op::Relative, "/a/b/", "/a/b/c/t.png", "c/t.png"},
        {Op::Relative, "/a/b/f.fbx", "C:\\x\\t.png", "C:/x/t.png"},
        {Op::RelativeFile, "/a/b/f.fbx", "/a/x/../b/t.png", "t.png"},
        {Op::RelativeFile, "/a/b/f.fbx", "/a/c/t.png", "../c/t.png"},
        // Extensions: only the name's own extension is replaced.
        {Op::ReplaceExtension, "scene.fbx", ".fbm", "scene.fbm"},
        {Op::ReplaceExtension, "dir/scene", ".fbm", "dir/scene.fbm"},
        {Op::ReplaceExtension, "scene.fbx.d/scene.fbx", ".fbm", "scene.fbx.d/scene.fbm"},
        {Op::ReplaceExtension, "C:\\m\\a.fbx.fbx", ".fbm", "C:/m/a.fbx.fbm"},
        {Op::ExtensionPart, "my.dir/file", nullptr, ""},
        {Op::ExtensionPart, "my.dir\\file.Png", nullptr, "Png"},
        // Segments: "\" separates as "/" does.
        {Op::FolderPart, "a/b\\c", nullptr, "a/b"},
        {Op::FolderPart, "C:\\m\\t.png", nullptr, "C:/m"},
        {Op::FolderPart, "file", nullptr, ""},
        {Op::FolderPart, "/x", nullptr, "/"},
        {Op::NamePart, "C:\\m\\tex.png", nullptr, "tex.png"},
        {Op::NameNoExtension, "d/archive.tar.gz", nullptr, "archive.tar"},
        {Op::RootPart, "c:/x", nullptr, "C:"},
        {Op::RootPart, "\\\\srv\\share\\d\\e", nullptr, "//srv/share"},
        {Op::RootPart, "/usr/x", nullptr, "/"},
        {Op::RootPart, "a/b", nullptr, ""},
        // Absolute: a leading separator, a drive letter, or a network name.
        {Op::IsRelative, "a/b", nullptr, "yes"},
        {Op::IsRelative, "a:b/c", nullptr, "no"},
        {Op::IsRelative, "/a", nullptr, "no"},
        {Op::IsRelative, "\\a", nullptr, "no"},
        {Op::IsRelative, "C:x", nullptr, "no"},
        {Op::IsRelative, "\\\\srv\\x", nullptr, "no"},
        {Op::IsRelative, "1:x", nullptr, "yes"},
    };
    // A failing row reports the Op number and its arguments.
    for (const PathCase& c : cases)
    {
        EXPECT_STREQ(Apply(c).ConstChars(), c.expected)
            << "op " << static_cast<int>(c.op) << " on '" << c.first << "'"
            << (c.second ? std::string(", '") + c.second + "'" : std::string());
    }
}

// Normalize run on its own output changes nothing. A non-empty result also keeps the input's
// relativity, for example "a/../C:x" becomes "./C:x", which is still relative. The relativity
// check skips empty results.
TEST(KitPath, NormalizingTwiceChangesNothing)
{
    const char* paths[] = {"a/../C:x",   "./C:",  "x/./../C:/y", "C:x",   "c:..\\..",
                           "//srv/../x", "\\\\a", "/./a//b/",    "../..", "a/b/../../.."};
    for (const char* path : paths)
    {
        const KitString once = KitPath::Normalize(path);
        EXPECT_STREQ(KitPath::Normalize(once).ConstChars(), once.ConstChars()) << path;
        if (!once.IsEmptyText())
        {
            EXPECT_EQ(KitPath::IsRelativeName(once), KitPath::IsRelativeName(path)) << path;
        }
    }
}

// SplitInPlace writes over each separator in the buffer, so the buffer then reads as the head
// alone. It stores a pointer to the text after each separator, up to the capacity. The expected
// result is -1 where there is no separator, 1 in the rows whose segments all fit, and 2 in the row
// cut at capacity 2.
TEST(KitPath, SplitInPlace)
{
    struct Case
    {
        const char* path;
        int capacity;
        int result;
        std::vector<std::string> segments; // the texts after the separators, as stored
        std::string head;                  // the text before the first separator
    };
    const Case cases[] = {
        {"a/b\\c", 4, 1, {"b", "c"}, "a"},
        {"/x/", 4, 1, {"x", ""}, ""},
        {"name", 4, -1, {}, "name"},
        {"a/b/c/d", 2, 2, {"b", "c"}, "a"}, // the pointers stop at the capacity
        {"", 4, -1, {}, ""},
    };
    for (const Case& c : cases)
    {
        std::string text = c.path;
        // All four slots start null, so slots the split never writes are checked as null.
        char* segments[4] = {};
        EXPECT_EQ(KitPath::SplitInPlace(text.data(), segments, c.capacity), c.result) << c.path;
        EXPECT_EQ(std::string(text.c_str()), c.head) << c.path;
        for (int i = 0; i < 4; ++i)
            if (i < int(c.segments.size()))
                EXPECT_EQ(std::string(segments[i] ? segments[i] : "(null)"), c.segments[i])
                    << c.path;
            else
                EXPECT_EQ(segments[i], nullptr) << c.path;
    }
    // A null buffer gives -1.
    EXPECT_EQ(KitPath::SplitInPlace(nullptr, nullptr, 0), -1);
}

TEST(KitPath, RelativePathsStartFromTheWorkingFolder)
{
    std::string here = KitPath::WorkingFolder().ConstChars();
    ASSERT_FALSE(here.empty());
    // Absolutize prefixes the working folder and folds "x/..", giving the working folder plus
    // "/y.fbx". Two relative names share the working folder, so the target comes back unchanged.
    EXPECT_STREQ(KitPath::Absolutize("x/../y.fbx").ConstChars(), (here + "/y.fbx").c_str());
    EXPECT_STREQ(KitPath::RelativeFileName("f.fbx", "t/a.png").ConstChars(), "t/a.png");
}

// Refused names are absolute or rooted, climb out of the folder, or resolve to the folder itself
// ("", ".", "a/..", null). "..wood.png" is an ordinary name, not "..". The folder's trailing "/"
// is not doubled in the result.
TEST(KitPath, JoinInsideFolderRefusesEscapes)
{
    const char* refused[] = {"../x",      "/etc/x", "C:\\x", "c:x", "\\\\srv\\x", "\\x",
                             "a/../../x", "..",     "",      ".",   "a/..",       nullptr};
    for (const char* name : refused)
    {
        // Seeded with text to show that a refusal empties the result.
        KitString result("stale");
        EXPECT_FALSE(KitPath::JoinInsideFolder("/base/media", name, result))
            << (name ? name : "(null)");
        EXPECT_TRUE(result.IsEmptyText());
    }
    const struct
    {
        const char* name;
        const char* expected;
    } accepted[] = {
        {"tex/wood.png", "/base/media/tex/wood.png"},
        {"tex\\wood.png", "/base/media/tex/wood.png"},
        {"a/../b.png", "/base/media/b.png"},
        {"..wood.png", "/base/media/..wood.png"},
    };
    for (const auto& c : accepted)
    {
        KitString result;
        EXPECT_TRUE(KitPath::JoinInsideFolder("/base/media/", c.name, result)) << c.name;
        EXPECT_STREQ(result.ConstChars(), c.expected);
    }
}

// The folder itself is checked as well as the name. An empty folder keeps the result relative and
// below the working folder, so "a/../C:x" becomes "./C:x". After a real folder the guard is not
// needed, hence "out/C:x".
TEST(KitPath, JoinInsideFolderChecksTheResult)
{
    const struct
    {
        const char* folder;
        const char* name;
        const char* expected; // null: refused
    } cases[] = {
        // An empty folder is the working folder: the result stays relative and below it.
        {"", "a/../C:x", "./C:x"},
        {"", "tex/a.png", "tex/a.png"},
        {".", "a.png", "a.png"},
        {"", "a/../../x", nullptr},
        // A rooted folder that climbs above its root is no folder.
        {"/..", "x", nullptr},
        {"C:/a/../..", "x", nullptr},
        {"//..", "x", nullptr},
        {"/", "x", "/x"},
        {"out", "a/../C:x", "out/C:x"},
        {"../up", "x", "../up/x"},
    };
    for (const auto& c : cases)
    {
        KitString result("stale");
        EXPECT_EQ(KitPath::JoinInsideFolder(c.folder, c.name, result), c.expected != nullptr)
            << "'" << c.folder << "', '" << c.name << "'";
        EXPECT_STREQ(result.ConstChars(), c.expected ? c.expected : "");
    }
}

TEST(KitPath, DeleteFolderTreeLeavesLinkTargetsAlone)
{
    ScratchFolder scratch;
    namespace fs = std::filesystem;
    fs::create_directories(scratch / "outside/deep");
    std::string kept = scratch.Write("outside/deep/keep.txt", "keep");
    fs::create_directories(scratch / "tree/sub");
    scratch.Write("tree/sub/file.bin", "x");
    // A link inside the tree points to a folder outside it; deleting the tree must remove the link
    // and leave its target.
    fs::create_directory_symlink(scratch / "outside", scratch / "tree/sub/dirlink");
    fs::create_symlink(kept, scratch / "tree/filelink");

    EXPECT_TRUE(KitPath::DeleteFolderTree((scratch / "tree").c_str()));
    EXPECT_FALSE(fs::exists(scratch / "tree"));
    EXPECT_TRUE(fs::exists(kept));
    EXPECT_TRUE(fs::is_directory(scratch / "outside/deep"));

    // A link to a folder is not a folder tree of its own.
    fs::create_directory_symlink(scratch / "outside", scratch / "alias");
    // Called on a link to a folder, on a missing path or on "/", the call returns false.
    EXPECT_FALSE(KitPath::DeleteFolderTree((scratch / "alias").c_str()));
    EXPECT_TRUE(fs::exists(kept));
    EXPECT_FALSE(KitPath::DeleteFolderTree((scratch / "missing").c_str()));
    EXPECT_FALSE(KitPath::DeleteFolderTree("/"));
}

TEST(KitPath, MakeFoldersAndFolderTests)
{
    ScratchFolder scratch;
    std::string nested = scratch / "a\\b/c";
    // "\" separates like "/", so this creates a, then b, then c.
    EXPECT_TRUE(KitPath::MakeFolders(nested.c_str()));
    EXPECT_TRUE(KitPath::IsExistingFolder((scratch / "a/b/c").c_str()));
    EXPECT_TRUE(KitPath::IsEmptyFolder((scratch / "a/b/c").c_str()));
    EXPECT_FALSE(KitPath::IsEmptyFolder((scratch / "a").c_str()));
    std::string file = scratch.Write("file.txt", "x");
    // On an existing file the call returns true but makes no folder.
    EXPECT_TRUE(KitPath::MakeFolders(file.c_str()));
    EXPECT_FALSE(KitPath::IsExistingFolder(file.c_str()));
    EXPECT_FALSE(KitPath::MakeFolders(""));
    EXPECT_FALSE(KitPath::MakeFolders("C:\\kit-never"));
    // The refused drive path must not have made a relative folder named "C:".
    EXPECT_FALSE(std::filesystem::exists("C:"));
}

TEST(KitPath, ProcessFolders)
{
    std::string executable = KitPath::ExecutableFolder().ConstChars();
    ASSERT_FALSE(executable.empty());
    // ExecutableFolder ends with "/".
    EXPECT_EQ(executable.back(), '/');
    EXPECT_TRUE(KitPath::IsExistingFolder(executable.c_str()));

    ::setenv("TMPDIR", "/var/kit-tmp", 1);
    // TempFolder takes TMPDIR and adds "/"; without TMPDIR it gives "/tmp/".
    EXPECT_STREQ(KitPath::TempFolder().ConstChars(), "/var/kit-tmp/");
    ::unsetenv("TMPDIR");
    EXPECT_STREQ(KitPath::TempFolder().ConstChars(), "/tmp/");
    std::string longFolder = "/" + std::string(300, 'x');
    // A 301-character override comes back exactly as given, with no "/" appended. Overriding with
    // nullptr restores the default.
    EXPECT_TRUE(KitPath::OverrideTempFolder(longFolder.c_str()));
    EXPECT_STREQ(KitPath::TempFolder().ConstChars(), longFolder.c_str());
    EXPECT_TRUE(KitPath::OverrideTempFolder(nullptr));
    EXPECT_STREQ(KitPath::TempFolder().ConstChars(), "/tmp/");

    ::setenv("KIT_PATH_TEST", "value", 1);
    EXPECT_STREQ(KitPath::EnvironmentValue("KIT_PATH_TEST").ConstChars(), "value");
    EXPECT_TRUE(KitPath::EnvironmentValue("KIT_PATH_TEST_UNSET").IsEmptyText());
    // An unset name and a null name both give empty text.
    EXPECT_TRUE(KitPath::EnvironmentValue(nullptr).IsEmptyText());
}

TEST(KitPath, WorkingFolderOfAnyLength)
{
    ScratchFolder scratch;
    std::string deep = scratch.Path();
    // Twelve levels of 40 characters add 492 characters to the scratch path, so the working
    // folder's text tops 500.
    for (int i = 0; i < 12; ++i)
        deep += "/" + std::string(40, static_cast<char>('a' + i));
    ASSERT_TRUE(KitPath::MakeFolders(deep.c_str()));
    std::string before = KitPath::WorkingFolder().ConstChars();
    ASSERT_TRUE(KitPath::ChangeWorkingFolder(deep.c_str()));
    std::string now = KitPath::WorkingFolder().ConstChars();
    // Restored before the checks, so a failing expectation does not leave the process in the
    // scratch folder.
    KitPath::ChangeWorkingFolder(before.c_str());
    EXPECT_GT(now.size(), 500u);
    // Both sides are made canonical, since the returned text may name the same folder differently.
    EXPECT_EQ(std::filesystem::canonical(now), std::filesystem::canonical(deep));
}

TEST(FolderIterator, ListsEntriesAndPatterns)
{
    ScratchFolder scratch;
    scratch.Write("readme", "");
    scratch.Write("a.png", "");
    scratch.Write("b.PNG", "");
    std::filesystem::create_directory(scratch / "sub.d");

    FolderIterator iterator;
    std::vector<std::string> names;
    bool sawFolder = false;
    // The listing includes "." and "..", and its order is not fixed, so the names are sorted
    // before the comparison. EntryExtension is the text after the last dot, in its own case, or ""
    // when there is none.
    for (bool found = iterator.Begin(scratch.Path().c_str()); found; found = iterator.Advance())
    {
        names.push_back(iterator.EntryName().ConstChars());
        if (names.back() == "sub.d")
            sawFolder = iterator.EntryIsFolder();
        if (names.back() == "readme")
        {
            EXPECT_STREQ(iterator.EntryExtension(), "");
        }
        if (names.back() == "b.PNG")
        {
            EXPECT_STREQ(iterator.EntryExtension(), "PNG");
        }
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", "a.png", "b.PNG", "readme", "sub.d"}));
    EXPECT_TRUE(sawFolder);
    // After the loop the iterator is either inactive or has nothing left to advance to.
    EXPECT_FALSE(iterator.IsActive() && iterator.Advance());

    // The pattern match is case-sensitive, so "b.PNG" is not listed and only "a.png" is.
    ASSERT_TRUE(iterator.Begin((scratch / "*.png").c_str()));
    EXPECT_STREQ(iterator.EntryName().ConstChars(), "a.png");
    EXPECT_FALSE(iterator.Advance());
    iterator.End();
    EXPECT_FALSE(iterator.IsActive());
    EXPECT_FALSE(iterator.Begin((scratch / "missing").c_str()));
}

TEST(KitModule, LoadsALibraryAndFindsASymbol)
{
    // An empty name and an unknown library both give null. libm.so.6 is the C math library, which
    // exports cos.
    EXPECT_EQ(KitModule::OpenLibrary(""), nullptr);
    EXPECT_EQ(KitModule::OpenLibrary("libkit-no-such-library.so"), nullptr);
    KitModule::ModuleHandle math = KitModule::OpenLibrary("libm.so.6");
    ASSERT_NE(math, nullptr);
    EXPECT_NE(KitModule::FindSymbol(math, "cos"), nullptr);
    EXPECT_EQ(KitModule::FindSymbol(math, "kit_no_such_symbol"), nullptr);
    EXPECT_EQ(KitModule::FindSymbol(math, ""), nullptr);
    EXPECT_TRUE(KitModule::CloseLibrary(math));
    // Closing a null handle returns false.
    EXPECT_FALSE(KitModule::CloseLibrary(nullptr));
}
