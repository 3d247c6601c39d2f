#include "foundation/HugePageHeap.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace kit
{
void RestartWithHugePageHeap(char** argv)
{
    static constexpr char kVariable[] = "GLIBC_TUNABLES";
    static constexpr char kTunable[] = "glibc.malloc.hugetlb";
    const char* tunables = std::getenv(kVariable);
    if (!argv || !argv[0] || (tunables && std::strstr(tunables, kTunable)))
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
