#include "objects/ConnectionEnd.h"
#include "foundation/SmallBlockPool.h"
#include "objects/ConnectionFilter.h"
#include "objects/ConnectionHolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>
#include <set>
#include <vector>

using namespace kit;

namespace
{

// An end that records the notifications it receives and can refuse the two requests.
class RecordingEnd : public ConnectionEnd
{
public:
    RecordingEnd() : ConnectionEnd(nullptr) {}
    bool Notify(int code, ConnectionEnd* end, int index, ConnectionEnd* other, int32_t linkType,
                ConnectionEnd* extra) override
    {
        codes.push_back(code);
        indices.push_back(index);
        if ((code == kMayAddSource || code == kMayAddDestination) && other == refused)
            return false;
        return ConnectionEnd::Notify(code, end, index, other, linkType, extra);
    }
    std::vector<int> codes;
    std::vector<int> indices;
    ConnectionEnd* refused = nullptr;
};

// Takes the ends of a fixed set; equal to another filter with the same key.
class SetFilter : public ConnectionFilter
{
public:
    SetFilter(int key, std::set<const ConnectionEnd*> ends) : key_(key), ends_(std::move(ends)) {}
    bool Accepts(const ConnectionEnd* end) const override { return ends_.count(end) != 0; }
    bool SameAs(const ConnectionFilter* other) const override
    {
        auto* same = dynamic_cast<const SetFilter*>(other);
        return same && same->key_ == key_;
    }

private:
    int key_;
    std::set<const ConnectionEnd*> ends_;
};

class AnyFilter : public ConnectionFilter
{
public:
    explicit AnyFilter(int key) : key_(key) {}
    bool Accepts(const ConnectionEnd*) const override { return true; }
    bool SameAs(const ConnectionFilter* other) const override
    {
        auto* same = dynamic_cast<const AnyFilter*>(other);
        return same && same->key_ == key_;
    }

private:
    int key_;
};

std::vector<ConnectionEnd*> Sources(const ConnectionEnd& end)
{
    std::vector<ConnectionEnd*> list;
    for (int i = 0; i < end.SourceCount(); ++i)
        list.push_back(end.SourceAt(i));
    return list;
}

std::vector<ConnectionEnd*> Destinations(const ConnectionEnd& end)
{
    std::vector<ConnectionEnd*> list;
    for (int i = 0; i < end.DestinationCount(); ++i)
        list.push_back(end.DestinationAt(i));
    return list;
}

// A view must hold exactly the links of its parent that its filter takes, in the parent's order.
void ExpectViewInStep(ConnectionEnd& parent, ConnectionEnd* view)
{
    std::vector<ConnectionEnd*> sources;
    for (ConnectionEnd* end : Sources(parent))
        if (view->Filter()->Accepts(end))
            sources.push_back(end);
    std::vector<ConnectionEnd*> destinations;
    for (ConnectionEnd* end : Destinations(parent))
        if (view->Filter()->Accepts(end))
            destinations.push_back(end);
    EXPECT_EQ(Sources(*view), sources);
    EXPECT_EQ(Destinations(*view), destinations);
}

} // namespace

TEST(ConnectionEnd, KeepsLinksInOrderCountsRepeatsAndRemovesTheFirstCopy)
{
    ConnectionEnd d(nullptr), a(nullptr), b(nullptr);
    ASSERT_TRUE(d.LinkSourceEnd(&a, 6));
    ASSERT_TRUE(d.LinkSourceEnd(&b, 6));
    ASSERT_TRUE(d.LinkSourceEnd(&a, 6));
    EXPECT_EQ(Sources(d), (std::vector<ConnectionEnd*>{&a, &b, &a}));
    EXPECT_EQ(Destinations(a), (std::vector<ConnectionEnd*>{&d, &d}));
    EXPECT_EQ(d.SourceTypeAt(2), 6);
    EXPECT_EQ(d.SourceAt(3), nullptr);
    EXPECT_EQ(d.SourceTypeAt(-1), 0);

    ASSERT_TRUE(d.UnlinkSourceEnd(&a));
    EXPECT_EQ(Sources(d), (std::vector<ConnectionEnd*>{&b, &a}));
    EXPECT_EQ(a.DestinationCount(), 1);

    EXPECT_FALSE(ConnectionEnd::Connect(&d, nullptr, &d, nullptr, 6));
    EXPECT_FALSE(ConnectionEnd::Connect(nullptr, nullptr, &d, nullptr, 6));
    EXPECT_FALSE(d.UnlinkSourceEnd(&d));
}

