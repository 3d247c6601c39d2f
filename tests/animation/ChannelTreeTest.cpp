/*
 * Tests AnimCurveChannelNode, a tree of animation channels. The tests cover child lookup and
 * ownership, name blocks and linked warp nodes shared by reference count, and change callbacks
 * with batching and locks. They also cover key queries and edits across children and layers,
 * rotation continuity, and layer chains kept in layer-id order. Trees come from the kit and are
 * held by TreeOwner; nodes made without one are freed with AnimCurveChannelNode::Delete.
 * CountDestruction counts destruction notifications through its data pointer, and ChainIds lists
 * the layer ids along a chain so chain order can be compared to a vector.
 */
#include "ChannelTreeTestKit.h"

#include "animation/AnimValueTypeRegistry.h"

#include <string>
#include <vector>

using namespace kit;
using namespace channeltest;

namespace
{

// Change callback that counts destructions; data must point to an int, and other notifications are
// ignored.
void CountDestruction(AnimCurveChannelNode*, ChannelChangeNotifier* notifier, void* data)
{
    // pendingBits can hold several changes at once, so only the destroyed bit is tested.
    if (notifier->pendingBits & AnimCurveChannelNode::kNodeDestroyed)
        ++*static_cast<int*>(data);
}

// Walks NextLayerNode from node and returns each layer id in chain order; a null node gives an
// empty list.
std::vector<int32_t> ChainIds(const AnimCurveChannelNode* node)
{
    std::vector<int32_t> ids;
    for (; node; node = node->NextLayerNode())
        ids.push_back(node->LayerId());
    return ids;
}

} // namespace

TEST(ChannelTreeTest, ChildrenAreFoundByNameOrTransformType)
{
    TreeOwner root(AnimCurveChannelNode::Create("root", "root", nullptr));
    // Never attached to root, so the test deletes it itself at the end.
    AnimCurveChannelNode* rotation = Rotation();
    AnimCurveChannelNode* renamed = AnimCurveChannelNode::Create(
        "Spin", "Spin", AnimValueTypeTable(AnimValueType::kLclRotation), 2);
    root->AppendChild(Translation());
    root->AppendChild(renamed);
    struct Case
    {
        AnimCurveChannelNode* under;
        const char* name;
        const char* found; // null: nothing
    };
    // Lookup ignores case ("x" finds X). Root also finds Spin by "R", a name it does not carry,
    // through its rotation value type. Root finds "Y" one level down inside the translation node.
    const Case cases[] = {
        {rotation, "r", nullptr},    {rotation, "x", "X"},  {root.tree, "R", "Spin"},
        {root.tree, "spin", "Spin"}, {root.tree, "Y", "Y"}, {root.tree, "RR", nullptr},
    };
    for (const Case& c : cases)
    {
        const AnimCurveChannelNode* found = c.under->FindChild(c.name);
        EXPECT_STREQ(found ? found->Name() : nullptr, c.found) << c.name;
    }
    EXPECT_EQ(root->ChildOfValueType(AnimValueTypeTable(AnimValueType::kLclRotation)), renamed);
    // The lower-case "t" finds the translation child at index 0.
    EXPECT_EQ(root->IndexOfChildNamed("t"), 0);
    // Indices past either end give null instead of failing.
    EXPECT_EQ(rotation->ChildAt(3), nullptr);
    EXPECT_EQ(rotation->ChildAt(-1), nullptr);
    // The grandchild is found only when the second argument is true.
    EXPECT_TRUE(root->HasDescendant(root->ChildAt(0)->ChildAt(1), true));
    EXPECT_FALSE(root->HasDescendant(root->ChildAt(0)->ChildAt(1), false));
    AnimCurveChannelNode::Delete(rotation);
}

