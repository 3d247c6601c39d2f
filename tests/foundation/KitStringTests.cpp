/*
 * Tests KitString, a heap-backed text type whose empty forms all point at one shared empty text
 * and allocate nothing. The CountingHeap fixture swaps the kit memory hooks for counting wrappers
 * around malloc, realloc and free, and can make every allocation fail, so tests can prove that
 * empty strings never allocate and that a failed allocation leaves the shared empty text rather
 * than a null pointer. Other cases cover number formatting, which stays in the C locale whatever
 * the process locale is; assignment and appending from the string's own buffer; unsigned byte
 * comparison; and the range, fill, trim, search, replace and token helpers.
 */
#include "foundation/KitMemory.h"
#include "foundation/KitString.h"

#include "foundation/CommaLocale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace kit;

namespace
{

// The hooks take plain functions with no context, so the counters and the failure switch live at
// namespace scope.
int gAllocations = 0;
int gReleases = 0;
bool gFailAllocations = false;

// An attempt is counted even when it is made to fail, so gAllocations measures requests, not
// successes.
void* TestMalloc(size_t size)
{
    ++gAllocations;
    return gFailAllocations ? nullptr : std::malloc(size);
}
void* TestRealloc(void* block, size_t size)
{
    ++gAllocations;
    return gFailAllocations ? nullptr : std::realloc(block, size);
}
// Only non-null blocks count as releases, so freeing a null pointer does not hide an unbalanced
// count.
void TestFree(void* block)
{
    if (block)
        ++gReleases;
    std::free(block);
}

// Installs the counting hooks and resets the counters on construction, and puts the runtime
// functions back on destruction. Strings that outlive it therefore free through the runtime free,
// which is compatible because the test hooks call the same malloc and free.
struct CountingHeap
{
    CountingHeap()
    {
        gAllocations = gReleases = 0;
        gFailAllocations = false;
        MemoryHooks::SetMalloc(TestMalloc);
        MemoryHooks::SetRealloc(TestRealloc);
        MemoryHooks::SetFree(TestFree);
    }
    ~CountingHeap()
    {
        MemoryHooks::SetMalloc(MemoryHooks::RuntimeMalloc());
        MemoryHooks::SetRealloc(MemoryHooks::RuntimeRealloc());
        MemoryHooks::SetFree(MemoryHooks::RuntimeFree());
    }
};

// The address every empty KitString reports; tests compare pointers with it to check sharing, not
// just empty content.
const char* SharedEmpty()
{
    return KitString().ConstChars();
}

} // namespace

TEST(KitString, EmptyFormsShareOneTextAndAllocateNothing)
{
    CountingHeap heap;
    {
        // Every form yields empty text: no source, a null source, an empty source, a zero count,
        // and a null source with a non-zero count.
        KitString a, b(nullptr), c(""), d(size_t(0), 'x'), e("abc", 0), f(nullptr, 5);
        for (const KitString* s : {&a, &b, &c, &d, &e, &f})
        {
            EXPECT_EQ(s->ConstChars(), SharedEmpty());
            EXPECT_TRUE(s->IsEmptyText());
            EXPECT_EQ(s->Length(), 0u);
        }
        a += b; // empty to empty
        KitString g(a);
        EXPECT_EQ(g.ConstChars(), SharedEmpty());
        // An empty string has no block of its own to hand over, so Detach yields null.
        EXPECT_EQ(a.Detach(), nullptr);
    }
    // The inner block has ended, so every destructor has run before the counts are read.
    EXPECT_EQ(gAllocations, 0);
    EXPECT_EQ(gReleases, 0);
}

TEST(KitString, ConstructionForms)
{
    EXPECT_EQ(KitString(size_t(3), 'z'), "zzz");
    EXPECT_EQ(KitString("abcdef", 3), "abc");
    // Bytes are copied as they are; the first NUL ends the text.
    EXPECT_EQ(KitString("ab\0cd", 5).Length(), 2u);
    EXPECT_EQ(KitString(-42), "-42");
    // Floating-point values are written with six decimals.
    EXPECT_EQ(KitString(1.5f), "1.500000");
    EXPECT_EQ(KitString(-0.25), "-0.250000");
    // 1e300 prints as 301 integer digits, a point and six decimals: 301 + 1 + 6 = 308.
    EXPECT_EQ(KitString(1e300).Length(), 308u);
}