// Short lists live in pool blocks and long ones on the heap: a list that grows past the pooled
// sizes and shrinks again keeps its links in order, and every block goes back when the ends go.
TEST(ConnectionEnd, ListsGrowingPastPoolBlocksKeepOrderAndGiveEveryBlockBack)
{
    const int64_t before = SmallBlockPool::BlocksOut();
    {
        constexpr int kPartners = 200;
        ConnectionEnd hub(nullptr);
        std::vector<RecordingEnd> partners(kPartners);
        std::vector<ConnectionEnd*> expected;
        for (RecordingEnd& partner : partners)
        {
            ASSERT_TRUE(hub.LinkSourceEnd(&partner, 0));
            expected.push_back(&partner);
        }
        EXPECT_EQ(Sources(hub), expected);
        for (int i = kPartners - 1; i >= 0; i -= 2)
        {
            ASSERT_TRUE(hub.UnlinkSourceEnd(&partners[size_t(i)]));
            expected.erase(expected.begin() + i);
        }
        EXPECT_EQ(Sources(hub), expected);
        EXPECT_GT(SmallBlockPool::BlocksOut(), before);
    }
    EXPECT_EQ(SmallBlockPool::BlocksOut(), before);
}

TEST(ConnectionEnd, SendsNotificationsInOrderAndHonoursRefusals)
{
    RecordingEnd d, s;
    ASSERT_TRUE(d.LinkSourceEnd(&s, 6));
    EXPECT_EQ(d.codes, (std::vector<int>{kMayAddSource, kSourceAdding, kSourceAdded}));
    EXPECT_EQ(s.codes,
              (std::vector<int>{kMayAddDestination, kDestinationAdding, kDestinationAdded}));
    EXPECT_EQ(d.indices.back(), 0);

    d.codes.clear();
    s.codes.clear();
    ASSERT_TRUE(d.UnlinkSourceEnd(&s));
    EXPECT_EQ(d.codes, (std::vector<int>{kSourceRemoving, kSourceRemoved}));
    EXPECT_EQ(s.codes, (std::vector<int>{kDestinationRemoving, kDestinationRemoved}));
    EXPECT_FALSE(d.UnlinkSourceEnd(&s));

    // A refusal from either side leaves both lists untouched.
    d.refused = &s;
    EXPECT_FALSE(d.LinkSourceEnd(&s, 6));
    d.refused = nullptr;
    s.refused = &d;
    EXPECT_FALSE(d.LinkSourceEnd(&s, 6));
    EXPECT_EQ(d.SourceCount(), 0);
    EXPECT_EQ(s.DestinationCount(), 0);

    // An end that does not accept sources refuses them.
    ConnectionEnd closed(nullptr), other(nullptr);
    closed.SetFlags(closed.FlagsWord() & ~ConnectionEnd::kAcceptsSources);
    EXPECT_FALSE(closed.LinkSourceEnd(&other, 6));
}

TEST(ConnectionEnd, OneSidedEndRecordsLinksInItsSourcesOnly)
{
    ConnectionEnd d(nullptr), s(nullptr);
    d.SetFlags(d.FlagsWord() | ConnectionEnd::kOneSided);
    ASSERT_TRUE(d.LinkSourceEnd(&s, 6));
    EXPECT_EQ(d.SourceTypeAt(0), 6 | ConnectionEnd::kOneSidedLink);
    EXPECT_EQ(s.DestinationCount(), 0);
    ASSERT_TRUE(d.UnlinkSourceEnd(&s));
    EXPECT_EQ(d.SourceCount(), 0);
}

TEST(ConnectionEnd, PositionsInsertBeforeTheNamedEntryAndAppendOutside)
{
    ConnectionEnd d(nullptr), a(nullptr), b(nullptr), c(nullptr), e(nullptr);
    ASSERT_TRUE(d.LinkSourceEnd(&a, 6));
    ASSERT_TRUE(d.LinkSourceEnd(&b, 6));
    ASSERT_TRUE(d.InsertSourceAt(1, &c, 6));
    ASSERT_TRUE(d.InsertSourceAt(99, &e, 6));
    EXPECT_EQ(Sources(d), (std::vector<ConnectionEnd*>{&a, &c, &b, &e}));
    ASSERT_TRUE(ConnectionEnd::Connect(&a, nullptr, &d, &c, 6)); // before c's first link
    EXPECT_EQ(Sources(d), (std::vector<ConnectionEnd*>{&a, &a, &c, &b, &e}));

    ConnectionEnd s(nullptr);
    ASSERT_TRUE(s.LinkDestinationEnd(&a, 6));
    ASSERT_TRUE(s.InsertDestinationAt(0, &b, 6));
    EXPECT_EQ(Destinations(s), (std::vector<ConnectionEnd*>{&b, &a}));
    EXPECT_TRUE(s.UnlinkDestinationAt(0));
    EXPECT_FALSE(s.UnlinkDestinationAt(1));
    EXPECT_EQ(Destinations(s), (std::vector<ConnectionEnd*>{&a}));
}

