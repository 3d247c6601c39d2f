#include "engine/Variant.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

using namespace Urho3D;

TEST(Variant, FloatsOutsideTheIntRangeSaturate)
{
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        Variant value;
        int expected;
    } cases[] = {
        {Variant(2.9f), 2},          {Variant(-2.9f), -2},
        {Variant(3e9f), INT_MAX},    {Variant(-3e9f), INT_MIN},
        {Variant(inf), INT_MAX},     {Variant(-inf), INT_MIN},
        {Variant(std::nanf("")), 0}, {Variant(1e300), INT_MAX},
        {Variant(-1e300), INT_MIN},  {Variant(2147483647.0), INT_MAX},
        {Variant(std::nan("")), 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value.ToString());
        EXPECT_EQ(c.value.GetInt(), c.expected);
        EXPECT_EQ(c.value.GetUInt(), static_cast<unsigned>(c.expected));
        EXPECT_EQ(c.value.GetBool(), c.expected != 0);
    }
}
