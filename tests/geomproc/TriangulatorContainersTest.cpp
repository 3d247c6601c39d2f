#include "geomproc/ChunkAllocator.h"
#include "geomproc/DescribedArray.h"
#include "geomproc/DescribedMap.h"

#include "support/FailingHeap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <vector>

using namespace kit;
using kit_test::FailingHeap;

TEST(ChunkAllocator, BlocksAndFreeLists)
{
    ChunkAllocator pool(24, 240); // ten slots per block
    ASSERT_EQ(pool.SlotsPerBlock(), 10u);
    std::vector<void*> slots;
    for (int32_t i = 0; i < 11; ++i)
        slots.push_back(pool.Allocate());
    EXPECT_EQ(pool.BlockCount(), 2);
    EXPECT_EQ(pool.Available(), 9);

    // A freed slot of the current block is the next one handed out.
    pool.Free(slots[10]);
    EXPECT_EQ(pool.Allocate(), slots[10]);

    // A slot of the full block goes on that block's list; the current block serves first.
    pool.Free(slots[3]);
    std::vector<void*> later;
    for (int32_t i = 0; i < 10; ++i)
        later.push_back(pool.Allocate());
    EXPECT_EQ(later.back(), slots[3]);
    EXPECT_EQ(pool.BlockCount(), 2);
    EXPECT_EQ(pool.Available(), 0);

    // Reset keeps the blocks and hands every slot out again.
    pool.Reset();
    EXPECT_EQ(pool.Available(), 20);
    for (int32_t i = 0; i < 20; ++i)
        EXPECT_NE(pool.Allocate(), nullptr);
    EXPECT_EQ(pool.BlockCount(), 2);
}

TEST(ChunkAllocator, SmallElementsHoldTheFreeList)
{
    ChunkAllocator pool(2, 64);
    EXPECT_EQ(pool.ElementSize(), 8u);
    void* first = pool.Allocate();
    void* second = pool.Allocate();
    pool.Free(first);
    pool.Free(second);
    EXPECT_EQ(pool.Allocate(), second);
    EXPECT_EQ(pool.Allocate(), first);
}

TEST(ChunkAllocator, NoBlockGivesNull)
{
    ChunkAllocator pool(16, 1024);
    {
        FailingHeap failing = FailingHeap::GrantFirst(0);
        EXPECT_EQ(pool.Allocate(), nullptr);
    }
    EXPECT_EQ(pool.BlockCount(), 0);
    EXPECT_NE(pool.Allocate(), nullptr);
}

TEST(DescribedArray, GrowthAndResize)
{
    DescribedArrayOf<int32_t> array;
    std::vector<int32_t> capacities;
    for (int32_t i = 0; i < 128; ++i)
    {
        ASSERT_TRUE(array.Push(i));
        if (capacities.empty() || capacities.back() != array.Capacity())
            capacities.push_back(array.Capacity());
    }
    EXPECT_EQ(capacities, (std::vector<int32_t>{8, 16, 24, 32, 64, 128}));
    EXPECT_EQ(array.Pop(), 127);
    EXPECT_EQ(array.Count(), 127);

    array.Clear();
    EXPECT_EQ(array.Count(), 0);
    EXPECT_EQ(array.Capacity(), 128);
    EXPECT_TRUE(array.Reserve(100));
    EXPECT_EQ(array.Capacity(), 128);
    EXPECT_TRUE(array.Reserve(200));
    EXPECT_EQ(array.Capacity(), 200);

    // Growing past the capacity sets it exactly and initialises the new elements.
    EXPECT_TRUE(array.Resize(250, [](void* elements, int32_t count)
                             { std::fill_n(static_cast<int32_t*>(elements), count, 7); }));
    EXPECT_EQ(array.Capacity(), 250);
    EXPECT_EQ(array[0], 7);
    EXPECT_EQ(array[249], 7);
    EXPECT_TRUE(array.Resize(3));
    EXPECT_EQ(array.Count(), 3);
    EXPECT_EQ(array.Capacity(), 250);

    const int32_t value = 42;
    ASSERT_NE(array.AppendCopy(&value), nullptr);
    EXPECT_EQ(array[3], 42);
}