TEST(ConnectionEnd, MoveAndSwapReorderSources)
{
    ConnectionEnd d(nullptr), a(nullptr), b(nullptr), c(nullptr), e(nullptr);
    for (ConnectionEnd* s : {&a, &b, &c, &e})
        ASSERT_TRUE(d.LinkSourceEnd(s, 6));
    EXPECT_FALSE(d.MoveSource(1, 1)); // own index
    EXPECT_FALSE(d.MoveSource(1, 2)); // next index: no change either
    EXPECT_FALSE(d.MoveSource(4, 0));
    EXPECT_FALSE(d.MoveSource(0, 5));
    ASSERT_TRUE(d.MoveSource(0, 4));
    EXPECT_EQ(Sources(d), (std::vector<ConnectionEnd*>{&b, &c, &e, &a}));
    ASSERT_TRUE(d.MoveSourceBefore(&a, &b));
    EXPECT_EQ(Sources(d), (std::vector<ConnectionEnd*>{&a, &b, &c, &e}));
    ASSERT_TRUE(d.SwapSources(0, 3));
    EXPECT_EQ(Sources(d), (std::vector<ConnectionEnd*>{&e, &b, &c, &a}));
    ASSERT_TRUE(d.SwapSources(2, 1));
    EXPECT_EQ(Sources(d), (std::vector<ConnectionEnd*>{&e, &c, &b, &a}));
}

TEST(ConnectionEnd, ReplaceKeepsThePositionAndNotifiesBothSides)
{
    RecordingEnd d, oldSource, newSource;
    ConnectionEnd a(nullptr), b(nullptr);
    ASSERT_TRUE(d.LinkSourceEnd(&a, 6));
    ASSERT_TRUE(d.LinkSourceEnd(&oldSource, 6));
    ASSERT_TRUE(d.LinkSourceEnd(&b, 6));
    d.codes.clear();
    oldSource.codes.clear();
    EXPECT_FALSE(d.ReplaceSource(&newSource, &a)); // not a source of d
    ASSERT_TRUE(d.ReplaceSource(&oldSource, &newSource));
    EXPECT_EQ(Sources(d), (std::vector<ConnectionEnd*>{&a, &newSource, &b}));
    EXPECT_EQ(d.SourceTypeAt(1), 0);
    EXPECT_EQ(oldSource.DestinationCount(), 0);
    EXPECT_EQ(d.codes.front(), kSourceReplacing);
    EXPECT_EQ(d.codes.back(), kSourceReplaced);
    EXPECT_EQ(oldSource.codes, (std::vector<int>{kDestinationReplacing, kDestinationRemoving,
                                                 kDestinationRemoved, kDestinationReplaced}));

    ASSERT_TRUE(d.SetSourceAt(0, &oldSource));
    ASSERT_TRUE(d.SetSourceAt(7, &a));
    EXPECT_EQ(Sources(d), (std::vector<ConnectionEnd*>{&oldSource, &newSource, &b, &a}));

    ConnectionEnd s(nullptr), x(nullptr), y(nullptr);
    ASSERT_TRUE(s.LinkDestinationEnd(&x, 6));
    ASSERT_TRUE(s.LinkDestinationEnd(&b, 6));
    ASSERT_TRUE(s.ReplaceDestination(&x, &y));
    EXPECT_EQ(Destinations(s), (std::vector<ConnectionEnd*>{&y, &b}));
    EXPECT_EQ(x.SourceCount(), 0);
}

TEST(ConnectionEnd, ViewsFillFromTheirEndAndAreFoundAgainByFilter)
{
    ConnectionEnd d(nullptr), a(nullptr), b(nullptr), c(nullptr), s(nullptr);
    ASSERT_TRUE(d.LinkSourceEnd(&a, 6));
    ASSERT_TRUE(d.LinkSourceEnd(&b, 6));
    ASSERT_TRUE(d.LinkSourceEnd(&c, 6));
    ASSERT_TRUE(d.LinkDestinationEnd(&s, 6));
    SetFilter filter(1, {&a, &c, &s});
    ConnectionEnd* view = d.ViewFor(&filter);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->IsView());
    EXPECT_TRUE(view->FlagsWord() & ConnectionEnd::kOwnedView);
    EXPECT_EQ(Sources(*view), (std::vector<ConnectionEnd*>{&a, &c}));
    EXPECT_EQ(Destinations(*view), (std::vector<ConnectionEnd*>{&s}));
    SetFilter same(1, {});
    EXPECT_EQ(d.ViewFor(&same), view);
    EXPECT_EQ(d.ViewFor(nullptr), &d);
    SetFilter other(2, {});
    EXPECT_EQ(d.FindView(&other), nullptr);

    // A link asked on views is made between the ends they belong to.
    ConnectionEnd e(nullptr);
    AnyFilter anyForE(3);
    ConnectionEnd* eView = e.ViewFor(&anyForE);
    AnyFilter anyForD(4);
    ConnectionEnd* dView = d.ViewFor(&anyForD);
    ASSERT_TRUE(ConnectionEnd::Connect(dView, nullptr, eView, nullptr, 6));
    EXPECT_EQ(e.SourceAt(0), &d);
    EXPECT_EQ(Sources(*eView), (std::vector<ConnectionEnd*>{&d}));
    EXPECT_EQ(Destinations(*dView), (std::vector<ConnectionEnd*>{&s, &e}));
    // A view whose filter refuses the other end refuses the whole link.
    SetFilter onlyD(5, {&d});
    EXPECT_FALSE(ConnectionEnd::Connect(&a, nullptr, e.ViewFor(&onlyD), nullptr, 6));
    EXPECT_EQ(e.SourceCount(), 1);
    // The filters go before the ends: their views must go first.
    d.DestroyViews();
    e.DestroyViews();
}

