// The one walk over a node tree: its order, its steps, and a tree linked into a loop.
#include "SceneTestClasses.h"

#include "scene/NodeTreeWalk.h"

#include <string>
#include <vector>

using namespace kit;
using kit_test::SceneTest;

namespace
{

// a -> (b -> (d, e), c); e is linked back to a as a child of its own.
class NodeTreeWalkTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        for (const char* name : {"a", "b", "c", "d", "e"})
            nodes.push_back(Node(name));
        Attach(0, 1);
        Attach(0, 2);
        Attach(1, 3);
        Attach(1, 4);
        nodes[4]->RootProperty().LinkSourceObject(nodes[0], 0);
    }
    void Attach(int parent, int child) { nodes[parent]->AttachChild(nodes[child]); }

    // Visits as "name@depth": the node named `at` gets the step, every other one enters.
    std::vector<std::string> Walk(const char* at, NodeWalkStep step, const FbxNode** ended)
    {
        std::vector<std::string> visits;
        *ended = WalkNodeTreeSteps(nodes[0],
                                   [&](const FbxNode* node, int depth)
                                   {
                                       const std::string name = node->ReadName();
                                       visits.push_back(name + "@" + std::to_string(depth));
                                       return name == at ? step : NodeWalkStep::kEnterChildren;
                                   });
        return visits;
    }

    std::vector<FbxNode*> nodes;
};

TEST_F(NodeTreeWalkTest, MeetsEachNodeOnceParentFirstAndFollowsItsSteps)
{
    const FbxNode* ended = nullptr;
    using Visits = std::vector<std::string>;
    EXPECT_EQ(Walk("", NodeWalkStep::kStop, &ended), (Visits{"a@0", "b@1", "d@2", "e@2", "c@1"}));
    EXPECT_EQ(ended, nullptr);
    EXPECT_EQ(Walk("b", NodeWalkStep::kSkipChildren, &ended), (Visits{"a@0", "b@1", "c@1"}));
    EXPECT_EQ(ended, nullptr);
    EXPECT_EQ(Walk("d", NodeWalkStep::kStop, &ended), (Visits{"a@0", "b@1", "d@2"}));
    EXPECT_EQ(ended, nodes[3]);

    KitArray<FbxNode*> subtree;
    CollectSubtree(nodes[1], subtree);
    ASSERT_EQ(subtree.Count(), 5);
    EXPECT_EQ(subtree[0], nodes[1]);
    EXPECT_EQ(subtree[3], nodes[0]);
}

} // namespace