TEST(ChannelTreeTest, ChildrenOwnershipFollowsFlagEight)
{
    AnimCurveChannelNode* child = Leaf("X");
    {
        TreeOwner holder(AnimCurveChannelNode::Create("view", "view", nullptr));
        // With kUnownedChildren the holder lists children without taking them over.
        holder->SetFlag(AnimCurveChannelNode::kUnownedChildren, true);
        TreeOwner owner(AnimCurveChannelNode::Create("owner", "owner", nullptr));
        owner->AppendChild(child);
        holder->AppendChild(child);
        // Appending to the holder leaves the child's parent as the owner.
        EXPECT_EQ(child->ParentNode(), owner.tree);
        // Clearing the holder empties it but does not touch the child or the owner.
        holder->ClearContent();
        EXPECT_EQ(holder->ChildCount(), 0);
        EXPECT_EQ(child->ParentNode(), owner.tree);
        EXPECT_EQ(owner->ChildCount(), 1);
        // Destroying a child takes it out of its parent.
        AnimCurveChannelNode::Delete(child);
        EXPECT_EQ(owner->ChildCount(), 0);
    }
    TreeOwner sorted(AnimCurveChannelNode::Create("s", "s", nullptr));
    // Inserting in the order b, D, a, c yields abcD, so sorting ignores case.
    for (const char* name : {"b", "D", "a", "c"})
        sorted->InsertChildSorted(Leaf(name));
    std::string order;
    for (int i = 0; i < sorted->ChildCount(); ++i)
        order += sorted->ChildAt(i)->Name();
    EXPECT_EQ(order, "abcD");
    for (int i = 0; i < sorted->ChildCount(); ++i)
        sorted->ChildAt(i)->SetParentNode(sorted.tree);
    // Creates E with a key curve, because the second argument is true.
    AnimCurveChannelNode* made = sorted->ChildNamedOrNew("E", true);
    EXPECT_EQ(sorted->ChildCount(), 5);
    EXPECT_NE(made->KeyCurve(), nullptr);
    // The lower-case lookup with false finds E instead of adding a sixth child.
    EXPECT_EQ(sorted->ChildNamedOrNew("e", false), made);
}

TEST(ChannelTreeTest, SharedNamesAndWarpsAreFreedWithTheirLastHolder)
{
    int destroyed = 0;
    AnimCurveChannelNode* warp = Leaf("warp", {{0, 0.0f}, {1, 1.0f}});
    // Counts when the warp itself is destroyed.
    warp->AddChangeCallback(CountDestruction, &destroyed);
    AnimCurveChannelNode* a = Leaf("a");
    AnimCurveChannelNode* b = Leaf("b");
    EXPECT_TRUE(a->SetLinkedNode(warp));
    EXPECT_TRUE(b->SetLinkedNode(warp));
    // A node cannot be linked to itself.
    EXPECT_FALSE(warp->SetLinkedNode(warp));
    // Each node linked to the warp holds one reference.
    EXPECT_EQ(warp->RefCount(), 2);
    AnimCurveChannelNode::Delete(a);
    // Deleting one holder only drops the count; the warp lives on.
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(warp->RefCount(), 1);
    AnimCurveChannelNode::Delete(b);
    // The last holder's deletion destroys the warp and fires its callback once.
    EXPECT_EQ(destroyed, 1);

    // A layer node shares its base node's names.
    AnimCurveChannelNode* base = Translation();
    AnimCurveChannelNode* layer = AnimCurveChannelNode::CloneFresh(*base);
    EXPECT_EQ(layer->NameBlock(), base->NameBlock());
    // Base and clone share one name block, counted by its two holders.
    EXPECT_EQ(base->NameBlock()->holderCount, 2);
    EXPECT_EQ(layer->SourceNode(), base);
    // The base now heads a chain holding the clone.
    base->SetNextLayerNode(layer, true);
    AnimCurveChannelNode::Delete(base);

    // A long chain of warps, each warped by the next, goes without nesting.
    AnimCurveChannelNode* first = Leaf("w");
    AnimCurveChannelNode* last = first;
    // 100000 warps, each linked to the next one.
    for (int i = 0; i < 100000; ++i)
    {
        AnimCurveChannelNode* next = Leaf("w");
        last->SetLinkedNode(next);
        last = next;
    }
    double value = 0.0;
    // A chain of keyless warps still evaluates one value.
    EXPECT_EQ(first->Evaluate(&value, 1, Sec(1), nullptr, true), 1);
    AnimCurveChannelNode::Delete(first);
}