TEST(ConnectionEnd, ViewsFollowEveryChangeOfTheirEnd)
{
    constexpr int kPartners = 8;
    std::vector<ConnectionEnd*> partners;
    for (int i = 0; i < kPartners; ++i)
        partners.push_back(ConnectionEnd::NewView()); // free-standing ends, freed below
    ConnectionEnd d(nullptr);
    SetFilter even(1, {partners[0], partners[2], partners[4], partners[6]});
    SetFilter low(2, {partners[0], partners[1], partners[2]});
    ConnectionEnd* evenView = d.ViewFor(&even);
    ConnectionEnd* lowView = d.ViewFor(&low);

    std::mt19937 random(7);
    for (int step = 0; step < 400; ++step)
    {
        ConnectionEnd* p = partners[random() % kPartners];
        int count = d.SourceCount();
        switch (random() % 7)
        {
        case 0:
            d.LinkSourceEnd(p, 6);
            break;
        case 1:
            d.InsertSourceAt(int(random() % (count + 1)), p, 6);
            break;
        case 2:
            d.UnlinkSourceEnd(p);
            break;
        case 3:
            if (count)
                d.MoveSource(int(random() % count), int(random() % (count + 1)));
            break;
        case 4:
            if (count > 1)
                d.SwapSources(int(random() % count), int(random() % count));
            break;
        case 5:
            if (count)
                d.ReplaceSource(d.SourceAt(int(random() % count)), p);
            break;
        case 6:
            d.InsertDestinationAt(int(random() % (d.DestinationCount() + 1)), p, 6);
            break;
        }
        ExpectViewInStep(d, evenView);
        ExpectViewInStep(d, lowView);
        if (testing::Test::HasFailure())
            FAIL() << "views out of step after step " << step;
    }
    d.UnlinkAll(); // also destroys the views
    EXPECT_EQ(d.ViewCount(), 0);
    for (ConnectionEnd* p : partners)
        KitDelete(p);
}

// Removals leave free slots in front of a list and a gap inside it; a view made afterwards must
// copy the links around them in order, on both sides.
TEST(ConnectionEnd, ViewsMadeAfterRemovalsCopyTheLinksAroundTheFreeSlots)
{
    constexpr int kPartners = 12;
    std::vector<ConnectionEnd*> partners;
    for (int i = 0; i < kPartners; ++i)
        partners.push_back(ConnectionEnd::NewView()); // free-standing ends, freed below
    struct Case
    {
        std::vector<int> removed; // partner numbers, removed in this order
    };
    const Case cases[] = {
        {{}},            // no free slot
        {{0, 1}},        // room in front only
        {{5}},           // a gap inside only
        {{0, 5, 6, 11}}, // room in front, a gap inside and room at the back
        {{7, 3, 4}},     // the gap moved once
    };
    for (const Case& c : cases)
    {
        ConnectionEnd d(nullptr);
        for (ConnectionEnd* p : partners)
        {
            ASSERT_TRUE(d.LinkSourceEnd(p, 6));
            ASSERT_TRUE(d.LinkDestinationEnd(p, 6));
        }
        for (int n : c.removed)
        {
            ASSERT_TRUE(d.UnlinkSourceEnd(partners[n]));
            ASSERT_TRUE(d.UnlinkDestinationEnd(partners[n]));
        }
        SetFilter odd(1, {partners[1], partners[3], partners[5], partners[7], partners[9],
                          partners[11]});
        AnyFilter any(2);
        ExpectViewInStep(d, d.ViewFor(&odd));
        ExpectViewInStep(d, d.ViewFor(&any));
        EXPECT_EQ(d.ViewFor(&any)->SourceCount(), kPartners - int(c.removed.size()));
        d.UnlinkAll(); // also destroys the views
    }
    for (ConnectionEnd* p : partners)
        KitDelete(p);
}

