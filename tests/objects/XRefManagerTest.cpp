/*
 * Tests the register of named URLs and the path searches built on it. Names map to normalized
 * folder paths, path lists split on '|', and lookups try the given folders, then registered URLs
 * and document folders. Tests write real files into a scratch folder, so expected results are full
 * paths inside it. The last test takes its folders from a document's information object, made in
 * the manager fixture.
 */
#include "objects/XRefManager.h"

#include "ObjectManagerFixture.h"
#include "objects/FbxDocument.h"
#include "objects/FbxDocumentInfo.h"

#include "foundation/KitPath.h"
#include "foundation/ScratchFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

using namespace kit;

TEST(XRefManager, RegisterKeepsOneEntryPerNameAndComparesCaseSensitively)
{
    XRefManager refs;
    // An empty register finds nothing, not even the embedded-project name.
    EXPECT_EQ(refs.FindUrlForName(XRefManager::kEmbeddedFileProject), nullptr);

    // Setting a name again replaces its URL rather than adding an entry, so the count stays 2.
    // Stored paths are normalized: dot-dot segments resolve, backslashes become slashes and the
    // trailing slash goes.
    EXPECT_TRUE(refs.SetUrl("Project", "/a/b/../c"));
    EXPECT_TRUE(refs.SetUrl("Project", "/d\\e/"));
    EXPECT_TRUE(refs.SetUrlWithKind("Other", "kind", "/x"));
    ASSERT_EQ(refs.UrlCount(), 2);
    EXPECT_STREQ(refs.FindUrlForName("Project"), "/d/e");
    EXPECT_EQ(refs.FindUrlForName("project"), nullptr);
    // Entries keep insertion order. An index out of range on either side yields null instead of
    // failing.
    EXPECT_STREQ(refs.UrlNameAt(1), "Other");
    EXPECT_STREQ(refs.UrlAt(1), "/x");
    EXPECT_EQ(refs.UrlAt(2), nullptr);
    EXPECT_EQ(refs.UrlNameAt(-1), nullptr);

    // Removing an absent name reports false and leaves the register unchanged.
    EXPECT_FALSE(refs.RemoveUrl("Missing"));
    EXPECT_TRUE(refs.RemoveUrl("Project"));
    ASSERT_EQ(refs.UrlCount(), 1);
    EXPECT_STREQ(refs.UrlNameAt(0), "Other");
    refs.ClearEntries();
    EXPECT_EQ(refs.UrlCount(), 0);
}