TEST(ChannelTreeTest, NotificationsReachCallbacksWhenEnabled)
{
    TreeOwner node(Translation());
    struct Seen
    {
        int calls = 0;
        int32_t bits = 0;
    } seen;
    // Records how many times it was called and ORs together every bit it has seen.
    auto record = [](AnimCurveChannelNode*, ChannelChangeNotifier* notifier, void* data)
    {
        Seen* s = static_cast<Seen*>(data);
        ++s->calls;
        s->bits |= notifier->pendingBits;
    };
    EXPECT_TRUE(node->AddChangeCallback(record, &seen));
    // Tagging reaches the children as well, and reports exactly one kTagChanged notification.
    node->SetTagged(true, true, false, -1);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.bits, AnimCurveChannelNode::kTagChanged);
    EXPECT_TRUE(node->ChildAt(2)->HasFlag(AnimCurveChannelNode::kTagged));
    // While notifications are off, changes are held back rather than delivered.
    node->SetNotificationsEnabled(false);
    node->SetKeyCurve(AnimKeyCurve::Create(), true);
    EXPECT_EQ(seen.calls, 1);
    node->SetNotificationsEnabled(true);
    // Turning them back on delivers the held change in a single call.
    EXPECT_EQ(seen.calls, 2);
    EXPECT_TRUE(seen.bits & AnimCurveChannelNode::kKeyCurveReplaced);
    node->RemoveChangeCallback(record, &seen);
    // Removing a callback that is already gone is tolerated.
    node->RemoveChangeCallback(record, &seen);
    // Locking reaches the children.
    node->Lock();
    EXPECT_TRUE(node->ChildAt(0)->IsLocked());
    // On a locked node, the call with true is refused and the call with false goes through.
    EXPECT_FALSE(node->SetPreExtrapolationType(kExtrapolateMirror, true));
    EXPECT_TRUE(node->SetPreExtrapolationType(kExtrapolateMirror, false));
    EXPECT_EQ(node->KeyCurve()->PreExtrapolationType(), kExtrapolateMirror);
    node->Unlock();
    EXPECT_FALSE(node->IsLocked());
}

TEST(ChannelTreeTest, KeyQueriesCoverTheTreeAndItsLayers)
{
    // x has 2 keys, y has 1 and z has none.
    TreeOwner node(Translation({{0, 1}, {1, 2}}, {{0.5, 3}}, {}));
    EXPECT_EQ(node->KeyCount(false), 3);
    node->AddLayerNode(1, true);
    AddKeys(*node->NextLayerNode()->ChildAt(2)->KeyCurve(), {{3, 1}, {4, 1}});
    // Layer keys count only when the argument is true: 3 base keys plus 2 layer keys.
    EXPECT_EQ(node->KeyCount(false), 3);
    EXPECT_EQ(node->KeyCount(true), 5);
    // Child 2 has no base keys, so both counted keys come from the layer.
    EXPECT_EQ(node->KeyCountOnChild(2), 2);
    TimeValue start, stop;
    // The span reaches 4 s, the last layer key.
    node->KeySpan(start, stop);
    EXPECT_EQ(start, Sec(0));
    EXPECT_EQ(stop, Sec(4));
    int curves = 0, total = 0, least = 0, most = 0;
    // Statistics cover the base curves only: 3 curves holding 3 keys, with 0 and 2 keys per curve.
    node->CurveStatistics(curves, total, least, most);
    EXPECT_EQ(curves, 3);
    EXPECT_EQ(total, 3);
    EXPECT_EQ(least, 0);
    EXPECT_EQ(most, 2);

    TreeOwner empty(Translation());
    empty->KeySpan(start, stop);
    // An empty tree returns an inverted span, start at +infinity and stop at -infinity.
    EXPECT_EQ(start, TimeValue::Infinite());
    EXPECT_EQ(stop, TimeValue::MinusInfinite());
    // StartTime and StopTime of an empty tree instead cover the whole time line.
    EXPECT_EQ(empty->StartTime(nullptr, true), TimeValue::MinusInfinite());
    EXPECT_EQ(empty->StopTime(nullptr, true), TimeValue::Infinite());
    EXPECT_EQ(node->StartTime(nullptr, true), Sec(0));
    EXPECT_EQ(node->StopTime(nullptr, true), Sec(4));
    // Without layers the stop is x's last key at 1 s.
    EXPECT_EQ(node->StopTime(nullptr, false), Sec(1));
}

