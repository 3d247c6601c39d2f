// One end with many links and partners with one link each, as a document and its members are:
// linking, link tests and unlinking in the orders object code uses must stay linear in the count
// (complexity fits over 1e3..1e5 links).
#include "objects/ConnectionEnd.h"
#include "objects/ConnectionFilter.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

using namespace kit;

// The hub's views: one takes every partner, the other none.
class TakesAll : public ConnectionFilter
{
public:
    bool Accepts(const ConnectionEnd*) const override { return true; }
    bool SameAs(const ConnectionFilter* other) const override { return other == this; }
};

class TakesNone : public ConnectionFilter
{
public:
    bool SameAs(const ConnectionFilter* other) const override { return other == this; }
};

enum class Order
{
    LastFirst,
    FirstFirst,
};

// Links the partners to the hub (as sources, or as destinations), tests each link from both
// sides, then unlinks them in the order given.
void RunHub(benchmark::State& state, bool partnersAreSources, Order order)
{
    const int count = int(state.range(0));
    TakesAll all;
    TakesNone none;
    for (auto _ : state)
    {
        ConnectionEnd hub(nullptr);
        hub.ViewFor(&all);
        hub.ViewFor(&none);
        std::vector<ConnectionEnd*> partners;
        partners.reserve(size_t(count));
        for (int i = 0; i < count; ++i)
        {
            partners.push_back(ConnectionEnd::NewView());
            if (partnersAreSources)
                hub.LinkSourceEnd(partners.back(), 0);
            else
                hub.LinkDestinationEnd(partners.back(), 0);
        }
        int linked = 0;
        for (ConnectionEnd* partner : partners)
            linked += partnersAreSources ? hub.HasSource(partner) + partner->HasDestination(&hub)
                                         : hub.HasDestination(partner) + partner->HasSource(&hub);
        benchmark::DoNotOptimize(linked);
        if (order == Order::LastFirst)
            partnersAreSources ? hub.UnlinkAllSources() : hub.UnlinkAllDestinations();
        else
            for (ConnectionEnd* partner : partners)
                partnersAreSources ? hub.UnlinkSourceEnd(partner)
                                   : hub.UnlinkDestinationEnd(partner);
        for (ConnectionEnd* partner : partners)
            KitDelete(partner);
        hub.DestroyViews();
    }
    state.SetComplexityN(state.range(0));
}

void HubSourcesUnlinkedLastFirst(benchmark::State& state)
{
    RunHub(state, true, Order::LastFirst);
}
BENCHMARK(HubSourcesUnlinkedLastFirst)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Complexity();

void HubSourcesUnlinkedFirstFirst(benchmark::State& state)
{
    RunHub(state, true, Order::FirstFirst);
}
BENCHMARK(HubSourcesUnlinkedFirstFirst)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Complexity();

void HubDestinationsUnlinkedLastFirst(benchmark::State& state)
{
    RunHub(state, false, Order::LastFirst);
}
BENCHMARK(HubDestinationsUnlinkedLastFirst)
    ->RangeMultiplier(4)
    ->Range(1 << 10, 1 << 16)
    ->Complexity();

void HubDestinationsUnlinkedFirstFirst(benchmark::State& state)
{
    RunHub(state, false, Order::FirstFirst);
}
BENCHMARK(HubDestinationsUnlinkedFirstFirst)
    ->RangeMultiplier(4)
    ->Range(1 << 10, 1 << 16)
    ->Complexity();

} // namespace
