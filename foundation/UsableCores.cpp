/*
 * Reports how many CPUs the calling thread may run on, never fewer than one.
 */
#include "foundation/UsableCores.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace kit
{

int32_t UsableCores()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        return std::max(1, CPU_COUNT(&allowed));
    // The affinity query failed; hardware_concurrency may report 0, so the result is still floored
    // at 1.
    return int32_t(std::max(1u, std::thread::hardware_concurrency()));
}

} // namespace kit