TEST(KitString, NumbersUseTheCLocaleWhateverTheProcessLocale)
{
    // The restorer puts the numeric locale back at scope end, even when the test is skipped.
    const kit_test::NumericLocaleRestorer restorer;
    if (!kit_test::SelectCommaLocale())
        GTEST_SKIP() << "localedef is not available";
    char check[16];
    std::snprintf(check, sizeof check, "%.1f", 2.5);
    // Confirms the process locale really writes a comma, so the expectations below prove that
    // KitString ignores it.
    ASSERT_STREQ(check, "2,5");
    EXPECT_EQ(KitString(2.5), "2.500000");
    KitString s("x=");
    s += 0.5;
    EXPECT_EQ(s, "x=0.500000");
    // "x=0.500000" followed by "1.250000" gives the run-together result.
    EXPECT_EQ(s + 1.25f, "x=0.5000001.250000");
}

TEST(KitString, SameLengthAssignmentReusesTheBlock)
{
    KitString s("wxyz");
    const char* block = s.ConstChars();
    s = "abcd";
    // An equal-length assignment overwrites the existing block in place, so the address stays the
    // same.
    EXPECT_EQ(s.ConstChars(), block);
    EXPECT_EQ(s, "abcd");
    s = "abc";
    EXPECT_EQ(s, "abc");
    s = nullptr;
    EXPECT_EQ(s.ConstChars(), SharedEmpty());
}

TEST(KitString, AssignmentFromItsOwnText)
{
    KitString s("hello world");
    // The source points into the string's own block, so it must still be read correctly while that
    // block is being replaced.
    s = s.ConstChars() + 6;
    EXPECT_EQ(s, "world");
    KitString& same = s;
    s = same;
    EXPECT_EQ(s, "world");
    // From "world", offset 1 with count 3 gives "orl".
    s.AssignN(s.ConstChars() + 1, 3);
    EXPECT_EQ(s, "orl");
}

TEST(KitString, AssignNAndCharacters)
{
    KitString s;
    s.AssignN("abcdef", 4);
    EXPECT_EQ(s, "abcd");
    // A count larger than the source stops at its NUL.
    s.AssignN("ab", 10);
    EXPECT_EQ(s, "ab");
    s.AssignN(nullptr, 3);
    EXPECT_TRUE(s.IsEmptyText());
    s = 'q';
    EXPECT_EQ(s, "q");
    // The NUL character leaves a block whose text is empty.
    s = '\0';
    EXPECT_TRUE(s.IsEmptyText());
    // Unlike the other empty forms, this one owns a block holding just the terminator.
    EXPECT_NE(s.ConstChars(), SharedEmpty());
    // An int is formatted as its decimal text.
    s = 7;
    EXPECT_EQ(s, "7");
}

TEST(KitString, Append)
{
    KitString s("ab");
    // Appending a string to itself doubles it; appending a pointer into its own block ("abab" + 3
    // is "b") must copy the tail before it moves.
    s += s;
    EXPECT_EQ(s, "abab");
    s += s.ConstChars() + 3;
    EXPECT_EQ(s, "ababb");
    s += static_cast<const char*>(nullptr);
    EXPECT_EQ(s, "ababb");
    s += 'c';
    s += 12;
    s += 0.5f;
    EXPECT_EQ(s, "ababbc120.500000");
    s.AppendN("xyz", 2);
    EXPECT_EQ(s, "ababbc120.500000xy");
    // The count is 3, but the embedded NUL ends the source after "q".
    s.AppendN("q\0r", 3);
    EXPECT_EQ(s, "ababbc120.500000xyq");
}

TEST(KitString, AppendNWithNothingKeepsTheText)
{
    KitString s("keep");
    s.AppendN("more", 0);
    EXPECT_EQ(s, "keep");
    s.AppendN(nullptr, 4);
    EXPECT_EQ(s, "keep");
}

