#include "foundation/HugePageHeap.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace
{
// Runs the probe with the given environment prefix and arguments; returns what it printed.
std::string RunProbe(const std::string& environment, const std::string& arguments)
{
    const std::string command =
        "env -u GLIBC_TUNABLES " + environment + " " KESTROVA_HUGE_PAGE_PROBE " " + arguments;
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[256];
        while (size_t read = fread(buffer, 1, sizeof(buffer), pipe))
            output.append(buffer, read);
        EXPECT_EQ(pclose(pipe), 0);
    }
    return output;
}
} // namespace

TEST(HugePageHeapTest, RestartsOnceWithTheSettingAddedAndTheArgumentsKept)
{
    struct Case
    {
        const char* environment;
        const char* expected;
    } cases[] = {
        {"", "glibc.malloc.hugetlb=1\nfirst\nsecond word\n"},
        {"GLIBC_TUNABLES=glibc.malloc.check=0",
         "glibc.malloc.check=0:glibc.malloc.hugetlb=1\nfirst\nsecond word\n"},
        // The user's own choice stands, turning it off included.
        {"GLIBC_TUNABLES=glibc.malloc.hugetlb=0", "glibc.malloc.hugetlb=0\nfirst\nsecond word\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RunProbe(c.environment, "first 'second word'"), c.expected) << c.environment;
}