TEST(ConnectionEnd, ManyDistinctFiltersMakeManyViewsWithoutLimit)
{
    constexpr int kFilters = 300;
    ConnectionEnd d(nullptr), a(nullptr), b(nullptr);
    ASSERT_TRUE(d.LinkSourceEnd(&a, 6));
    std::vector<SetFilter> filters;
    filters.reserve(kFilters);
    for (int i = 0; i < kFilters; ++i)
        filters.emplace_back(i, i % 2 ? std::set<const ConnectionEnd*>{&a, &b}
                                      : std::set<const ConnectionEnd*>{&b});
    for (SetFilter& filter : filters)
        ASSERT_NE(d.ViewFor(&filter), nullptr);
    ASSERT_EQ(d.ViewCount(), kFilters);
    ASSERT_TRUE(d.InsertSourceAt(0, &b, 6));
    ASSERT_TRUE(d.MoveSource(0, 2));
    for (int i = 0; i < kFilters; ++i)
        ExpectViewInStep(d, d.FindView(&filters[i]));
    ASSERT_TRUE(d.UnlinkSourceEnd(&b));
    for (int i = 0; i < kFilters; ++i)
        EXPECT_EQ(d.FindView(&filters[i])->SourceCount(), i % 2);
    d.DestroyViews();
}

TEST(ConnectionHolder, ReleaseUnlinksFromPartnersUnlessTearingDown)
{
    ConnectionEnd partner(nullptr);
    ConnectionHolder* holder = ConnectionHolder::Make(nullptr, 3);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(ConnectionHolder::Of(&holder->End()), holder);
    ASSERT_TRUE(partner.LinkSourceEnd(&holder->End(), 6));
    ConnectionHolder::Retain(holder);
    ConnectionHolder::Release(holder);
    EXPECT_EQ(partner.SourceCount(), 1); // still one reference
    ConnectionHolder::Release(holder);
    EXPECT_EQ(partner.SourceCount(), 0);

    // With the switch set the partner is being destroyed too and is not touched.
    ConnectionHolder* tornDown = ConnectionHolder::Make(nullptr, 4);
    ASSERT_TRUE(partner.LinkDestinationEnd(&tornDown->End(), 6));
    SetObjectTearDownSwitch(true);
    ConnectionHolder::Release(tornDown);
    SetObjectTearDownSwitch(false);
    EXPECT_EQ(partner.DestinationCount(), 1);
    partner.DropLinks();
}

TEST(ConnectionHolder, HolderWithAParentPassesItsNotificationsOn)
{
    RecordingEnd parent;
    ConnectionEnd partner(nullptr);
    ConnectionHolder* holder = ConnectionHolder::Make(nullptr, 5);
    ASSERT_NE(holder, nullptr);
    ASSERT_TRUE(holder->End().SetParent(&parent));

    ASSERT_TRUE(holder->End().LinkSourceEnd(&partner, 6));
    EXPECT_EQ(parent.codes, (std::vector<int>{kMayAddSource, kSourceAdding, kSourceAdded}));
    parent.refused = &partner;
    EXPECT_FALSE(holder->End().LinkDestinationEnd(&partner, 6));
    EXPECT_EQ(holder->End().DestinationCount(), 0);

    // Without the parent the holder agrees itself.
    parent.codes.clear();
    ASSERT_TRUE(holder->End().SetParent(nullptr));
    EXPECT_TRUE(holder->End().LinkDestinationEnd(&partner, 6));
    EXPECT_TRUE(parent.codes.empty());
    ConnectionHolder::Release(holder);
    EXPECT_EQ(partner.SourceCount() + partner.DestinationCount(), 0);
}

namespace
{

struct Recorded
{
    ConnectionEnd* end;
    int32_t type;
    bool operator==(const Recorded&) const = default;
};

std::vector<Recorded> SourceLinks(const ConnectionEnd& end)
{
    std::vector<Recorded> list;
    for (int i = 0; i < end.SourceCount(); ++i)
        list.push_back({end.SourceAt(i), end.SourceTypeAt(i)});
    return list;
}

std::vector<Recorded> DestinationLinks(const ConnectionEnd& end)
{
    std::vector<Recorded> list;
    for (int i = 0; i < end.DestinationCount(); ++i)
        list.push_back({end.DestinationAt(i), end.DestinationTypeAt(i)});
    return list;
}

int FirstIndex(const std::vector<Recorded>& list, const ConnectionEnd* end)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].end == end)
            return int(i);
    return -1;
}

std::vector<Recorded> WithoutFirst(std::vector<Recorded> list, const ConnectionEnd* end)
{
    if (int index = FirstIndex(list, end); index >= 0)
        list.erase(list.begin() + index);
    return list;
}

} // namespace