TEST(KitString, Concatenation)
{
    KitString a("ab");
    const char* none = nullptr;
    // A null C string on either side acts as empty text.
    EXPECT_EQ(a + none, "ab");
    EXPECT_EQ(none + a, "ab");
    EXPECT_EQ(a + KitString("cd"), "abcd");
    EXPECT_EQ("x" + a, "xab");
    EXPECT_EQ(a + 'c', "abc");
    EXPECT_EQ('c' + a, "cab");
    EXPECT_EQ(a + 3, "ab3");
    EXPECT_EQ(3 + a, "3ab");
    EXPECT_EQ(a + 1.0f, "ab1.000000");
    EXPECT_EQ(1.0f + a, "1.000000ab");
    EXPECT_EQ(a + 2.0, "ab2.000000");
    // Two empty operands allocate nothing and give back the shared empty text.
    EXPECT_EQ((KitString() + KitString()).ConstChars(), SharedEmpty());
}

TEST(KitString, ComparisonIsUnsignedByteOrder)
{
    KitString empty;
    const char* none = nullptr;
    // A null pointer compares equal to empty text in both operand orders.
    EXPECT_TRUE(empty == none);
    EXPECT_TRUE(none == empty);
    EXPECT_TRUE(KitString("abc") == "abc");
    EXPECT_TRUE("abc" == KitString("abc"));
    EXPECT_TRUE(KitString("abc") != KitString("abd"));
    EXPECT_TRUE(KitString("ab") < "abc");
    // Bytes compare as unsigned, so 0xE9 sorts after 'z' (0x7A); a signed comparison would put it
    // first.
    EXPECT_TRUE(KitString("z") < "\xE9");
    EXPECT_TRUE("\xE9" > KitString("z"));
    EXPECT_TRUE(KitString("b") >= KitString("a"));
    EXPECT_TRUE(KitString("a") <= "a");
    // Collate gives exactly -1, 0 or 1, and treats null as empty text.
    EXPECT_EQ(KitString("a").Collate("b"), -1);
    EXPECT_EQ(KitString("b").Collate("a"), 1);
    EXPECT_EQ(KitString("").Collate(nullptr), 0);
    EXPECT_EQ(KitString("Camera").CollateNoCase("cAMERA"), 0);
    EXPECT_EQ(KitString("a").CollateNoCase("B"), -1);
    EXPECT_EQ(KitString("_").CollateNoCase("a"), -1);       // '_' sorts before letters once lowered
    EXPECT_EQ(KitString("\xC9").CollateNoCase("\xE9"), -1); // only ASCII folds
}

TEST(KitString, CharacterAccess)
{
    KitString s("abc");
    EXPECT_EQ(s.CharAt(1), 'b');
    // Any index outside the text, including the terminator's own position, reads as 0.
    EXPECT_EQ(s.CharAt(3), 0);
    EXPECT_EQ(s.CharAt(-1), 0);
    EXPECT_STREQ(s.CharPtrAt(1), "bc");
    // Out-of-range positions give the shared empty text rather than null or a pointer past the
    // block.
    EXPECT_EQ(s.CharPtrAt(3), SharedEmpty());
    EXPECT_EQ(s.CharPtrAt(-2), SharedEmpty());
}

TEST(KitString, CaseCopies)
{
    // The case copies leave the non-ASCII byte as it is and do not change the original.
    KitString s("Lcl Rotation \xE9");
    EXPECT_EQ(s.ToUpperCopy(), "LCL ROTATION \xE9");
    EXPECT_EQ(s.ToLowerCopy(), "lcl rotation \xE9");
    EXPECT_EQ(s, "Lcl Rotation \xE9");
}

