#include "foundation/HugePageHeap.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace kit
{
namespace
{
bool NamesFileOfAtLeast(char** argv, uint64_t bytes)
{
    for (char** argument = argv + 1; *argument; ++argument)
    {
        struct stat status;
        if (stat(*argument, &status) == 0 && S_ISREG(status.st_mode) &&
            uint64_t(status.st_size) >= bytes)
            return true;
    }
    return false;
}
} // namespace

void RestartWithHugePageHeap(char** argv, uint64_t largeInputBytes)
{
    static constexpr char kVariable[] = "GLIBC_TUNABLES";
    static constexpr char kTunable[] = "glibc.malloc.hugetlb";
    const char* tunables = std::getenv(kVariable);
    if (!argv || !argv[0] || (tunables && std::strstr(tunables, kTunable)))
        return;
    if (largeInputBytes > 0 && !NamesFileOfAtLeast(argv, largeInputBytes))
        return;
    const std::string previous = tunables ? tunables : "";
    const std::string value =
        (previous.empty() ? "" : previous + ":") + kTunable + "=1";
    if (setenv(kVariable, value.c_str(), 1) != 0)
        return;
    execv("/proc/self/exe", argv);
    // Still here: the restart failed; leave the environment as the program found it.
    if (tunables)
        setenv(kVariable, previous.c_str(), 1);
    else
        unsetenv(kVariable);
}
} // namespace kit