// One hub with long lists and partners with short ones, linked with repeats in differing orders
// on both sides: every search and removal must give what a walk over the lists gives.
TEST(ConnectionEnd, SearchesAndRemovalsMatchTheListsWhateverTheirLengths)
{
    constexpr int kPartners = 12;
    RecordingEnd hub;
    std::vector<RecordingEnd> partners(kPartners);
    std::set<const ConnectionEnd*> even;
    for (int i = 0; i < kPartners; i += 2)
        even.insert(&partners[i]);
    SetFilter evenFilter(1, even);
    ConnectionEnd* evenView = hub.ViewFor(&evenFilter);
    ASSERT_NE(evenView, nullptr);

    std::mt19937 random(11);
    for (int step = 0; step < 1500; ++step)
    {
        RecordingEnd& p = partners[random() % kPartners];
        const int32_t type = step * 256 + 1; // tells the copies apart
        const std::vector<Recorded> hubSources = SourceLinks(hub);
        const std::vector<Recorded> hubDestinations = DestinationLinks(hub);
        const std::vector<Recorded> pSources = SourceLinks(p);
        const std::vector<Recorded> pDestinations = DestinationLinks(p);
        hub.indices.clear();
        switch (random() % 8)
        {
        case 0:
        case 1:
            ASSERT_TRUE(hub.InsertSourceAt(int(random() % (hub.SourceCount() + 1)), &p, type));
            break;
        case 2:
            // The partner's copies of the hub come in another order than the hub's copies.
            ASSERT_TRUE(ConnectionEnd::LinkAtPositions(&p, 0, &hub, 99999, type));
            break;
        case 3:
        case 4:
            ASSERT_TRUE(
                hub.InsertDestinationAt(int(random() % (hub.DestinationCount() + 1)), &p, type));
            break;
        case 5:
        {
            const bool linked = FirstIndex(hubSources, &p) >= 0;
            ASSERT_EQ(step % 2 ? hub.UnlinkSourceEnd(&p) : p.UnlinkDestinationEnd(&hub), linked);
            if (linked)
            {
                EXPECT_EQ(hub.indices.back(), FirstIndex(hubSources, &p));
            }
            EXPECT_EQ(SourceLinks(hub), WithoutFirst(hubSources, &p));
            EXPECT_EQ(DestinationLinks(p), WithoutFirst(pDestinations, &hub));
            break;
        }
        case 6:
        {
            const bool linked = FirstIndex(hubDestinations, &p) >= 0;
            ASSERT_EQ(step % 2 ? hub.UnlinkDestinationEnd(&p) : p.UnlinkSourceEnd(&hub), linked);
            if (linked)
            {
                EXPECT_EQ(hub.indices.back(), FirstIndex(hubDestinations, &p));
            }
            EXPECT_EQ(DestinationLinks(hub), WithoutFirst(hubDestinations, &p));
            EXPECT_EQ(SourceLinks(p), WithoutFirst(pSources, &hub));
            break;
        }
        case 7:
            // Unlinking everything last first, as object tear-down does, now and then.
            if (random() % 20 == 0)
                (step % 2 ? hub.UnlinkAllSources() : hub.UnlinkAllDestinations());
            break;
        }
        for (RecordingEnd& q : partners)
        {
            EXPECT_EQ(hub.IndexOfSource(&q), FirstIndex(SourceLinks(hub), &q));
            EXPECT_EQ(hub.IndexOfDestination(&q), FirstIndex(DestinationLinks(hub), &q));
            EXPECT_EQ(q.IndexOfSource(&hub), FirstIndex(SourceLinks(q), &hub));
            EXPECT_EQ(q.IndexOfDestination(&hub), FirstIndex(DestinationLinks(q), &hub));
            EXPECT_EQ(hub.HasSource(&q), hub.IndexOfSource(&q) >= 0);
            EXPECT_EQ(hub.HasDestination(&q), hub.IndexOfDestination(&q) >= 0);
            EXPECT_EQ(q.HasSource(&hub), q.IndexOfSource(&hub) >= 0);
            EXPECT_EQ(q.HasDestination(&hub), q.IndexOfDestination(&hub) >= 0);
        }
        ExpectViewInStep(hub, evenView);
        // A view stands for no link of its own, even where it holds its end's.
        EXPECT_FALSE(partners[0].HasDestination(evenView));
        if (testing::Test::HasFailure())
            FAIL() << "lists and searches disagree after step " << step;
    }
    hub.UnlinkAll();
}

