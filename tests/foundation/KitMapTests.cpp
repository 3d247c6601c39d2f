/*
 * Tests pin down the kit's containers: the string-keyed and generic ordered maps, the block-grown
 * sorted maps keyed by strings or by pointers, and the intrusive list that owns and deletes its
 * objects. Each test builds one container on the stack and fills it with the addresses of local or
 * static objects as values. It then checks lookups, walk order, erasure and clearing against fixed
 * results. The maps never destroy what their values point to; only OwnedObjectList does, and
 * gDestroyed counts those deletions. Within a test the checks depend on the counts that earlier
 * erasures leave behind.
 */
#include "foundation/KitMap.h"
#include "foundation/KitStringMap.h"
#include "foundation/OwnedObjectList.h"
#include "foundation/SortedPointerMap.h"
#include "foundation/SortedStringMap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kit;

// A second Put with an existing key returns the stored entry and false, so the first value stays.
// Keys match case-sensitively, so "model" misses.
TEST(KitStringMap, PutKeepsTheFirstValue)
{
    int one = 1, two = 2;
    KitStringMap<int*> map;
    auto [entry, inserted] = map.Put("Model", &one);
    EXPECT_TRUE(inserted);
    EXPECT_EQ(entry->first, "Model");
    auto [again, insertedAgain] = map.Put("Model", &two);
    EXPECT_FALSE(insertedAgain);
    EXPECT_EQ(again, entry);
    EXPECT_EQ(KitStringMap<int*>::ValueOf(map.Find("Model")), &one);
    // ValueOf accepts the null result of a missed Find and yields nullptr.
    EXPECT_EQ(KitStringMap<int*>::ValueOf(map.Find("model")), nullptr);
    EXPECT_EQ(map.Count(), 1);
}

// The First/Next walk visits keys in unsigned byte order, so uppercase comes before lowercase and
// the high byte comes last.
TEST(KitStringMap, OrderEraseAndWalk)
{
    int values[4] = {};
    KitStringMap<int*> map;
    map.Put("b", &values[0]);
    map.Put("\xE9", &values[1]); // unsigned order: after ASCII
    map.Put("a", &values[2]);
    map.Put("B", &values[3]);
    std::vector<std::string> keys;
    for (auto* entry = map.First(); entry; entry = map.Next(entry))
        keys.push_back(entry->first.ConstChars());
    // Example: "B" precedes "a" because 'B' is 66 and 'a' is 97.
    EXPECT_EQ(keys, (std::vector<std::string>{"B", "a", "b", "\xE9"}));
    EXPECT_EQ(map.FindByValue(&values[2])->first, "a");
    // Every stored value is a real address, so searching for nullptr matches no entry.
    EXPECT_EQ(map.FindByValue(nullptr), nullptr);
    EXPECT_TRUE(map.Erase("a"));
    EXPECT_FALSE(map.Erase("a"));
    // A null key erases nothing and returns false. The count of 3 is the four entries minus "a".
    EXPECT_FALSE(map.Erase(nullptr));
    EXPECT_EQ(map.Count(), 3);
    map.EraseAll();
    EXPECT_EQ(map.First(), nullptr);
}

// Insert is find-or-make: a repeated key keeps its first value, 5, and reports false. KitIntMap
// iterates in ascending signed order, so -7 comes first.
TEST(KitMap, InsertFindsOrMakes)
{
    int a = 0, b = 0;
    KitMap<const void*, int> map;
    EXPECT_TRUE(map.Insert(&a, 5).second);
    auto [entry, inserted] = map.Insert(&a, 9);
    EXPECT_FALSE(inserted);
    EXPECT_EQ(entry->second, 5);
    EXPECT_EQ(map.Lookup(&b), nullptr);
    EXPECT_TRUE(map.Erase(&a));
    EXPECT_EQ(map.Count(), 0);

    KitIntMap<int> numbers;
    // Each value is twice its key, so key 12 maps to 24.
    for (int key : {3, -7, 12, 0})
        numbers.Insert(key, key * 2);
    std::vector<int> keys;
    for (auto& entry : numbers)
        keys.push_back(entry.first);
    EXPECT_EQ(keys, (std::vector<int>{-7, 0, 3, 12}));
    EXPECT_EQ(numbers.Lookup(12)->second, 24);
    // EraseNode takes the node that Lookup returned. Given nullptr it changes nothing, so the
    // count stays at 3.
    numbers.EraseNode(numbers.Lookup(0));
    numbers.EraseNode(nullptr);
    EXPECT_EQ(numbers.Count(), 3);
    EXPECT_EQ(numbers.Lookup(0), nullptr);
    numbers.Destroy();
    EXPECT_EQ(numbers.Count(), 0);
}