TEST(KitString, Ranges)
{
    KitString s("abcdef");
    struct Case
    {
        KitString result;
        const char* expected;
    } cases[] = {
        {s.Substring(2, 3), "cde"},   {s.Substring(4, 100), "ef"}, {s.Substring(6, 1), ""},
        {s.Substring(7, 1), ""},      {s.Substring(1, 0), ""},     {s.Substring(0, size_t(-1)), ""},
        {s.SubstringToEnd(3), "def"}, {s.SubstringToEnd(9), ""},   {s.Prefix(2), "ab"},
        {s.Prefix(10), "abcdef"},     {s.Prefix(0), ""},           {s.Suffix(2), "ef"},
        {s.Suffix(10), "abcdef"},     {s.Suffix(0), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, c.expected);
}

TEST(KitString, FillToLength)
{
    struct Case
    {
        const char* text;
        int mode;
        size_t length;
        const char* expected;
    } cases[] = {
        {"ab", KitString::kFillRight, 5, "ab***"},
        {"ab", KitString::kFillLeft, 5, "***ab"},
        {"ab", KitString::kFillCentre, 5, "*ab**"},
        {"ab", KitString::kFillCentre, 4, "*ab*"},
        {"ab", 7, 5, "ab"},
        {"abcdef", KitString::kFillRight, 3, "abc"},
        {"abcdef", KitString::kFillLeft, 3, "abc"},
        {"abcdef", KitString::kFillCentre, 3, "abc"},
        {"abc", KitString::kFillLeft, 3, "abc"},
        {"", KitString::kFillRight, 2, "**"},
        {"abc", KitString::kFillRight, 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KitString(c.text).FillToLength(c.mode, c.length, '*'), c.expected)
            << c.text << " mode " << c.mode;
}

TEST(KitString, Trim)
{
    struct Case
    {
        const char* text;
        int mode;
        char c;
        const char* expected;
    } cases[] = {
        {" \t a b \n", KitString::kTrimBoth, 0, "a b"},
        {" \t a b \n", KitString::kTrimLeft, 0, "a b \n"},
        {" \t a b \n", KitString::kTrimRight, 0, " \t a b"},
        {"xxaxx", KitString::kTrimLeft, 'x', "axx"},
        {"xxaxx", KitString::kTrimRight, 'x', "xxa"},
        {"xxaxx", 5, 'x', "a"},
        {"xxxx", KitString::kTrimBoth, 'x', ""},
        {"", KitString::kTrimBoth, 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KitString(c.text).Trim(c.mode, c.c), c.expected) << c.text;
}

TEST(KitString, Search)
{
    KitString s("a.b.c");
    EXPECT_EQ(s.IndexOf('.'), 1);
    EXPECT_EQ(s.IndexOf('.', 2), 3);
    EXPECT_EQ(s.IndexOf('.', 4), -1);
    EXPECT_EQ(s.IndexOf('.', 99), -1);
    // A start past the end is clamped to the length, so searching for NUL still finds the
    // terminator at 5 while '.' from 99 finds nothing.
    EXPECT_EQ(s.IndexOf('\0', 99), 5);
    EXPECT_EQ(s.LastIndexOf('.'), 3);
    EXPECT_EQ(s.LastIndexOf('z'), -1);
    EXPECT_EQ(s.LastIndexOf('\0'), 5);
    EXPECT_EQ(s.IndexOf("b.c"), 2);
    EXPECT_EQ(s.IndexOf("b", 3), -1);
    EXPECT_EQ(s.IndexOf("b", 99), -1);
    EXPECT_EQ(s.IndexOf("", 99), 5);
    // A null pattern acts as empty and matches at the start.
    EXPECT_EQ(s.IndexOf(static_cast<const char*>(nullptr)), 0);
    EXPECT_EQ(s.IndexOfAny("cb"), 2);
    EXPECT_EQ(s.IndexOfAny("cb", 3), 4);
    EXPECT_EQ(s.IndexOfAny("xyz"), -1);
    EXPECT_EQ(s.IndexOfAny(nullptr), -1);
    EXPECT_TRUE(KitString::CharInSet('b', "abc"));
    EXPECT_FALSE(KitString::CharInSet('d', "abc"));
    // The NUL character counts as a member of any set.
    EXPECT_TRUE(KitString::CharInSet('\0', "abc"));
}

TEST(KitString, ReplaceFirstMovesPastTheReplacement)
{
    KitString s("a%b%c");
    size_t position = 0;
    // After a replacement, position points just past the inserted text. The first '%' at 1 becomes
    // "%%", so position is 1 + 2 = 3, and the next search cannot find the "%" it just inserted.
    // The second match is at 4, giving 4 + 2 = 6.
    EXPECT_TRUE(s.ReplaceFirst("%", "%%", position));
    EXPECT_EQ(s, "a%%b%c");
    EXPECT_EQ(position, 3u);
    EXPECT_TRUE(s.ReplaceFirst("%", "%%", position));
    EXPECT_EQ(s, "a%%b%%c");
    EXPECT_EQ(position, 6u);
    EXPECT_FALSE(s.ReplaceFirst("%", "%%", position));
    // A start past the end finds nothing and leaves the text alone.
    position = 100;
    EXPECT_FALSE(s.ReplaceFirst("a", "b", position));
    EXPECT_EQ(s, "a%%b%%c");
    position = 0;
    EXPECT_TRUE(s.ReplaceFirst("a%%b%%c", "", position));
    // Replacing the whole text with nothing returns the string to the shared empty text.
    EXPECT_EQ(s.ConstChars(), SharedEmpty());
}

TEST(KitString, ReplaceEvery)
{
    struct Case
    {
        const char* text;
        const char* pattern;
        const char* replacement;
        bool replaced;
        const char* expected;
    } cases[] = {
        {"50% of 20%", "%", "%%", true, "50%% of 20%%"},
        {"no percent", "%", "%%", false, "no percent"},
        {"aaa", "aa", "", true, "a"},
        {"abab", "ab", "b", true, "bb"},
        {"xabcx", "abc", "ABCD", true, "xABCDx"},
        {"%", "%", "", true, ""},         // replaced at position 0 with nothing
        {"text", "", "x", false, "text"}, // an empty pattern would repeat for ever
        {"", "a", "b", false, ""},
    };
    for (const Case& c : cases)
    {
        KitString s(c.text);
        EXPECT_EQ(s.ReplaceEvery(c.pattern, c.replacement), c.replaced) << c.text;
        EXPECT_EQ(s, c.expected) << c.text;
    }
}

TEST(KitString, SubstituteChar)
{
    KitString s("a/b/c");
    EXPECT_TRUE(s.SubstituteChar('/', '\\'));
    EXPECT_EQ(s, "a\\b\\c");
    // The return value tells whether any character changed, so a second pass reports false.
    EXPECT_FALSE(s.SubstituteChar('/', '\\'));
}

TEST(KitString, Tokens)
{
    KitString s(",a,,b,");
    // Runs of delimiters and delimiters at the ends produce no empty tokens, so ",a,,b," has just
    // "a" and "b"; an index outside that range gives empty text.
    EXPECT_EQ(s.CountTokens(","), 2);
    EXPECT_EQ(s.TokenAt(0, ","), "a");
    EXPECT_EQ(s.TokenAt(1, ","), "b");
    EXPECT_EQ(s.TokenAt(2, ","), "");
    EXPECT_EQ(s.TokenAt(-1, ","), "");

    KitString t("one two\tthree");
    EXPECT_EQ(t.CountTokens(" \t"), 3);
    EXPECT_EQ(t.TokenAt(2, " \t"), "three");
    // With no delimiters, the whole text is one token.
    EXPECT_EQ(t.CountTokens(""), 1);
    EXPECT_EQ(KitString(",,,").CountTokens(","), 0);
    EXPECT_EQ(KitString().CountTokens(","), 0);
}

TEST(KitString, DetachAndExchange)
{
    KitString a("first"), b("second");
    a.ExchangeWith(b);
    EXPECT_EQ(a, "second");
    EXPECT_EQ(b, "first");
    // Detach hands the block to the caller, who frees it with KitFree; the string falls back to
    // the shared empty text.
    char* block = a.Detach();
    EXPECT_STREQ(block, "second");
    EXPECT_EQ(a.ConstChars(), SharedEmpty());
    KitFree(block);
    KitString moved(static_cast<KitString&&>(b));
    EXPECT_EQ(moved, "first");
    // A moved-from string is left on the shared empty text, not null.
    EXPECT_EQ(b.ConstChars(), SharedEmpty());
}

TEST(KitString, OutOfMemoryLeavesTheSharedEmptyText)
{
    // s is built before the failing hooks are installed, so it owns a real block.
    KitString s("text");
    CountingHeap heap;
    gFailAllocations = true;
    KitString copy(s);
    EXPECT_EQ(copy.ConstChars(), SharedEmpty());
    KitString t("abc");
    EXPECT_EQ(t.ConstChars(), SharedEmpty());
    // A failed append does not keep the old text: the string drops to the shared empty text.
    s += "more";
    EXPECT_EQ(s.ConstChars(), SharedEmpty());
    EXPECT_EQ(KitString("a") + KitString("b"), "");
    KitString u(size_t(4), 'x');
    EXPECT_TRUE(u.IsEmptyText());
    gFailAllocations = false;
}

TEST(KitString, HugeCountsFailInsteadOfWrapping)
{
    // A count of size_t(-1) must fail cleanly and leave empty text.
    EXPECT_TRUE(KitString(size_t(-1), 'x').IsEmptyText());
    // length + 1 would wrap to 0: the copy must not be attempted.
    EXPECT_TRUE(KitString("abc", size_t(-1)).IsEmptyText());
}