// Links recorded at one side only must still be found, whichever list is shorter.
TEST(ConnectionEnd, LinksRecordedAtOneSideOnlyAreStillFound)
{
    std::vector<ConnectionEnd*> fillers;
    for (int i = 0; i < 6; ++i)
        fillers.push_back(ConnectionEnd::NewView()); // free-standing ends, freed below

    // A one-sided destination, later two-sided again: the lists no longer pair up.
    ConnectionEnd d(nullptr), s(nullptr);
    d.SetFlags(d.FlagsWord() | ConnectionEnd::kOneSided);
    for (ConnectionEnd* filler : fillers)
        ASSERT_TRUE(d.LinkSourceEnd(filler, 6));
    ASSERT_TRUE(d.LinkSourceEnd(&s, 6));
    d.SetFlags(d.FlagsWord() & ~ConnectionEnd::kOneSided);
    ASSERT_TRUE(d.LinkSourceEnd(&s, 7));
    EXPECT_TRUE(d.HasSource(&s));
    EXPECT_EQ(d.IndexOfSource(&s), 6);
    EXPECT_EQ(s.IndexOfDestination(&d), 0);
    ASSERT_TRUE(d.UnlinkSourceEnd(&s)); // the first copy, the one-sided one, and s's record
    EXPECT_EQ(d.IndexOfSource(&s), 6);
    EXPECT_EQ(d.SourceTypeAt(6), 7);
    EXPECT_FALSE(s.HasDestination(&d));
    ASSERT_TRUE(d.UnlinkSourceEnd(&s));
    EXPECT_FALSE(d.HasSource(&s));

    // An end that dropped its links leaves its partners' records of them in place.
    ConnectionEnd hub(nullptr), dropped(nullptr);
    for (ConnectionEnd* filler : fillers)
        ASSERT_TRUE(hub.LinkSourceEnd(filler, 6));
    ASSERT_TRUE(hub.LinkSourceEnd(&dropped, 6));
    ASSERT_TRUE(hub.LinkDestinationEnd(&dropped, 6));
    dropped.DropLinks();
    EXPECT_TRUE(hub.HasSource(&dropped));
    EXPECT_EQ(hub.IndexOfSource(&dropped), 6);
    EXPECT_TRUE(hub.HasDestination(&dropped));
    ASSERT_TRUE(hub.UnlinkSourceEnd(&dropped));
    EXPECT_FALSE(hub.HasSource(&dropped));
    ASSERT_TRUE(dropped.LinkSourceEnd(&hub, 7));
    EXPECT_EQ(hub.DestinationCount(), 2);
    ASSERT_TRUE(dropped.UnlinkSourceEnd(&hub)); // the first copy: the one made before the drop
    EXPECT_EQ(DestinationLinks(hub), (std::vector<Recorded>{{&dropped, 7}}));

    d.UnlinkAll();
    hub.DropLinks();
    for (ConnectionEnd* filler : fillers)
    {
        filler->DropLinks();
        KitDelete(filler);
    }
}

// Links taken off at the front and the back while more come at either side, as members dropped
// oldest first while a reader adds others: every reuse of the room a removal leaves keeps the
// order of the rest, in the end and in its views.
TEST(ConnectionEnd, RemovalsAtEitherSideKeepTheOrderOfTheRest)
{
    constexpr int kPartners = 96;
    ConnectionEnd d(nullptr);
    std::vector<RecordingEnd> partners(kPartners);
    std::set<const ConnectionEnd*> even;
    for (int i = 0; i < kPartners; i += 2)
        even.insert(&partners[i]);
    SetFilter evenFilter(1, even);
    ConnectionEnd* evenView = d.ViewFor(&evenFilter);
    ASSERT_NE(evenView, nullptr);

    std::vector<Recorded> model;
    std::mt19937 random(5);
    for (int step = 0; step < 2000; ++step)
    {
        ConnectionEnd* p = &partners[random() % kPartners];
        const int32_t type = step * 256 + 1;
        const int count = d.SourceCount();
        switch (random() % 9)
        {
        case 0:
        case 1:
        case 2:
        case 3:
            ASSERT_TRUE(d.LinkSourceEnd(p, type));
            model.push_back({p, type});
            break;
        case 4:
        {
            const int at = int(random() % (count / 2 + 1)); // in the front half
            ASSERT_TRUE(d.InsertSourceAt(at, p, type));
            model.insert(model.begin() + at, {p, type});
            break;
        }
        default:
        {
            if (count == 0)
                break;
            const int index = random() % 3 == 0 ? int(random() % count) : step % 2 ? 0 : count - 1;
            ConnectionEnd* removed = d.SourceAt(index);
            ASSERT_TRUE(d.UnlinkSourceAt(index));
            model = WithoutFirst(model, removed);
            break;
        }
        }
        EXPECT_EQ(SourceLinks(d), model);
        ExpectViewInStep(d, evenView);
        if (testing::Test::HasFailure())
            FAIL() << "order lost after step " << step;
    }
    d.UnlinkAll();
}

