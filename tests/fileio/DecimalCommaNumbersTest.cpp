// Values that a writer printed with decimal commas: whether a record's tokens pair up into the
// numbers its reader took.
#include "fileio/DecimalCommaNumbers.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

using namespace kit;

namespace
{

struct PairCase
{
    std::vector<std::string_view> tokens;
    size_t count;
    bool pairs;
};

const PairCase kCases[] = {
    // "-1,95948377523791e-008", 0, 0 printed for three numbers.
    {{"-1", "95948377523791e-008", "0", "0"}, 3, true},
    // Six tokens for three numbers, each with a fraction.
    {{"12", "5", "-3", "25", "0", "75"}, 3, true},
    {{"1", "5E+012"}, 1, true},
    {{"0", "5", "0", "1"}, 3, true},
    // As many tokens as numbers: nothing slid along.
    {{"1", "2", "3"}, 3, false},
    // More than two tokens a number.
    {{"1", "2", "3", "4", "5"}, 2, false},
    // A token with a decimal point, or a signed or exponent token where a number must start.
    {{"1.5", "2", "3", "4"}, 3, false},
    {{"1", "-5"}, 1, false},
    {{"95e-008", "1", "0", "0"}, 3, false},
    {{"1", "5e", "0", "0"}, 3, false},
    {{"1", "x", "0", "0"}, 3, false},
    {{"1", "", "0", "0"}, 3, false},
    // Every number must be read: a fraction cannot hang off another fraction.
    {{"1", "5e-3", "7e-3"}, 2, false},
};

} // namespace

TEST(DecimalCommaNumbers, TokensPairUpOnlyAsCommasSplitNumbers)
{
    for (const PairCase& c : kCases)
    {
        SCOPED_TRACE(::testing::PrintToString(c.tokens));
        EXPECT_EQ(DecimalCommaNumbers::PairUp(c.tokens.data(), c.tokens.size(), c.count), c.pairs);
    }
}