TEST(DescribedArray, DescriptorRunsOnElementsThatLeave)
{
    static int32_t destroyed = 0;
    static const ElementDescriptor counted = {
        [](void* destination, const void* source)
        { *static_cast<int64_t*>(destination) = *static_cast<const int64_t*>(source); },
        [](void*, int32_t count) { destroyed += count; }, int32_t(sizeof(int64_t))};
    destroyed = 0;
    {
        DescribedArray array(counted);
        const int64_t value = 5;
        for (int32_t i = 0; i < 10; ++i)
            ASSERT_NE(array.AppendCopy(&value), nullptr);
        EXPECT_EQ(*static_cast<int64_t*>(array.At(9)), 5);
        EXPECT_TRUE(array.Resize(6));
        EXPECT_EQ(destroyed, 4);
        array.Clear();
        EXPECT_EQ(destroyed, 10);
        array.AppendCopy(&value);
    }
    EXPECT_EQ(destroyed, 11);
}

TEST(DescribedArray, FailedGrowthChangesNothing)
{
    DescribedArrayOf<int32_t> array;
    for (int32_t i = 0; i < 8; ++i)
        ASSERT_TRUE(array.Push(i));
    FailingHeap failing = FailingHeap::GrantFirst(0);
    EXPECT_FALSE(array.Push(8));
    EXPECT_EQ(array.Append(), nullptr);
    EXPECT_FALSE(array.Reserve(100));
    EXPECT_FALSE(array.Resize(100));
    EXPECT_EQ(array.Count(), 8);
    EXPECT_EQ(array.Capacity(), 8);
    EXPECT_EQ(array[7], 7);
}

namespace
{

using IntMap = DescribedMapOf<int32_t, int32_t, std::less<int32_t>>;
// The same with a hash index beside the tree.
using HashedIntMap = DescribedMapOf<int32_t, int32_t, std::less<int32_t>, std::hash<int32_t>>;

// The keys from the first node on, by successor; and from the end back, by predecessor.
std::vector<int32_t> KeysForward(DescribedMap& map)
{
    std::vector<int32_t> keys;
    for (MapNode* node = map.Leftmost(); node != map.End(); node = DescribedMap::Successor(node))
        keys.push_back(*static_cast<const int32_t*>(map.KeyOf(node)));
    return keys;
}
std::vector<int32_t> KeysBackward(DescribedMap& map)
{
    std::vector<int32_t> keys;
    for (MapNode* node = DescribedMap::Predecessor(map.End()); node != map.End();
         node = DescribedMap::Predecessor(node))
        keys.insert(keys.begin(), *static_cast<const int32_t*>(map.KeyOf(node)));
    return keys;
}

// Red root, red nodes with red children, or paths with different black counts: -1.
int32_t BlackHeight(const MapNode* node)
{
    if (!node)
        return 1;
    const int32_t left = BlackHeight(node->left), right = BlackHeight(node->right);
    if (left < 0 || left != right)
        return -1;
    if (node->colour == 1 &&
        ((node->left && node->left->colour == 1) || (node->right && node->right->colour == 1)))
        return -1;
    return left + (node->colour == 0 ? 1 : 0);
}

// The map holds exactly the expected keys and values, steps through them in order either way
// and is balanced.
template <class Map> void ExpectHolds(Map& map, const std::map<int32_t, int32_t>& expected)
{
    std::vector<int32_t> sorted;
    for (const auto& [key, value] : expected)
    {
        sorted.push_back(key);
        ASSERT_NE(map.Find(key), nullptr);
        EXPECT_EQ(*map.Find(key), value);
    }
    EXPECT_EQ(map.Count(), int32_t(expected.size()));
    EXPECT_EQ(KeysForward(map), sorted);
    EXPECT_EQ(KeysBackward(map), sorted);
    EXPECT_EQ(map.Root()->colour, 0);
    EXPECT_GT(BlackHeight(map.Root()), 0);
}

} // namespace

template <class Map> void ExpectFindOrInsert()
{
    Map map;
    int32_t* slot = map.FindOrInsert(7);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(*slot, 0);
    *slot = 70;
    EXPECT_EQ(map.FindOrInsert(7), slot);
    EXPECT_EQ(*map.FindOrInsert(7), 70);
    EXPECT_EQ(*map.FindOrInsert(3), 0);
    EXPECT_EQ(map.Count(), 2);
    ASSERT_NE(map.Find(7), nullptr);
    EXPECT_EQ(*map.Find(7), 70);
    EXPECT_EQ(map.Find(5), nullptr);
}

TEST(DescribedMap, FindOrInsertGivesTheExistingSlotOrANewDefaultOne)
{
    ExpectFindOrInsert<IntMap>();
    ExpectFindOrInsert<HashedIntMap>();
}