TEST(XRefManager, PathListEntries)
{
    struct Case
    {
        const char* list;
        int index;
        const char* expected;
    };
    // An entry out of range, or the empty list, gives an empty string, not null. Entries come back
    // with their dot segments resolved.
    const Case cases[] = {
        {"a/b.png|c.png", 0, "a/b.png"},
        {"a/b.png|c.png", 1, "c.png"},
        {"a/b.png|c.png", 2, ""},
        {"a/./x/../b.png", 0, "a/b.png"},
        {"", 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(XRefManager::PathListTextEntry(c.list, c.index), c.expected) << c.list;
    EXPECT_EQ(XRefManager::PathListCount("a/b.png|c.png"), 2);
    EXPECT_EQ(XRefManager::PathListCount(""), 0);
}

TEST(XRefManager, FindFileInPathsRetriesWithTheFilePart)
{
    ScratchFolder scratch;
    std::string wood = scratch.Write("wood.png", "x");
    XRefManager refs;
    KitString found;
    // With no URLs registered the search fails, but it still leaves the bare file part in the
    // output.
    EXPECT_FALSE(refs.FindFileInPaths("tex/wood.png", found));
    EXPECT_STREQ(found, "wood.png"); // the name of the last round

    // Once the scratch folder is registered, the file part is found there and the output is its
    // full path.
    refs.SetUrl("Textures", scratch.Path().c_str());
    EXPECT_TRUE(refs.FindFileInPaths("tex/wood.png", found));
    EXPECT_STREQ(found, wood.c_str());

    // An absolute name has to exist as it stands.
    EXPECT_TRUE(refs.FindFileInPaths(wood.c_str(), found));
    EXPECT_FALSE(refs.FindFileInPaths((scratch / "none/wood.png").c_str(), found));
    EXPECT_FALSE(refs.FindFileInPaths(nullptr, found));
}

TEST(XRefManager, FindInFolderMatchesPrefixAndExtensionWithoutCase)
{
    ScratchFolder scratch;
    std::filesystem::create_directories(scratch / "sub/woodland.png");
    // Only the case differs from the searched name, so a match on Wood.PNG shows that prefix and
    // extension compare without case. wood.jpg must be ignored by png searches.
    std::string wood = scratch.Write("Wood.PNG", "x");
    scratch.Write("wood.jpg", "x");
    KitString found;

    XRefManager refs;
    const KitString folders[] = {KitString(scratch.Path().c_str())};
    // The extension may come with or without its dot. The tga request fails because no such file
    // exists.
    EXPECT_TRUE(refs.ResolvePathWithExtension("wood", ".png", folders, 1, found));
    EXPECT_STREQ(found, wood.c_str());
    EXPECT_TRUE(refs.ResolvePathWithExtension("WOOD", "png", folders, 1, found));
    EXPECT_FALSE(refs.ResolvePathWithExtension("wood", "tga", folders, 1, found));

    // Folders are skipped; the name's own folder part is searched below the folder.
    EXPECT_FALSE(XRefManager::FindInFolder(scratch.Path().c_str(), "sub/woodland", "png", found));
    scratch.Write("sub/woodgrain.png", "x");
    // After woodgrain.png is written, sub/wood has a file to match, returned as its full path.
    EXPECT_TRUE(XRefManager::FindInFolder(scratch.Path().c_str(), "sub/wood", "png", found));
    EXPECT_STREQ(found, (scratch / "sub/woodgrain.png").c_str());

    // An absolute name searches its own folder; registered URLs serve relative names.
    EXPECT_TRUE(
        refs.ResolvePathWithExtension((scratch / "wood").c_str(), "jpg", nullptr, 0, found));
    EXPECT_STREQ(found, (scratch / "wood.jpg").c_str());
    // With no folders given and nothing registered, a relative name has nowhere to be looked for.
    // Registering Media then supplies one.
    EXPECT_FALSE(refs.ResolvePathWithExtension("wood", "jpg", nullptr, 0, found));
    refs.SetUrl("Media", scratch.Path().c_str());
    EXPECT_TRUE(refs.ResolvePathWithExtension("wood", "jpg", nullptr, 0, found));
}

TEST(XRefManager, ResolvePathInFoldersTriesFoldersThenRegister)
{
    ScratchFolder scratch;
    std::filesystem::create_directories(scratch / "doc");
    std::filesystem::create_directories(scratch / "media/tex");
    std::string inDoc = scratch.Write("doc/a.png", "x");
    std::string inMedia = scratch.Write("media/tex/b.png", "x");
    XRefManager refs;
    KitString found;
    // Folder texts end in a slash. Results are normalized before comparing, because the joined
    // text need not equal the written path.
    const KitString folders[] = {KitString((scratch / "doc/").c_str()),
                                 KitString((scratch / "media/").c_str())};

    EXPECT_TRUE(refs.ResolvePathInFolders("a.png", folders, 2, found));
    EXPECT_STREQ(KitPath::Normalize(found), inDoc.c_str());
    // tex/b.png is not under doc/, so the second folder supplies it.
    EXPECT_TRUE(refs.ResolvePathInFolders("tex/b.png", folders, 2, found));
    EXPECT_STREQ(KitPath::Normalize(found), inMedia.c_str());

    // An absolute name from another machine is looked for relative to each folder.
    refs.SetUrl("Media", (scratch / "media/tex").c_str());
    EXPECT_TRUE(refs.ResolvePathInFolders("/elsewhere/tex/b.png", folders, 2, found));
    EXPECT_STREQ(found, inMedia.c_str());
    // On failure the output keeps the name as given, and an empty name fails with an empty output.
    EXPECT_FALSE(refs.ResolvePathInFolders("/elsewhere/tex/c.png", folders, 2, found));
    EXPECT_STREQ(found, "/elsewhere/tex/c.png");

    EXPECT_FALSE(refs.ResolvePathInFolders("", folders, 2, found));
    EXPECT_STREQ(found, "");
}

TEST(XRefManager, RelativePathFromFolder)
{
    // The first argument is taken as a folder even without a trailing slash, so going from /a/b to
    // /a/c/t.png climbs one level. An empty folder gives an empty result.
    EXPECT_STREQ(XRefManager::RelativePathFrom("/a/b", "/a/c/t.png"), "../c/t.png");
    EXPECT_STREQ(XRefManager::RelativePathFrom("/a/b/", "/a/b/t.png"), "t.png");
    EXPECT_STREQ(XRefManager::RelativePathFrom("", "/a/b/t.png"), "");
}

TEST_F(ObjectManagerTest, DocumentFoldersComeFromTheDocumentInformation)
{
    ScratchFolder scratch;
    std::filesystem::create_directories(scratch / "scene.fbm");
    std::string media = scratch.Write("scene.fbm/wood.png", "x");
    FbxDocument* document = FbxDocument::MakeInManager(manager, "Scene");
    XRefManager* refs = manager->XRefs();
    KitString found;
    // A fresh document has no source URL, so its folder is empty, it adds no URL and names resolve
    // nowhere.
    EXPECT_STREQ(XRefManager::DocumentFolder(document, false), "");
    EXPECT_FALSE(refs->AddDocumentUrl(document));
    EXPECT_FALSE(refs->ResolvePathNamed("wood.png", document, found));

    // For a source file scene.fbx, the plain folder is its parent plus a slash. The media form
    // appends scene.fbm, named after the file.
    document->InfoObject()->sourceDocumentUrl.AssignAsString((scratch / "scene.fbx").c_str());
    EXPECT_STREQ(XRefManager::SourceDocumentFolder(document, false),
                 (scratch.Path() + "/").c_str());
    EXPECT_STREQ(XRefManager::SourceDocumentFolder(document, true),
                 (scratch / "scene.fbm/").c_str());
    EXPECT_TRUE(refs->ResolvePathNamed("wood.png", document, found));
    EXPECT_STREQ(KitPath::Normalize(found), media.c_str());
    // ResolvePath appends the extension and matches without case, finding wood.png through the
    // media folder.
    EXPECT_TRUE(refs->ResolvePath("WOOD", "png", document, found));
    EXPECT_STREQ(found, media.c_str());

    // The document's embedded media folder goes first, and names the document's entry.
    document->InfoObject()->embeddedUrl.AssignAsString((scratch / "embedded").c_str());
    EXPECT_STREQ(XRefManager::EmbeddedMediaFolder(document), (scratch / "embedded/").c_str());
    EXPECT_TRUE(refs->AddDocumentUrl(document));
    // The entry is stored under the document's name, Scene, without the trailing slash that
    // EmbeddedMediaFolder shows.
    EXPECT_STREQ(refs->FindUrlForName("Scene"), (scratch / "embedded").c_str());

    // Path lists in string properties.
    PropertyRef list = document->InfoObject()->documentUrl;
    // Any string property can serve as a path list. An entry starting with a slash counts as not
    // relative.
    list.AssignAsString("a/b.png|/c.png");
    EXPECT_EQ(XRefManager::PathListCountOf(list), 2);
    EXPECT_STREQ(XRefManager::PathListEntry(list, 1), "/c.png");
    EXPECT_TRUE(XRefManager::IsPathListEntryRelative(list, 0));
    EXPECT_FALSE(XRefManager::IsPathListEntryRelative(list, 1));
}
