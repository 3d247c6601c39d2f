/*
 * Exercises the id tree of a property store as an object sees it: the object's own entries merged
 * with those of its class page. The tests cover id order and the sibling, descendant and parent
 * walks. They cover name lookup with and without the counted name index that PushNameIndex and
 * PopNameIndex switch on and off, and lookup filtered by a type store. They cover path lookup by C
 * string or by string_view with a one-character separator and an optional last-parent output. They
 * also cover an object holding many own entries written out of order, and the stores each test
 * makes itself are removed at its end.
 */
#include "PropertyPageFixture.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace kit::testing
{
namespace
{

using PropertyTreeTest = PropertyPageFixture;

TEST_F(PropertyTreeTest, WalksMergeTheObjectWithItsClass)
{
    PropertyStore* object = NewObject();
    double two = 2.0;
    ASSERT_TRUE(object->WriteValue(visibility, &two, TypeCode::Double, true));
    // "C" exists only on the object, so its id lies past every class id: the object's IdBound is
    // extra + 1 while the class's is compoundB + 1.
    int32_t extra = object->AddChildOfCode(compound, "C", TypeCode::Bool);

    EXPECT_EQ(object->NextId(-1), visibility);
    // Both -1 and the root 0 lead to visibility, the first id after the root.
    EXPECT_EQ(object->NextId(0), visibility);
    // On equal ids the deeper page's entry is reported.
    PropertyEntry* entry = nullptr;
    EXPECT_EQ(object->NextId(0, &entry), visibility);
    EXPECT_EQ(entry, classPage->OwnEntry(visibility));

    std::vector<int32_t> children;
    // The sibling walk lists the class children A and B, then the object-only child; the class
    // page alone ends after B.
    for (int32_t id = object->FirstChildId(compound); id != -1; id = object->NextSiblingId(id))
        children.push_back(id);
    EXPECT_EQ(children, (std::vector<int32_t>{compoundA, compoundB, extra}));
    EXPECT_EQ(classPage->NextSiblingId(compoundB), -1);

    std::vector<int32_t> all;
    // The walk from the root reaches the ids of both pages, while the walk below compound yields
    // only its three children.
    for (int32_t id = object->FirstDescendantId(0); id != -1; id = object->NextDescendantId(0, id))
        all.push_back(id);
    EXPECT_EQ(all, (std::vector<int32_t>{visibility, translation, compound, compoundA, compoundB,
                                         extra}));
    std::vector<int32_t> below;
    for (int32_t id = object->FirstDescendantId(compound); id != -1;
         id = object->NextDescendantId(compound, id))
        below.push_back(id);
    EXPECT_EQ(below, (std::vector<int32_t>{compoundA, compoundB, extra}));

    EXPECT_EQ(object->ParentId(extra), compound);
    EXPECT_EQ(object->ParentId(0), -1);
    EXPECT_EQ(object->IdBound(), extra + 1);
    EXPECT_EQ(classPage->IdBound(), compoundB + 1);
}

TEST_F(PropertyTreeTest, DescendantsAndAbsentIds)
{
    EXPECT_TRUE(classPage->IsDescendant(compoundA, 0));
    // Under the root every id counts as a descendant, even 12345, which no page holds, but no id
    // is its own descendant.
    EXPECT_TRUE(classPage->IsDescendant(12345, 0));
    EXPECT_TRUE(classPage->IsDescendant(compoundA, compound));
    EXPECT_FALSE(classPage->IsDescendant(visibility, compound));
    EXPECT_FALSE(classPage->IsDescendant(compound, compound));
    EXPECT_EQ(classPage->FirstChildId(-1), -1);
    EXPECT_EQ(classPage->FirstDescendantId(-1), -1);
    EXPECT_EQ(classPage->NextSiblingId(999), -1);
    EXPECT_EQ(classPage->ParentId(999), -1);
    // compoundB is the class page's last id, so nothing follows it.
    EXPECT_EQ(classPage->NextId(compoundB), -1);
}

TEST_F(PropertyTreeTest, NameLookUpWithAndWithoutTheIndex)
{
    PropertyStore* object = NewObject();
    struct Case
    {
        const char* name;
        bool caseSensitive;
        bool withIndex;
        bool found;
    };
    // With the index pushed, a name must match its stored spelling: lowercase "visibility" is not
    // found even when case is ignored, while the unindexed case-ignoring lookup finds it.
    const Case cases[] = {
        {"Visibility", true, false, true},  {"visibility", true, false, false},
        {"visibility", false, false, true}, {"Visibility", true, true, true},
        {"Visibility", false, true, true},  {"visibility", false, true, false},
        {"Nothing", false, false, false},   {"Nothing", true, true, false},
    };
    for (const Case& c : cases)
    {
        if (c.withIndex)
            object->PushNameIndex();
        EXPECT_EQ(object->FindChildId(0, c.name, nullptr, c.caseSensitive),
                  c.found ? visibility : -1)
            << c.name << " case " << c.caseSensitive << " index " << c.withIndex;
        if (c.withIndex)
            object->PopNameIndex();
    }
}

TEST_F(PropertyTreeTest, NameIndexFollowsAddedAndRemovedProperties)
{
    PropertyStore* object = NewObject();
    object->PushNameIndex();
    // Two pushes count two users; the later third pop leaves the count at zero rather than below
    // it.
    object->PushNameIndex();
    EXPECT_EQ(object->FindChildId(compound, "A", nullptr, true), compoundA);

    int32_t first = object->AddChildOfCode(0, "Extra", TypeCode::Double);
    EXPECT_EQ(object->FindChildId(0, "Extra", nullptr, true), first);
    ASSERT_TRUE(PropertyStore::Remove(object, first));
    // The dead id is not handed out again by the index.
    EXPECT_EQ(object->FindChildId(0, "Extra", nullptr, true), -1);
    // A new property with the removed one's name is found under its own new id.
    int32_t second = object->AddChildOfCode(0, "Extra", TypeCode::Double);
    EXPECT_EQ(object->FindChildId(0, "Extra", nullptr, true), second);

    // Of two siblings with one name the first is found; once it goes, the other.
    int32_t duplicate = object->AddChildOfCode(0, "Extra", TypeCode::Double);
    EXPECT_EQ(object->FindChildId(0, "Extra", nullptr, true), second);
    ASSERT_TRUE(PropertyStore::Remove(object, second));
    EXPECT_EQ(object->FindChildId(0, "Extra", nullptr, true), duplicate);

    object->PopNameIndex();
    EXPECT_EQ(object->NameIndexUsers(), 1);
    object->PopNameIndex();
    object->PopNameIndex();
    EXPECT_EQ(object->NameIndexUsers(), 0);
    // With the index off again, a case-ignoring lookup of "extra" reaches the duplicate.
    EXPECT_EQ(object->FindChildId(0, "extra", nullptr, false), duplicate);
}

TEST_F(PropertyTreeTest, LookUpByTypeAndPath)
{
    PropertyStore* number = PropertyStore::MakeTyped("Number", TypeCode::Double);
    PropertyStore* other = PropertyStore::MakeTyped("Other", TypeCode::Double);
    // Typed's type is the number store, so a lookup filtered by other misses it.
    int32_t typed = classPage->AddChild(compound, "Typed", number);
    PropertyStore* object = NewObject();

    for (bool withIndex : {false, true})
    {
        if (withIndex)
            object->PushNameIndex();
        EXPECT_EQ(object->FindChildId(compound, "Typed", number, true), typed);
        EXPECT_EQ(object->FindChildId(compound, "Typed", other, true), -1);
        EXPECT_EQ(object->FindByPath(0, "Compound|B", nullptr, true, "|"), compoundB);
        // Lowercase segments find compoundB only while no index is pushed, as with FindChildId.
        EXPECT_EQ(object->FindByPath(0, "compound|b", nullptr, false, "|"),
                  withIndex ? -1 : compoundB);
        EXPECT_EQ(object->FindByPath(0, "Compound|Typed", number, true, "|"), typed);
        // "B" exists, but not below a "Missing".
        EXPECT_EQ(object->FindByPath(0, "Missing|B", nullptr, true, "|"), -1);
        EXPECT_EQ(object->FindByPath(0, "Compound|Missing", nullptr, true, "|"), -1);
        EXPECT_EQ(object->FindByPath(0, "Visibility", nullptr, true, "|"), visibility);
        if (withIndex)
            object->PopNameIndex();
    }
    std::string longName(300, 'n');
    int32_t deep = classPage->AddChildOfCode(compoundA, longName.c_str(), TypeCode::Bool);
    // The 300-character name resolves as the last segment; the same name right after Compound
    // fails, since deep lives under A.
    EXPECT_EQ(object->FindByPath(0, ("Compound|A|" + longName).c_str(), nullptr, true, "|"), deep);
    EXPECT_EQ(object->FindByPath(0, ("Compound|" + longName + "|x").c_str(), nullptr, true, "|"),
              -1);

    PropertyStore::Remove(number, 0);
    PropertyStore::Remove(other, 0);
}

// A path given by its bytes finds what the same text finds as a C string: the bytes after the
// view (here a path that would lead elsewhere) are never read, and a NUL ends the path.
TEST_F(PropertyTreeTest, PathsGivenByTheirBytesFindWhatTheirTextFinds)
{
    PropertyStore* object = NewObject();
    // The list includes the empty path, a lone separator, a trailing separator and a doubled one.
    const char* paths[] = {"Compound|B", "compound|b", "Compound|Missing", "Missing|B",
                           "Visibility", "", "|", "Compound|", "Compound||B"};
    for (bool withIndex : {false, true})
    {
        if (withIndex)
            object->PushNameIndex();
        for (const char* path : paths)
            for (bool caseSensitive : {true, false})
            {
                SCOPED_TRACE(std::string(path) + (caseSensitive ? " exact" : " any case"));
                const int32_t expected = object->FindByPath(0, path, nullptr, caseSensitive, "|");
                const std::string followed = std::string(path) + "|A";
                // The view ends where the path does, even though "|A" follows it in memory.
                const std::string_view own(followed.data(), strlen(path));
                EXPECT_EQ(object->FindByPath(0, own, caseSensitive, '|'), expected);
                // The length 3 is needed because constructing from the literal alone would stop at
                // its NUL and add nothing.
                const std::string withNul = std::string(path) + std::string("\0|A", 3);
                EXPECT_EQ(object->FindByPath(0, std::string_view(withNul), caseSensitive, '|'),
                          expected);
            }
        if (withIndex)
            object->PopNameIndex();
    }
    // A default string_view, with no data and size zero, finds what the empty C string finds.
    EXPECT_EQ(object->FindByPath(0, std::string_view(), true, '|'),
              object->FindByPath(0, "", nullptr, true, "|"));
}

// The walk also tells where the path's last name was looked up: the parent a missing property
// of that path would go under, the same one its path without the last name finds.
TEST_F(PropertyTreeTest, PathWalkGivesTheParentOfItsLastName)
{
    using namespace std::string_view_literals;
    PropertyStore* object = NewObject();
    struct Case
    {
        std::string_view path;
        int32_t found;
        int32_t lastParent;
    };
    // When an earlier segment is missing, as in Missing|B, the last name has no parent and -1 is
    // given; the empty path reports the start id 0.
    const Case cases[] = {
        {"Compound|B"sv, compoundB, compound},
        {"Compound|Missing"sv, -1, compound},
        {"Missing"sv, -1, 0},
        {"Visibility"sv, visibility, 0},
        {"Missing|B"sv, -1, -1},
        {"Compound|Missing|B"sv, -1, -1},
        {"Compound|B\0|A"sv, compoundB, compound},
        {""sv, -1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.path));
        // The value is preset to one no case expects, so each call must overwrite it.
        int32_t lastParent = 12345;
        EXPECT_EQ(object->FindByPath(0, c.path, true, '|', &lastParent), c.found);
        EXPECT_EQ(lastParent, c.lastParent);
        // Leaving out the last-parent output does not change what is found.
        EXPECT_EQ(object->FindByPath(0, c.path, true, '|'), c.found);
    }
}

TEST_F(PropertyTreeTest, ObjectPageWithManyOwnEntriesInAnyOrder)
{
    // Ids held out of order by an object page stay sorted for the walks.
    PropertyStore* root = PropertyStore::MakeTyped("Big", TypeCode::None);
    std::vector<int32_t> ids;
    for (int i = 0; i < 300; ++i)
    {
        char name[16];
        std::snprintf(name, sizeof name, "p%d", i);
        ids.push_back(root->AddChildOfCode(0, name, TypeCode::Integer));
    }
    PropertyStore* object = PropertyStore::MakeInstanceOf(root);
    // Counting down from 299 in steps of 3 gives 100 own entries (299, 296, ..., 2), added in
    // falling id order.
    for (int i = 299; i >= 0; i -= 3)
    {
        int32_t value = i;
        ASSERT_TRUE(object->WriteValue(ids[i], &value, TypeCode::Integer, true));
    }
    EXPECT_EQ(object->OwnEntryCount(), 100);
    int32_t expected = 0;
    for (int32_t id = object->FirstChildId(0); id != -1; id = object->NextSiblingId(id))
    {
        ASSERT_EQ(id, ids[expected]);
        int32_t value = -1;
        ASSERT_TRUE(object->ReadValue(id, &value, TypeCode::Integer));
        // Ids hit by the loop above read their own value and the rest read 0 through the class: p2
        // reads 2 because 299 - 2 = 297 is a multiple of 3, while p1 reads 0.
        EXPECT_EQ(value, (299 - expected) % 3 == 0 ? expected : 0);
        ++expected;
    }
    EXPECT_EQ(expected, 300);
    PropertyStore::Remove(object, 0);
    PropertyStore::Remove(root, 0);
}

} // namespace
} // namespace kit::testing