template <class Map> void ExpectOrderedAndBalanced()
{
    // Keys in rising, falling and random order, each inserted by both operations.
    std::mt19937 random(11);
    std::vector<int32_t> shuffled(500);
    for (int32_t i = 0; i < 500; ++i)
        shuffled[size_t(i)] = i * 3 % 500;
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    std::vector<int32_t> rising(300), falling(300);
    for (int32_t i = 0; i < 300; ++i)
    {
        rising[size_t(i)] = i;
        falling[size_t(i)] = 1000 - i;
    }
    for (const std::vector<int32_t>& keys : {rising, falling, shuffled})
    {
        Map map;
        std::map<int32_t, int32_t> expected;
        for (size_t k = 0; k < keys.size(); ++k)
        {
            const int32_t key = keys[k];
            if (k % 2)
                *map.FindOrInsert(key) = key + 1;
            else
            {
                const int32_t value = key + 1;
                MapNode* node = map.InsertUnique(&key, &value);
                ASSERT_NE(node, nullptr);
                // A second insertion finds the node already there.
                const int32_t other = -1;
                EXPECT_EQ(map.InsertUnique(&key, &other), node);
            }
            expected[key] = key + 1;
        }
        ExpectHolds(map, expected);
    }
}

TEST(DescribedMap, KeepsItsKeysInOrderAndBalanced)
{
    ExpectOrderedAndBalanced<IntMap>();
    ExpectOrderedAndBalanced<HashedIntMap>();
}

// The tree's shape and colours, in order: key, colour, then the left and right subtrees.
void Shape(const MapNode* node, const DescribedMap& map, std::vector<int32_t>& out)
{
    if (!node)
    {
        out.push_back(-1);
        return;
    }
    out.push_back(*static_cast<const int32_t*>(map.KeyOf(node)));
    out.push_back(node->colour);
    Shape(node->left, map, out);
    Shape(node->right, map, out);
}

std::vector<int32_t> ShapeOf(const DescribedMap& map)
{
    std::vector<int32_t> shape;
    Shape(map.Root(), map, shape);
    return shape;
}

TEST(DescribedMap, OrderAskedForAfterUnorderedInsertsGivesTheSameTree)
{
    // Keys found and inserted without order, then order asked for in each way a node can be
    // handed out, then more keys: the hashed map's tree is the one the plain map builds key by
    // key, and the steps see every key.
    std::mt19937 random(5);
    std::vector<int32_t> keys(400);
    for (int32_t i = 0; i < 400; ++i)
        keys[size_t(i)] = i * 7 % 400;
    std::shuffle(keys.begin(), keys.end(), random);
    using Ask = void (*)(DescribedMap&);
    const Ask asks[] = {
        [](DescribedMap& map) { map.Leftmost(); },
        [](DescribedMap& map) { DescribedMap::Predecessor(map.End()); },
        [](DescribedMap& map) { map.Root(); },
        [](DescribedMap& map)
        {
            const int32_t key = 3;
            map.Find(&key);
        },
        [](DescribedMap& map)
        {
            const int32_t key = 1000, value = 1001;
            map.InsertUnique(&key, &value);
        },
    };
    for (const Ask ask : asks)
    {
        HashedIntMap hashed;
        IntMap plain;
        std::map<int32_t, int32_t> expected;
        // Twice, the second time after a clear, which makes the map unordered again.
        for (int32_t round = 0; round < 2; ++round)
        {
            hashed.Clear();
            plain.Clear();
            expected.clear();
            for (size_t k = 0; k < keys.size(); ++k)
            {
                if (k == 250)
                {
                    ask(hashed);
                    ask(plain);
                    if (hashed.Count() > int32_t(expected.size()))
                        expected[1000] = 1001;
                }
                *hashed.FindOrInsert(keys[k]) = keys[k] + round;
                *plain.FindOrInsert(keys[k]) = keys[k] + round;
                expected[keys[k]] = keys[k] + round;
            }
            ExpectHolds(hashed, expected);
            EXPECT_EQ(ShapeOf(hashed), ShapeOf(plain));
        }
    }
}

TEST(DescribedMap, StepsFromAHandedOutNodeSeeLaterKeys)
{
    HashedIntMap map;
    for (int32_t key : {10, 30, 50})
        *map.FindOrInsert(key) = key;
    const int32_t ten = 10;
    MapNode* node = const_cast<MapNode*>(static_cast<DescribedMap&>(map).Find(&ten));
    ASSERT_NE(node, map.End());
    *map.FindOrInsert(20) = 20;
    *map.FindOrInsert(5) = 5;
    MapNode* next = DescribedMap::Successor(node);
    ASSERT_NE(next, map.End());
    EXPECT_EQ(*static_cast<const int32_t*>(map.KeyOf(next)), 20);
    MapNode* before = DescribedMap::Predecessor(node);
    ASSERT_NE(before, map.End());
    EXPECT_EQ(*static_cast<const int32_t*>(map.KeyOf(before)), 5);
}