// The removal orders of a tear-down (last first, first first, an owner from the front taking
// its owned partner out of the middle) and some that are none: each removal must find the first
// link with the partner, report its index, and leave the rest in order, in the end and in its
// view, also when links come in again between removals.
TEST(ConnectionEnd, RemovalOrdersKeepIndicesEventsAndOrder)
{
    constexpr int kPartners = 64;
    enum Order
    {
        kFront,
        kBack,
        kMiddle,
        kOwnerThenOwned,   // 0, 32, 1, 33, ... as partners
        kOwnedFromTheBack, // 0, 63, 1, 62, ...
        kStrided,          // every third, then the rest
    };
    for (Order order : {kFront, kBack, kMiddle, kOwnerThenOwned, kOwnedFromTheBack, kStrided})
    {
        SCOPED_TRACE(order);
        RecordingEnd hub;
        std::vector<RecordingEnd> partners(kPartners);
        std::set<const ConnectionEnd*> odd;
        for (int i = 1; i < kPartners; i += 2)
            odd.insert(&partners[i]);
        SetFilter oddFilter(2, odd);
        ConnectionEnd* oddView = hub.ViewFor(&oddFilter);
        ASSERT_NE(oddView, nullptr);
        std::vector<Recorded> model;
        for (int i = 0; i < kPartners; ++i)
        {
            ASSERT_TRUE(hub.LinkSourceEnd(&partners[i], i));
            model.push_back({&partners[i], i});
        }
        std::vector<ConnectionEnd*> removals;
        for (int i = 0; i < kPartners / 2; ++i)
        {
            switch (order)
            {
            case kOwnerThenOwned:
                removals.push_back(&partners[i]);
                removals.push_back(&partners[i + kPartners / 2]);
                break;
            case kOwnedFromTheBack:
                removals.push_back(&partners[i]);
                removals.push_back(&partners[kPartners - 1 - i]);
                break;
            default:
                break;
            }
        }
        for (int i = 0; i < kPartners; i += 3)
            if (order == kStrided)
                removals.push_back(&partners[i]);
        for (int i = 0; i < kPartners; ++i)
            if (order == kStrided && i % 3 != 0)
                removals.push_back(&partners[i]);

        for (int step = 0; !model.empty(); ++step)
        {
            ConnectionEnd* removed = nullptr;
            const int count = int(model.size());
            if (order == kFront)
                removed = model.front().end;
            else if (order == kBack)
                removed = model.back().end;
            else if (order == kMiddle)
                removed = model[count / 2].end;
            else
                removed = removals[step];
            const int expected = FirstIndex(model, removed);
            ASSERT_GE(expected, 0);
            hub.indices.clear();
            hub.codes.clear();
            // Half the removals come from the partner's side, which searches the hub's list.
            ASSERT_TRUE(step % 2 ? hub.UnlinkSourceEnd(removed)
                                 : removed->UnlinkDestinationEnd(&hub));
            EXPECT_EQ(hub.codes, (std::vector<int>{kSourceRemoving, kSourceRemoved}));
            EXPECT_EQ(hub.indices, (std::vector<int>{expected, expected}));
            model = WithoutFirst(model, removed);
            // Now and then a link comes back, at the front, in the middle or at the back.
            if (step % 7 == 3 && order != kOwnerThenOwned && order != kOwnedFromTheBack &&
                order != kStrided)
            {
                const int at = step % 3 == 0   ? 0
                               : step % 3 == 1 ? int(model.size()) / 2
                                               : int(model.size());
                ASSERT_TRUE(
                    hub.InsertSourceAt(at, removed, (step + 1) * 256)); // tells the copies apart
                model.insert(model.begin() + at, {removed, (step + 1) * 256});
            }
            EXPECT_EQ(SourceLinks(hub), model);
            EXPECT_EQ(removed->HasDestination(&hub), FirstIndex(model, removed) >= 0);
            for (const Recorded& link : model)
                EXPECT_EQ(hub.IndexOfSource(link.end), FirstIndex(model, link.end));
            ExpectViewInStep(hub, oddView);
            if (testing::Test::HasFailure())
                FAIL() << "after step " << step;
        }
        hub.UnlinkAll();
    }
}

TEST(ConnectionEnd, LinksBetweenLongListsCostTimeLinearInThem)
{
    // Searches once counted every copy of a link in the shorter list: linking an end with many
    // destinations while asking the long-listed end before it (as every object asks its
    // document), and removing many repeats of one link, were quadratic.
    constexpr int kLinks = 50000;
    ConnectionEnd document(nullptr);
    ConnectionEnd object(nullptr);
    std::deque<ConnectionEnd> members;
    std::deque<ConnectionEnd> parents;
    ASSERT_TRUE(object.LinkDestinationEnd(&document, 0));
    for (int i = 0; i < kLinks; ++i)
        ASSERT_TRUE(members.emplace_back(nullptr).LinkDestinationEnd(&document, 0));
    for (int i = 0; i < kLinks; ++i)
    {
        ASSERT_TRUE(document.HasSource(&object));
        ASSERT_TRUE(object.LinkDestinationEnd(&parents.emplace_back(nullptr), 0));
    }
    EXPECT_FALSE(document.HasSource(&parents.back()));

    ConnectionEnd material(nullptr);
    for (int i = 0; i < kLinks; ++i)
        ASSERT_TRUE(material.LinkDestinationEnd(&object, 0));
    object.UnlinkAllSources();
    EXPECT_EQ(material.DestinationCount(), 0);
    EXPECT_EQ(object.IndexOfDestination(&document), 0);
}