TEST(ChannelTreeTest, NextAndPreviousKeyTimes)
{
    TreeOwner node(Translation({{0, 1}, {1, 2}, {3, 0}}, {{2, 3}}, {}));
    struct Case
    {
        double at;
        double next;
        double previous;
    };
    // Keys fall at 0, 1, 2 and 3 s across x and y. Next takes the first key strictly after the
    // query and previous the first key strictly before it. Either one returns the query time
    // itself when no such key exists: next of 5 is 5, previous of -1 is -1.
    const Case cases[] = {
        {-1, 0, -1}, {0, 1, 0}, {0.5, 1, 0}, {1, 2, 0}, {2, 3, 1}, {3, 3, 2}, {5, 5, 3},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(node->NextKeyTime(Sec(c.at), nullptr, false), Sec(c.next)) << c.at;
        EXPECT_EQ(node->PreviousKeyTime(Sec(c.at), nullptr), Sec(c.previous)) << c.at;
    }
    // Mask over the children: only x is searched, so y's key at 2 s is skipped.
    const uint8_t onlyX[] = {1, 0, 0};
    EXPECT_EQ(node->NextKeyTime(Sec(1), onlyX, false), Sec(3));
}

TEST(ChannelTreeTest, KeysDropWithinTheToleranceInKeyIndices)
{
    struct Case
    {
        double at; // keys at 0, 1, 2, 3 s
        double tolerance;
        bool dropped;
    };
    // The keys sit 1 s apart, so seconds and key indices coincide here. A drop happens when the
    // nearest key lies within the tolerance: 2.3 and 2.7 are 0.3 away. Queries before the first
    // key or after the last drop nothing, even when they lie within the tolerance.
    const Case cases[] = {
        {2.3, 0.4, true},   {2.5, 0.4, false}, {2.0, 0.0, true}, {2.3, 0.0, false},
        {-1.0, 0.4, false}, {3.2, 0.4, false}, {2.7, 0.4, true},
    };
    for (const Case& c : cases)
    {
        TreeOwner node(Translation({{0, 1}, {1, 2}, {2, 3}, {3, 4}}));
        double values[3];
        // Evaluating fills the node's cached values so the test can check that dropping a key
        // invalidates them.
        node->Evaluate(values, 3, Sec(0), nullptr, true);
        EXPECT_TRUE(node->IsValuesValid());
        EXPECT_EQ(node->DropKeysAt(Sec(c.at), nullptr, c.tolerance), c.dropped) << c.at;
        EXPECT_EQ(node->KeyCount(false), c.dropped ? 3 : 4) << c.at;
        EXPECT_EQ(node->IsValuesValid(), !c.dropped);
    }
    TreeOwner node(Translation({{0, 1}, {1, 5}}, {{1, 0}}));
    EXPECT_EQ(node->KeyPresence(Sec(1), nullptr, nullptr, 0.0, 0.0, 10.0), 1);
    EXPECT_EQ(node->KeyPresence(Sec(1), nullptr, nullptr, 0.0, 6.0, 10.0), 0);
    node->ChildAt(2)->ReplaceKeyCurve(nullptr);
    // The same query answers 2 once child 2 has no key curve at all.
    EXPECT_EQ(node->KeyPresence(Sec(1), nullptr, nullptr, 0.0, 0.0, 10.0), 2);
}

