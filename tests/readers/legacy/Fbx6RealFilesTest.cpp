// Every 6.x file of the shared fixture set imports with the counts listed beside the files, read
// from a copy in a scratch folder. The listing counts what the file holds; the 6.x read moves two
// kinds of model out of the node tree, and the expectations take that in:
//   - the seven "Producer ..." cameras become the scene's camera settings (7 nodes and cameras);
//   - the "Camera Switcher" model becomes the settings' camera switcher (1 node).
#include "LegacyRealFiles.h"

#include "animation/FbxAnimStack.h"
#include "scene/FbxCamera.h"
#include "scene/FbxNode.h"

#include <fstream>
#include <sstream>

using namespace kit;
using namespace kit_test;

namespace
{

bool FileMentions(const std::string& path, const std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str().find(text) != std::string::npos;
}

} // namespace

TEST(Fbx6RealFiles, EverySixFileImportsWithItsListedContent)
{
    const std::vector<ListedRow> rows = ListedFixtures([](int version) { return version == 6100; });
    ASSERT_GE(rows.size(), 6u);
    for (const ListedRow& row : rows)
    {
        SCOPED_TRACE(row.at("file"));
        ImportedCopy copy(row.at("file"));
        ASSERT_TRUE(copy.importer->PrepareFile(copy.path.c_str(), -1, nullptr))
            << copy.importer->Status().MessageText();
        ASSERT_TRUE(copy.importer->RunImport(copy.scene)) << copy.importer->Status().MessageText();

        FbxScene& scene = *copy.scene;
        const int producerCameras =
            FileMentions(copy.path, "Model: \"Model::Producer Perspective\"") ? 7 : 0;
        const int switchers = FileMentions(copy.path, "Model: \"Model::Camera Switcher\"") ? 1 : 0;
        EXPECT_EQ(1 + scene.RootNodeOf()->CountChildren(true),
                  ListedNumber(row, "nodes") - producerCameras - switchers);
        EXPECT_EQ(MembersOf<FbxCamera>(scene), ListedNumber(row, "cameras") - producerCameras);
        EXPECT_EQ(MembersOf<FbxAnimStack>(scene), ListedNumber(row, "anim_stacks"));
        ExpectListedMeshContent(scene, row);
    }
}
