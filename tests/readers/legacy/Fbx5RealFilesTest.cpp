// Every 5.x file of the shared fixture set imports with the counts listed beside the files, read
// from a copy in a scratch folder. The listing counts what its reference reader makes of a file;
// the 5.x read makes one animation stack per "Take" record of the "Takes" section, so the stack
// counts of two files differ from it:
//   - cube_5000_binary.fbx: its "Takes" section names a current take but holds no "Take";
//   - skin_anim_5000_binary.fbx: one "Take" record; the file's last section repeats its take
//     list ("Take 001" again), which only the pre-read of the take list reads.
#include "LegacyRealFiles.h"

#include "animation/FbxAnimStack.h"
#include "scene/FbxCamera.h"
#include "scene/FbxNode.h"

#include <map>

using namespace kit;
using namespace kit_test;

namespace
{

// The stack counts of the 5.x read where they differ from the listing (see above).
int StacksRead(const ListedRow& row)
{
    static const std::map<std::string, int> kTakeRecords = {{"cube_5000_binary.fbx", 0},
                                                            {"skin_anim_5000_binary.fbx", 1}};
    const auto found = kTakeRecords.find(row.at("file"));
    return found != kTakeRecords.end() ? found->second : ListedNumber(row, "anim_stacks");
}

} // namespace

TEST(Fbx5RealFiles, EveryFiveFileImportsWithItsListedContent)
{
    const std::vector<ListedRow> rows =
        ListedFixtures([](int version) { return version >= 5000 && version < 6000; });
    ASSERT_GE(rows.size(), 4u);
    for (const ListedRow& row : rows)
    {
        SCOPED_TRACE(row.at("file"));
        ImportedCopy copy(row.at("file"));
        ASSERT_TRUE(copy.importer->PrepareFile(copy.path.c_str(), -1, nullptr))
            << copy.importer->Status().MessageText();
        int major = 0, minor = 0, revision = 0;
        copy.importer->FormatVersion(major, minor, revision);
        EXPECT_EQ(major, 5);
        ASSERT_TRUE(copy.importer->RunImport(copy.scene)) << copy.importer->Status().MessageText();

        FbxScene& scene = *copy.scene;
        EXPECT_EQ(1 + scene.RootNodeOf()->CountChildren(true), ListedNumber(row, "nodes"));
        EXPECT_EQ(MembersOf<FbxAnimStack>(scene), StacksRead(row));
        EXPECT_EQ(MembersOf<FbxCamera>(scene), ListedNumber(row, "cameras"));
        ExpectListedMeshContent(scene, row);
    }
}