TEST(DescribedMap, HashedMapKeepsItsNodesAcrossClears)
{
    // A map with a hash index makes its nodes in blocks as the index grows: refilled after a
    // clear it asks the heap for nothing, and a failed growth leaves it as it was.
    HashedIntMap map;
    for (int32_t i = 0; i < 100; ++i)
        *map.FindOrInsert(i) = i;
    map.Clear();
    EXPECT_EQ(map.Find(7), nullptr);
    {
        FailingHeap failing = FailingHeap::GrantFirst(0);
        for (int32_t i = 0; i < 100; ++i)
            ASSERT_NE(map.FindOrInsert(i * 2), nullptr);
        int32_t key = 1000;
        while (map.FindOrInsert(key))
            ++key;
        EXPECT_TRUE(failing.Refused());
        EXPECT_EQ(map.Count(), key - 1000 + 100);
        EXPECT_EQ(map.Find(key), nullptr);
    }
    EXPECT_EQ(*map.Find(198), 0);
    EXPECT_NE(map.FindOrInsert(5000), nullptr);
}

TEST(DescribedMap, AReservedMapTakesItsKeysWithoutTheHeap)
{
    // Five keys leave three nodes of the first block unused; the reserve's block comes after
    // them, and every node of both serves before the map needs the heap again.
    HashedIntMap map;
    std::map<int32_t, int32_t> expected;
    for (int32_t i = 0; i < 5; ++i)
        *map.FindOrInsert(i) = expected[i] = i;
    {
        FailingHeap failing = FailingHeap::GrantFirst(0);
        EXPECT_FALSE(map.Reserve(100));
    }
    ASSERT_TRUE(map.Reserve(100));
    EXPECT_TRUE(map.Reserve(50));
    {
        FailingHeap failing = FailingHeap::GrantFirst(0);
        for (int32_t i = 5; i < 128; ++i)
        {
            int32_t* slot = map.FindOrInsert(i * 7);
            ASSERT_NE(slot, nullptr) << i;
            *slot = expected[i * 7] = i;
        }
        EXPECT_FALSE(failing.Refused());
        EXPECT_EQ(map.FindOrInsert(-1), nullptr);
    }
    ExpectHolds(map, expected);
    // A map without a hash index makes its nodes one by one: there is nothing to reserve.
    IntMap plain;
    FailingHeap failing = FailingHeap::GrantFirst(0);
    EXPECT_TRUE(plain.Reserve(100));
}

TEST(DescribedMap, StepsFromTheFirstAndLastNodesReachTheEnd)
{
    // Trees whose root is the first node, the last, both or neither.
    for (const std::vector<int32_t>& keys :
         {std::vector<int32_t>{5}, {5, 6}, {6, 5}, {5, 6, 7}, {5, 6, 7, 8}})
    {
        IntMap map;
        for (const int32_t key : keys)
            *map.FindOrInsert(key) = key;
        MapNode* first = map.Leftmost();
        MapNode* last = DescribedMap::Predecessor(map.End());
        EXPECT_EQ(*static_cast<const int32_t*>(map.KeyOf(first)),
                  *std::min_element(keys.begin(), keys.end()));
        EXPECT_EQ(*static_cast<const int32_t*>(map.KeyOf(last)),
                  *std::max_element(keys.begin(), keys.end()));
        EXPECT_EQ(DescribedMap::Predecessor(first), map.End()) << keys.size();
        EXPECT_EQ(DescribedMap::Successor(last), map.End()) << keys.size();
    }
}

TEST(DescribedMap, ClearedNodesAreReused)
{
    IntMap map;
    EXPECT_EQ(map.Leftmost(), map.End());
    EXPECT_EQ(DescribedMap::Predecessor(map.End()), map.End());
    for (int32_t i = 0; i < 20; ++i)
        *map.FindOrInsert(i) = i;
    map.Clear();
    EXPECT_EQ(map.Count(), 0);
    EXPECT_EQ(map.Leftmost(), map.End());
    EXPECT_EQ(map.Find(3), nullptr);
    // Twenty new keys need no heap block.
    FailingHeap failing = FailingHeap::GrantFirst(0);
    for (int32_t i = 100; i < 120; ++i)
        ASSERT_NE(map.FindOrInsert(i), nullptr);
    EXPECT_EQ(map.FindOrInsert(200), nullptr);
    EXPECT_EQ(map.Count(), 20);
    EXPECT_EQ(*map.FindOrInsert(105), 0);
}