TEST(ChannelTreeTest, KeysAreSetAppendedAndDroppedOnEveryCurve)
{
    TreeOwner node(Translation({{1, 0}}));
    const double values[] = {1, 2, 3};
    // One key is written on each of the three children.
    EXPECT_EQ(node->SetKeysAt(Sec(2), values, 3), 3);
    EXPECT_EQ(node->ChildAt(1)->KeyCurve()->KeyValue(0), 2.0f);
    // The new key on x gets default flags.
    EXPECT_EQ(node->ChildAt(0)->KeyCurve()->KeyFlagsAt(1), KeyFlags::kDefault);
    double later[] = {4, 5, 6};
    EXPECT_EQ(node->AppendKeys(Sec(3), later, 3, false), 3);
    double earlier[] = {7, 8, 9};
    // An append earlier than the last key is ignored, so x keeps 3 keys.
    node->AppendKeys(Sec(0), earlier, 3, false);
    EXPECT_EQ(node->ChildAt(0)->KeyCurve()->KeyCount(), 3);
    // From x's keys at 1, 2 and 3 s, only the key strictly between the bounds is removed.
    node->DropKeysInRange(Sec(1), Sec(3));
    EXPECT_EQ(node->ChildAt(0)->KeyCurve()->KeyCount(), 2);

    // Appending continuous rotations keeps them next to the previous keys.
    TreeOwner rotation(Rotation({{0, 170}}, {{0, 0}}, {{0, 0}}));
    double next[] = {-170, 0, 0};
    rotation->AppendKeys(Sec(1), next, 3, true);
    // The continuous append turns -170 into 190, the angle one turn up and nearest to 170.
    EXPECT_FLOAT_EQ(rotation->ChildAt(0)->KeyCurve()->KeyValue(1), 190.0f);
}

TEST(ChannelTreeTest, EulerNearestGivesWholeTurns)
{
    TreeOwner node(Rotation());
    Vec4d offsets;
    // Per-axis offsets in whole turns from the first angles to the second: 370-10 gives 360, 20-20
    // gives 0, -330-30 gives -360.
    EXPECT_FALSE(node->EulerNearest(offsets, Vec4d(10, 20, 30), Vec4d(370, 20, -330)));
    EXPECT_DOUBLE_EQ(offsets.x, 360.0);
    EXPECT_DOUBLE_EQ(offsets.y, 0.0);
    EXPECT_DOUBLE_EQ(offsets.z, -360.0);
    Vec4d direction;
    // Turning +x into -x gives 180 on x.
    EXPECT_TRUE(AnimCurveChannelNode::RotationBetweenDirections(Vec4d(), Vec4d(1, 0, 0),
                                                                Vec4d(-1, 0, 0), direction));
    EXPECT_DOUBLE_EQ(direction.x, 180.0);
}

TEST(ChannelTreeTest, RotationSpansStayContinuousWhenReplaced)
{
    // The pasted keys lie a whole turn away from the node's: they come back next to them.
    TreeOwner node(Rotation({{0, 10}, {1, 20}, {4, 30}}, {{0, 0}, {4, 0}}, {{0, 0}, {4, 0}}));
    TreeOwner other(Rotation({{2, 385}, {3, 390}}, {{2, 0}, {3, 0}}, {{2, 0}, {3, 0}}));
    // The pasted keys at 2 and 3 s (385 and 390) land one turn lower, at 25 and 30, next to the
    // node's 20 and 30.
    node->ReplaceKeysInRange(*other.tree, Sec(2), Sec(3), false, true, TimeValue(0));
    AnimKeyCurve* x = node->ChildAt(0)->KeyCurve();
    // Truncating the fractional index at 2 s finds the first pasted key.
    const int pasted = int(x->TimeToFractionalIndex(Sec(2), nullptr));
    EXPECT_FLOAT_EQ(x->KeyValue(pasted), 25.0f);
    EXPECT_FLOAT_EQ(x->KeyValue(pasted + 1), 30.0f);
}

