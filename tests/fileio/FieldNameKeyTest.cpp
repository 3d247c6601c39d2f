// A prepared record name keys a look-up as the name itself compares: ignoring the case of
// letters, the same whether the name is a literal or text met at run time.
#include "fileio/FieldNameKey.h"

#include <gtest/gtest.h>

#include <string>

using namespace kit;

namespace
{
void ExpectSameKey(const FieldNameKey& a, const FieldNameKey& b)
{
    EXPECT_EQ(a.text.size(), b.text.size());
    EXPECT_EQ(a.head, b.head);
    EXPECT_EQ(a.bit, b.bit);
}
} // namespace

TEST(FieldNameKey, NamesEqualButForTheCaseOfLettersShareTheirKey)
{
    const struct
    {
        const char* name;
        const char* otherCase;
    } cases[] = {{"", ""},
                 {"P", "p"},
                 {"Key", "KEY"},
                 {"KeyTime", "keytime"},
                 {"Geometry", "GEOMETRY"},
                 {"Properties70", "pROPERTIES70"},
                 {"AnimationCurveNode", "animationcurvenode"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ExpectSameKey(FieldNameKey::Of(c.name), FieldNameKey::Of(c.otherCase));
        // The same bytes met at run time (not a literal the compiler sees).
        const std::string copy(c.name);
        ExpectSameKey(FieldNameKey::Of(c.name), FieldNameKey::Of(copy));
    }
}

TEST(FieldNameKey, NamesThatDifferInTheirFirstEightBytesDifferInTheirHead)
{
    EXPECT_NE(FieldNameKey::Of("KeyTime").head, FieldNameKey::Of("KeyTimf").head);
    EXPECT_NE(FieldNameKey::Of("C").head, FieldNameKey::Of("CC").head);
    // Only A-Z fold: bytes that differ from letters in the same bit stay apart.
    EXPECT_NE(FieldNameKey::Of("@[\\]^").head, FieldNameKey::Of("`{|}~").head);
}
