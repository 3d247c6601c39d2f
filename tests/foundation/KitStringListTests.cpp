/*
 * Exercises KitStringList, a list of text items that each carry an integer value, and
 * KitStringPtrArray, which owns the KitString objects it holds. Split replaces the list's whole
 * content with the pieces of a tilde-separated text, and Join appends the items back with tildes,
 * so the two round-trip. The sorted look-ups do a search that is only meaningful in the order the
 * list is actually in, so the no-case search follows SortNoCase. Index-based calls answer
 * out-of-range indices with a failure value or no effect rather than an error.
 */
#include "foundation/KitStringList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kit;

namespace
{
// Copies every item's text into standard strings so whole lists compare with EXPECT_EQ and print
// readably on failure; it only reads indices below Count.
std::vector<std::string> Texts(const KitStringList& list)
{
    std::vector<std::string> texts;
    for (int i = 0; i < list.Count(); ++i)
        texts.push_back(list.TextAt(i));
    return texts;
}
} // namespace

TEST(KitStringList, SplitOnTilde)
{
    struct Case
    {
        const char* text;
        std::vector<std::string> items;
        // Split's return value, which is one less than the item count (or zero when nothing
        // results): "a~" gives the single item "a" and 0, because a trailing tilde adds no empty
        // item, while "~a" gives an empty item and "a", and 1.
        int result;
    } cases[] = {
        {"a~b~c", {"a", "b", "c"}, 2}, {"~a", {"", "a"}, 1}, {"a~", {"a"}, 0},
        {"a~~b", {"a", "", "b"}, 2},   {"", {}, 0},          {"~", {""}, 0},
        {"single", {"single"}, 0},
    };
    // The list starts with "old" and is reused from case to case, so each expectation also shows
    // that Split discards earlier content instead of appending to it.
    KitStringList list;
    list.Append("old");
    for (const Case& c : cases)
    {
        EXPECT_EQ(list.Split(c.text), c.result) << c.text;
        EXPECT_EQ(Texts(list), c.items) << c.text;
    }
    // A null text empties the list just as an empty text does.
    EXPECT_EQ(list.Split(nullptr), 0);
    EXPECT_EQ(list.Count(), 0);
}

TEST(KitStringList, SplitOfItsOwnItem)
{
    KitStringList list;
    list.Append("x~y");
    // The argument points into the very item that Split replaces, yet the list must still end up
    // as "x" and "y".
    list.Split(list.TextAt(0));
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"x", "y"}));
}

TEST(KitStringList, Join)
{
    KitStringList list;
    KitString text("pre:");
    // Joining an empty list appends nothing, so the prefix survives untouched; with items, Join
    // appends after the existing text rather than overwriting it.
    list.Join(text);
    EXPECT_EQ(text, "pre:");
    for (const char* item : {"a", "b", "c"})
        list.Append(item);
    list.Join(text);
    EXPECT_EQ(text, "pre:a~b~c");
    KitStringList back;
    // Skipping the four characters of "pre:" hands Split exactly the joined part, "a~b~c".
    back.Split(text.SubstringToEnd(4));
    EXPECT_EQ(Texts(back), Texts(list));
}

TEST(KitStringList, InsertSetRemove)
{
    KitStringList list;
    list.Append("b", 2);
    list.Append("c", 3);
    // InsertAt returns the index the item landed at: 0 at the front, a too-large index such as 10
    // clamps to the end (3), and a negative one is refused with -1 and inserts nothing.
    EXPECT_EQ(list.InsertAt(0, "a", 1), 0);
    EXPECT_EQ(list.InsertAt(10, "d", 4), 3);
    EXPECT_EQ(list.InsertAt(-1, "x", 0), -1);
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"a", "b", "c", "d"}));

    // Index 4 equals the count, so it is out of range just like -1.
    EXPECT_FALSE(list.SetTextAt(4, "e"));
    EXPECT_FALSE(list.SetTextAt(-1, "e"));
    EXPECT_TRUE(list.SetTextAt(3, "e"));
    list.RemoveAt(1);
    // Index 7 is past the end; the call has no effect.
    list.RemoveAt(7);
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"a", "c", "e"}));
    // After "b" is gone, index 1 holds "c" with the value 3 it was appended with.
    EXPECT_EQ(list.ValueAt(1), 3);
    list.SetValueAt(1, 30);
    EXPECT_EQ(list.ValueOf("c"), 30);
    // An unknown text gives 0, the same as a stored value of 0.
    EXPECT_EQ(list.ValueOf("zz"), 0);
    // "e" sits where "d" was and still has value 4: SetTextAt changes the text only.
    EXPECT_EQ(list.IndexOfValue(4), 2);
    EXPECT_TRUE(list.RemoveText("a"));
    EXPECT_FALSE(list.RemoveText("a"));
    // Two items remain after "a" is removed, so index 2 is out of range and yields null.
    EXPECT_EQ(list.TextAt(2), nullptr);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST(KitStringList, IndexOfIsCaseSensitive)
{
    KitStringList list;
    list.Append("Camera");
    EXPECT_EQ(list.IndexOf("Camera"), 0);
    EXPECT_EQ(list.IndexOf("camera"), -1);
    EXPECT_EQ(list.IndexOf(nullptr), -1);
}