TEST(ChannelTreeTest, LayerTypesAddAndRemoveTheFourthChannel)
{
    TreeOwner node(Rotation());
    // The quaternion type adds a fourth child W of number type with its own curve.
    node->SetLayerType(AnimCurveChannelNode::kQuaternionLayer);
    ASSERT_EQ(node->ChildCount(), 4);
    EXPECT_STREQ(node->ChildAt(3)->Name(), "W");
    EXPECT_EQ(node->ChildAt(3)->ValueType(), AnimValueTypeRegistry::FindByName("Number"));
    EXPECT_NE(node->ChildAt(3)->KeyCurve(), nullptr);
    // Going back to Euler removes W.
    node->SetLayerType(AnimCurveChannelNode::kEulerRotationLayer);
    EXPECT_EQ(node->ChildCount(), 3);

    TreeOwner pair(AnimCurveChannelNode::Create("p", "p", nullptr));
    pair->AppendChild(Leaf("A"));
    pair->AppendChild(Leaf("B"));
    // A two-child node takes the layer type but gains no fourth child.
    pair->SetLayerType(AnimCurveChannelNode::kQuaternionLayer);
    EXPECT_EQ(pair->ChildCount(), 2);
    EXPECT_EQ(pair->LayerType(), AnimCurveChannelNode::kQuaternionLayer);
}