// By default keys compare without regard to ASCII case. Lookup writes the found index, or -1 on a
// miss. FindRaw returns the stored record, whose key keeps the spelling given at insert. A mere
// prefix does not match.
TEST(SortedStringMap, KeysIgnoreAsciiCaseByDefault)
{
    int value = 0;
    SortedStringMap<int*> map;
    map.Insert("Lcl Translation", &value);
    // -5 is neither a valid index nor -1, so both the hit (0) and the miss (-1) visibly overwrite
    // it.
    int index = -5;
    EXPECT_EQ(map.Lookup("lcl translation", &index), &value);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(map.Lookup("Lcl Rotation", &index), nullptr);
    EXPECT_EQ(index, -1);
    ASSERT_NE(map.FindRaw("LCL TRANSLATION"), nullptr);
    EXPECT_STREQ(map.FindRaw("LCL TRANSLATION")->key, "Lcl Translation");
    EXPECT_EQ(map.FindRaw("Lcl"), nullptr);

    // With true as the second argument, the lower-case spelling no longer finds the key, so
    // comparison is case-exact.
    SortedStringMap<int*> exact(20, true);
    exact.Insert("Lcl Translation", &value);
    EXPECT_EQ(exact.Lookup("lcl translation"), nullptr);
}

// Keys that are equal when case is ignored sit in reverse insert order: "M", added after "m",
// lands before it. EntryAt returns nullptr for indexes 3 and -1, which are out of range.
TEST(SortedStringMap, EqualKeysAndOrder)
{
    int first = 1, second = 2, smaller = 3;
    SortedStringMap<int*> map;
    map.Insert("m", &first);
    map.Insert("c", &smaller);
    map.Insert("M", &second);
    ASSERT_EQ(map.Count(), 3);
    const char* key = nullptr;
    EXPECT_EQ(map.EntryAt(0, &key), &smaller);
    EXPECT_STREQ(key, "c");
    EXPECT_EQ(map.EntryAt(1, &key), &second); // the later of two equal keys comes first
    EXPECT_STREQ(key, "M");
    EXPECT_EQ(map.EntryAt(2), &first);
    EXPECT_EQ(map.EntryAt(3), nullptr);
    EXPECT_EQ(map.EntryAt(-1), nullptr);
    // ValueSlotAt returns a writable slot, so this assignment changes what Lookup("C") finds.
    map.ValueSlotAt(0) = &first;
    EXPECT_EQ(map.Lookup("C"), &first);
    EXPECT_TRUE(map.Erase("c"));
    EXPECT_FALSE(map.Erase("c"));
    // With "c" gone, index 0 holds "M", which leaves only "m".
    map.EraseAt(0);
    EXPECT_EQ(map.Count(), 1);
    // RemoveAll also releases the storage blocks, so BlockCount drops to 0.
    map.RemoveAll();
    EXPECT_EQ(map.Count(), 0);
    EXPECT_EQ(map.BlockCount(), 0);
}

// The keys run from "1000" down to "960". Insert 1 through insert 20 fit in one block, insert 21
// (index 20) opens a second and insert 41 (index 40) a third, so room grows 20 entries at a time.
// "985" is 1000 - 15, so its value is 15.
TEST(SortedStringMap, GrowsByBlocks)
{
    SortedStringMap<int> map;
    std::vector<int> blockCounts;
    for (int i = 0; i < 41; ++i)
    {
        map.Insert(std::to_string(1000 - i).c_str(), i);
        blockCounts.push_back(map.BlockCount());
    }
    EXPECT_EQ(blockCounts[0], 1);
    EXPECT_EQ(blockCounts[19], 1);
    EXPECT_EQ(blockCounts[20], 2);
    EXPECT_EQ(blockCounts[40], 3);
    const char* key = nullptr;
    map.EntryAt(0, &key);
    EXPECT_STREQ(key, "1000"); // byte order: "1000" < "960"
    EXPECT_EQ(map.Lookup("985"), 15);
}