TEST(KitStringList, SortedLookUps)
{
    KitStringList list;
    // An empty list finds nothing.
    EXPECT_EQ(list.FindSorted("a"), nullptr);
    for (const char* text : {"mesh", "Camera", "Light", "camera", "Cam", "light"})
        list.Append(text);
    list.SortNoCase();
    // Ordering ignores ASCII case, so each case-only pair ("Camera"/"camera", "Light"/"light")
    // lands side by side.
    EXPECT_EQ(Texts(list),
              (std::vector<std::string>{"Cam", "Camera", "camera", "Light", "light", "mesh"}));

    struct Case
    {
        const char* text;
        bool noCase;
        const char* found; // null: not found
    };
    // "Ca" is not found even with no-case search: only whole texts match, not prefixes.
    const Case cases[] = {
        {"mesh", false, "mesh"},  {"MESH", false, nullptr}, {"MESH", true, "mesh"},
        {"Cam", false, "Cam"},    {"Ca", true, nullptr},    {"zebra", true, nullptr},
        {nullptr, true, nullptr},
    };
    for (const Case& c : cases)
    {
        KitStringListItem* const* slot =
            c.noCase ? list.FindSortedNoCase(c.text) : list.FindSorted(c.text);
        if (!c.found)
        {
            EXPECT_EQ(slot, nullptr) << (c.text ? c.text : "(null)");
            continue;
        }
        ASSERT_NE(slot, nullptr) << c.text;
        EXPECT_EQ((*slot)->text, c.found);
    }
    // Byte order: every upper-case letter sorts before every lower-case one.
    KitStringList bytes;
    // Appended already in byte order, so FindSorted can search this list without a sort.
    for (const char* text : {"Light", "Mesh", "camera"})
        bytes.Append(text);
    ASSERT_NE(bytes.FindSorted("camera"), nullptr);
    EXPECT_EQ((*bytes.FindSorted("camera"))->text, "camera");
}

TEST(KitStringList, ItemPointers)
{
    KitStringList list;
    list.Append("a");
    list.Append("b");
    KitStringList other;
    other.Append("b");
    // FindSorted returns a pointer to the item slot; dereferencing gives the item itself.
    const KitStringListItem* b = *list.FindSorted("b");
    EXPECT_EQ(list.IndexOfItem(b), 1);
    // Item look-ups compare item identity, not text: an item with equal text from another list is
    // neither found nor removed.
    EXPECT_EQ(list.IndexOfItem(*other.FindSorted("b")), -1);
    EXPECT_FALSE(list.RemoveItem(*other.FindSorted("b")));
    EXPECT_TRUE(list.RemoveItem(b));
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"a"}));
}

TEST(KitStringList, CopyAndSelfAssign)
{
    KitStringList list;
    list.Append("Mesh", 7);
    list.Append("Light", 9);
    KitStringList copy(list);
    EXPECT_EQ(Texts(copy), Texts(list));
    EXPECT_EQ(copy.ValueAt(1), 9);
    // Assigning a list to itself must leave its contents intact.
    list.Assign(list);
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"Mesh", "Light"}));
    KitStringList other;
    other.Append("x");
    other = list;
    EXPECT_EQ(Texts(other), Texts(list));
}

TEST(KitStringPtrArray, OwnsItsStrings)
{
    KitStringPtrArray array;
    // Append returns the new entry's index.
    EXPECT_EQ(array.Append("Take 001"), 0);
    EXPECT_EQ(array.Append("Take 002"), 1);
    EXPECT_EQ(*array.At(1), "Take 002");
    // Removing index 0 shifts the later entry down to index 0.
    array.RemoveAt(0);
    EXPECT_EQ(array.Count(), 1);
    EXPECT_EQ(*array.At(0), "Take 002");
    array.Clear();
    EXPECT_EQ(array.Count(), 0);
    array.Append("Take 003");
    array.ClearCopy();
    EXPECT_EQ(array.Count(), 0);
}