TEST(ChannelTreeTest, LayerChainsStayOrdered)
{
    struct Case
    {
        int32_t layerType;
        float identity[4];
    };
    // Per layer type, the identity each new layer channel defaults to.
    const Case cases[] = {
        {AnimCurveChannelNode::kTranslationLayer, {0, 0, 0, 0}},
        {AnimCurveChannelNode::kScalingLayer, {1, 1, 1, 1}},
        {AnimCurveChannelNode::kQuaternionLayer, {0, 0, 0, 1}},
    };
    for (const Case& c : cases)
    {
        TreeOwner node(Translation());
        node->SetLayerType(c.layerType);
        AnimCurveChannelNode* layer = node->AddLayerNode(3, true);
        ASSERT_NE(layer, nullptr);
        // ChildCount is 4 for the quaternion case, because SetLayerType added W.
        for (int i = 0; i < node->ChildCount(); ++i)
            EXPECT_EQ(layer->ChildAt(i)->KeyCurve()->DefaultValue(), c.identity[i]);
        EXPECT_EQ(layer->BaseNode(), node.tree);
        // Each layer child points to the matching base child, and the layer id reaches the
        // children.
        EXPECT_EQ(layer->ChildAt(0)->BaseNode(), node->ChildAt(0));
        EXPECT_EQ(layer->ChildAt(0)->LayerId(), 3);
    }

    TreeOwner node(Translation());
    // Layers requested out of order, plus one duplicate, still form the chain 0, 1, 2, 3.
    node->EnsureLayer(3);
    node->EnsureLayer(1);
    node->EnsureLayer(2);
    node->EnsureLayer(2);
    EXPECT_EQ(ChainIds(node.tree), (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(AnimCurveChannelNode::LayerNodeOf(node.tree, 2)->LayerId(), 2);
    // The node after which layer 3 belongs is layer 2.
    EXPECT_EQ(AnimCurveChannelNode::InsertionPointForLayer(node.tree, 3)->LayerId(), 2);
    // An absent id unlinks nothing and leaves the chain intact.
    EXPECT_EQ(AnimCurveChannelNode::UnlinkLayer(node.tree, 7, true), nullptr);
    EXPECT_EQ(ChainIds(node.tree), (std::vector<int32_t>{0, 1, 2, 3}));
    // The detached layer is returned to the caller, who must delete it.
    AnimCurveChannelNode* two = AnimCurveChannelNode::UnlinkLayer(node.tree, 2, false);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(ChainIds(node.tree), (std::vector<int32_t>{0, 1, 3}));
    AnimCurveChannelNode::Delete(two);

    // Not layerable: every id is 0.
    node->SetLayerable(false);
    // Without layering every id finds the base node, and adding a layer is refused.
    EXPECT_EQ(AnimCurveChannelNode::FindLayerNode(node.tree, 3), node.tree);
    EXPECT_EQ(node->AddLayerNode(4, true), nullptr);
}

TEST(ChannelTreeTest, LayerChainsAreSynchronisedAndCopied)
{
    TreeOwner source(Translation({{0, 1}}));
    source->EnsureLayer(1);
    source->EnsureLayer(3);
    AddKeys(*source->NextLayerNode()->ChildAt(0)->KeyCurve(), {{0, 5}, {1, 6}});
    TreeOwner target(Translation());
    target->EnsureLayer(2);
    target->EnsureLayer(3);
    // The target's chain becomes a copy of the source's ids: layer 2 is dropped and layer 1 is
    // added together with its keys.
    AnimCurveChannelNode::SyncLayerChain(target.tree, source.tree, false);
    EXPECT_EQ(ChainIds(target.tree), (std::vector<int32_t>{0, 1, 3}));
    EXPECT_EQ(target->NextLayerNode()->ChildAt(0)->KeyCurve()->KeyCount(), 2);

    // Moving takes the curves; copying leaves them.
    TreeOwner moved(Translation());
    // Moving hands the base curve to the destination and leaves the source's child without one.
    AnimCurveChannelNode::CopyContentAndLayers(moved.tree, source.tree, true);
    EXPECT_EQ(moved->ChildAt(0)->KeyCurve()->KeyCount(), 1);
    EXPECT_EQ(source->ChildAt(0)->KeyCurve(), nullptr);

    // Clone as layer 2: node and children take id 2, point back to the target's nodes, start no
    // chain and get their own name block.
    TreeOwner clone(target->Clone(false, true, false, 2));
    EXPECT_EQ(clone->LayerId(), 2);
    EXPECT_EQ(clone->ChildAt(1)->LayerId(), 2);
    EXPECT_EQ(clone->BaseNode(), target.tree);
    EXPECT_EQ(clone->ChildAt(1)->BaseNode(), target->ChildAt(1));
    EXPECT_EQ(clone->NextLayerNode(), nullptr);
    EXPECT_NE(clone->NameBlock(), target->NameBlock());

    // An unbounded range copies the whole chain, keys included.
    TreeOwner range(target->CopyRangeWithLayers(TimeValue::MinusInfinite(), TimeValue::Infinite()));
    EXPECT_EQ(ChainIds(range.tree), (std::vector<int32_t>{0, 1, 3}));
    EXPECT_EQ(range->NextLayerNode()->ChildAt(0)->KeyCurve()->KeyCount(), 2);
    TreeOwner part(target->CopyRange(Sec(0), Sec(1)));
    // The layer-1 keys at 0 and 1 s are not counted in this copy.
    EXPECT_EQ(part->KeyCount(true), 0);

    // Copying a layer in under id 5 appends it after 3, keeping ids in order.
    EXPECT_NE(AnimCurveChannelNode::CopyLayerInto(target.tree, 5, source->NextLayerNode()),
              nullptr);
    EXPECT_EQ(ChainIds(target.tree), (std::vector<int32_t>{0, 1, 3, 5}));
}