TEST(SortedPointerMap, BlockSizeAndSecondBlock)
{
    // A requested block size of 0 is raised to 1.
    EXPECT_EQ(SortedPointerMap<>(0).BlockSize(), 1);
    EXPECT_EQ(SortedPointerMap<>(1).BlockSize(), 1);
    SortedPointerMap<> map(20);
    // The slots are elements of one array, so their addresses compare in index order.
    static char slots[21];
    for (int i = 0; i < 20; ++i)
        map.Insert(&slots[20 - i], nullptr);
    EXPECT_EQ(map.BlockCount(), 1);
    // The 21st insert opens a second block. &slots[0] has the lowest address, so it sorts to index
    // 0 although it was inserted last.
    map.Insert(&slots[0], &slots[1]);
    EXPECT_EQ(map.BlockCount(), 2);
    void* key = nullptr;
    EXPECT_EQ(map.EntryAt(0, &key), &slots[1]);
    EXPECT_EQ(key, &slots[0]);
    int index = -1;
    EXPECT_EQ(map.Lookup(&slots[0], &index), &slots[1]);
    EXPECT_EQ(index, 0);
    ASSERT_NE(map.FindRaw(&slots[20]), nullptr);
    EXPECT_EQ(map.FindRaw(&slots[20])->key, &slots[20]);
    EXPECT_EQ(map.FindRaw(nullptr), nullptr);
}

// SetValue changes only keys that are already present, so the absent &k[3] returns false. The copy
// constructor carries all three entries.
TEST(SortedPointerMap, ValuesCopyAndInvert)
{
    static char k[4], v[4];
    SortedPointerMap<> map;
    map.Insert(&k[2], &v[0]);
    map.Insert(&k[0], &v[2]);
    map.Insert(&k[1], &v[0]);
    EXPECT_TRUE(map.SetValue(&k[0], &v[1]));
    EXPECT_FALSE(map.SetValue(&k[3], &v[1]));

    SortedPointerMap<> copy(map);
    EXPECT_EQ(copy.Count(), 3);
    EXPECT_EQ(copy.Lookup(&k[0]), &v[1]);

    // EraseValue removes every entry holding &v[0], both &k[2] and &k[1], so the count falls from
    // 3 to 1.
    EXPECT_TRUE(map.EraseValue(&v[0]));
    EXPECT_EQ(map.Count(), 1);
    EXPECT_FALSE(map.EraseValue(&v[0]));
    // The map now has a single entry, so index 1 is out of range.
    EXPECT_FALSE(map.EraseAt(1));
    EXPECT_TRUE(map.Erase(&k[0]));
    EXPECT_FALSE(map.Erase(&k[0]));

    // The copy holds k0->v1, k1->v0 and k2->v0. Invert swaps keys with values and re-sorts, giving
    // v0, v0, v1 as keys, so index 0 holds &v[0], index 2 holds &v[1], and &v[1] looks up &k[0].
    copy.Invert();
    void* key = nullptr;
    copy.EntryAt(0, &key);
    EXPECT_EQ(key, &v[0]);
    copy.EntryAt(2, &key);
    EXPECT_EQ(key, &v[1]);
    EXPECT_EQ(copy.Lookup(&v[1]), &k[0]);

    // Assigning through a reference to the same object is a self-assignment, and the three entries
    // must survive it.
    SortedPointerMap<>& same = copy;
    copy = same;
    EXPECT_EQ(copy.Count(), 3);
    // The map was emptied above; assigning replaces its contents with the copy's three entries.
    map = copy;
    EXPECT_EQ(map.Count(), 3);
}

namespace
{
// Counts Item destructor runs, across all tests in this file.
int gDestroyed = 0;
// The list threads its OwnedListLink member, so Append receives the link and the object together.
struct Item
{
    explicit Item(int id) : id(id) {}
    virtual ~Item() { ++gDestroyed; }
    int id;
    OwnedListLink link;
};
} // namespace

TEST(OwnedObjectList, DeleteAllAndDeleteOne)
{
    OwnedObjectList<Item> list;
    // DeleteAll on an empty list must leave it empty.
    list.DeleteAll();
    EXPECT_TRUE(list.IsEmpty());

    Item* items[3];
    for (int i = 0; i < 3; ++i)
    {
        // The list deletes its objects itself, so each Item is made with KitNew.
        items[i] = KitNew<Item>(i);
        list.Append(items[i]->link, items[i]);
    }
    EXPECT_EQ(list.FirstObject(), items[0]);
    // DeleteOne unlinks the object and destroys it, so the next item becomes first.
    list.DeleteOne(items[0]);
    EXPECT_EQ(gDestroyed, 1);
    EXPECT_EQ(list.FirstObject(), items[1]);
    // An object destroyed elsewhere leaves the list on its own.
    KitDelete(items[1]);
    EXPECT_EQ(list.FirstObject(), items[2]);
    // The only item left is destroyed here, bringing the total to 3.
    list.DeleteAll();
    EXPECT_EQ(gDestroyed, 3);
    EXPECT_TRUE(list.IsEmpty());
}
