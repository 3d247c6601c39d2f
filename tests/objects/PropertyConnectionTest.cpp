/*
 * Tests links between the properties of test owners: the order in which each owner hears the
 * connection events, vetoes, repeated links, inherited properties, destruction, filtered views,
 * the teardown switch and filtered unlinks. Each owner's hook appends a log line of owner letter,
 * event kind and side, and its connectionAnswer can veto chosen kinds. Tests clear the log before
 * the step they check, so earlier links do not show.
 */
#include "TestPropertyOwner.h"

#include "objects/ConnectionEnd.h"
#include "objects/ConnectionFilter.h"
#include "objects/ConnectionHolder.h"
#include "objects/ObjectFilter.h"

using namespace kit;
using kit::testing::PropertyOwnerFixture;
using kit::testing::TestOwner;

using PropertyConnectionTest = PropertyOwnerFixture;

namespace
{

// Takes the ends of properties owned by one page.
class PageFilter : public ConnectionFilter
{
public:
    explicit PageFilter(PropertyStore* page) : page_(page) {}
    // Maps the end back to its property and compares pages, so the root and every child property
    // of that page pass.
    bool Accepts(const ConnectionEnd* end) const override
    {
        return PropertyRef::OfEnd(end).Page() == page_;
    }
    // dynamic_cast gives null for any other filter type, so only a PageFilter of the same page
    // counts as the same.
    bool SameAs(const ConnectionFilter* other) const override
    {
        auto* same = dynamic_cast<const PageFilter*>(other);
        return same && same->page_ == page_;
    }

private:
    // Only compared by address, never dereferenced or freed here.
    PropertyStore* page_;
};

} // namespace

// A link sends kinds 0, 1 and 2, each first to the source owner and then to the destination owner.
TEST_F(PropertyConnectionTest, LinkSendsEventsToTheSourceOwnerFirst)
{
    TestOwner& source = NewOwner("S");
    TestOwner& destination = NewOwner("D");
    ASSERT_TRUE(destination.Root().LinkSourceObject(source.AsObject(), 0));
    EXPECT_EQ(log, (std::vector<std::string>{"S C0 on destination", "D C0 on destination",
                                             "S C1 on destination", "D C1 on destination",
                                             "S C2 on destination", "D C2 on destination"}));
    // The link was asked for with type 0, yet the destination end records 6 for it.
    EXPECT_EQ(destination.Root().End()->SourceTypeAt(0), 6);
    EXPECT_TRUE(destination.Root().HasSourceObject(source.AsObject()));
    EXPECT_TRUE(source.Root().HasDestinationObject(destination.AsObject()));
    EXPECT_TRUE(destination.Root().SourcePropertyAt(0).SameAs(source.Root()));

    log.clear();
    // Unlinking from the source side sends kinds 3 to 5 in the same owner order, now tagged "on
    // source".
    ASSERT_TRUE(source.Root().UnlinkDestinationObject(destination.AsObject()));
    EXPECT_EQ(log,
              (std::vector<std::string>{"S C3 on source", "D C3 on source", "S C4 on source",
                                        "D C4 on source", "S C5 on source", "D C5 on source"}));
    EXPECT_EQ(destination.Root().SourceCount(), 0);

    // Removing a link that does not exist still tells both owners.
    log.clear();
    // The call fails, yet the log still grows by the full six lines.
    EXPECT_FALSE(destination.Root().UnlinkSourceObject(source.AsObject()));
    EXPECT_EQ(log.size(), 6u);
    // A null object fails at once: the log stays at the six lines of the previous step.
    EXPECT_FALSE(destination.Root().LinkSourceObject(nullptr, 0));
    EXPECT_EQ(log.size(), 6u);
}

TEST_F(PropertyConnectionTest, VetoesStopLinksAndSelfLinksFailAfterTheEvents)
{
    TestOwner& source = NewOwner("S");
    TestOwner& destination = NewOwner("D");
    // The destination refuses kind 0 only, the first event a link sends.
    destination.connectionAnswer = [](const ConnectionEvent& event) { return event.kind != 0; };
    EXPECT_FALSE(destination.Root().LinkSourceObject(source.AsObject(), 0));
    // The veto stops the link after the first pair of events, and the source records no
    // destination.
    EXPECT_EQ(log, (std::vector<std::string>{"S C0 on destination", "D C0 on destination"}));
    EXPECT_EQ(source.Root().DestinationCount(), 0);

    log.clear();
    PropertyRef property = source.Root().CreateChild(doubleType, "P", nullptr, true);
    // Both ends belong to S, so each event is logged twice; the self link fails only after all
    // three kinds.
    EXPECT_FALSE(property.LinkSourceProperty(property));
    EXPECT_EQ(log, (std::vector<std::string>{"S C0 on destination", "S C0 on destination",
                                             "S C1 on destination", "S C1 on destination",
                                             "S C2 on destination", "S C2 on destination"}));
}

TEST_F(PropertyConnectionTest, TheAttemptedEventTellsTheChangeThatMadeTheLink)
{
    TestOwner& source = NewOwner("S");
    TestOwner& destination = NewOwner("D");
    std::vector<uint64_t> attempts;
    // Records linkedAtChange only for kLinkAttempted events and never vetoes.
    destination.connectionAnswer = [&attempts](const ConnectionEvent& event)
    {
        if (event.kind == ConnectionEvent::kLinkAttempted)
            attempts.push_back(event.linkedAtChange);
        return true;
    };
    ASSERT_TRUE(destination.Root().LinkSourceObject(source.AsObject(), 0));
    // Read right after the link, so it is the count the successful link left.
    const uint64_t linkedAt = ConnectionEnd::LinkChangeCount();
    PropertyRef property = destination.Root().CreateChild(doubleType, "P", nullptr, true);
    EXPECT_FALSE(property.LinkSourceProperty(property));
    // The made link names the change that made it; the refused self link, as seen by its owner
    // on both sides, names none.
    EXPECT_EQ(attempts, (std::vector<uint64_t>{linkedAt, 0, 0}));
}

TEST_F(PropertyConnectionTest, ALinkMadeTwiceIsCountedTwice)
{
    TestOwner& source = NewOwner("S");
    TestOwner& destination = NewOwner("D");
    PropertyRef channel = destination.Root().CreateChild(doubleType, "X", nullptr, true);
    // Links the same pair once from the destination side and once from the source side.
    ASSERT_TRUE(channel.LinkSourceObject(source.AsObject(), 0));
    ASSERT_TRUE(source.Root().LinkDestinationProperty(channel));
    // Both entries are kept, so each side counts 2.
    EXPECT_EQ(channel.SourceCount(), 2);
    EXPECT_EQ(source.Root().DestinationCount(), 2);
    // One unlink removes one entry; the other keeps HasSourceObject true.
    ASSERT_TRUE(channel.UnlinkSourceObject(source.AsObject()));
    EXPECT_EQ(channel.SourceCount(), 1);
    EXPECT_TRUE(channel.HasSourceObject(source.AsObject()));
}

TEST_F(PropertyConnectionTest, UnlinkAllSourcesGoesFromTheLastAndKeepsAVetoedOne)
{
    TestOwner& destination = NewOwner("D");
    TestOwner& first = NewOwner("A");
    TestOwner& second = NewOwner("B");
    TestOwner& third = NewOwner("C");
    for (TestOwner* source : {&first, &second, &third})
        ASSERT_TRUE(destination.Root().LinkSourceObject(source->AsObject(), 0));
    // B refuses kind 3, the first unlink event.
    second.connectionAnswer = [](const ConnectionEvent& event) { return event.kind != 3; };
    log.clear();
    // Returns false because one unlink was refused, though the other two still went ahead.
    EXPECT_FALSE(destination.Root().UnlinkAllSources());
    std::vector<std::string> asked;
    // Keeps the C3 lines the sources logged, skipping the destination's own, to get the order the
    // sources were asked in.
    for (const std::string& line : log)
        if (line.find("C3") != std::string::npos && line[0] != 'D')
            asked.push_back(line.substr(0, 1));
    // Linked A, B, C; unlinked from the last: C, B, A.
    EXPECT_EQ(asked, (std::vector<std::string>{"C", "B", "A"}));
    ASSERT_EQ(destination.Root().SourceCount(), 1);
    EXPECT_TRUE(destination.Root().SourcePropertyAt(0).SameAs(second.Root()));

    // With the veto removed, unlinking from B's side removes the link left behind.
    second.connectionAnswer = nullptr;
    EXPECT_TRUE(second.Root().UnlinkAllDestinations());
    EXPECT_EQ(destination.Root().SourceCount(), 0);
}

TEST_F(PropertyConnectionTest, AnInheritedPropertyGetsItsOwnEntryWhenLinked)
{
    // The child is made on the class page, so each owner's page inherits it without an entry of
    // its own.
    PropertyRef classChannel =
        PropertyRef(classPage, 0).CreateChild(doubleType, "Channel", nullptr, true);
    TestOwner& linked = NewOwner("Linked");
    TestOwner& untouched = NewOwner("Untouched");
    TestOwner& source = NewOwner("S");
    PropertyRef channel = linked.Root().FindChild("Channel", true);
    ASSERT_EQ(linked.page->OwnEntry(channel.Id()), nullptr);
    ASSERT_TRUE(channel.LinkSourceObject(source.AsObject(), 0));
    // Linking gave the linked page its own entry for the child; the class page's child still has
    // no end and the other owner has no link.
    EXPECT_NE(linked.page->OwnEntry(channel.Id()), nullptr);
    EXPECT_EQ(classChannel.End(), nullptr);
    EXPECT_EQ(untouched.Root().FindChild("Channel", true).SourceCount(), 0);
    EXPECT_EQ(channel.SourceCount(), 1);
    EXPECT_EQ(channel.ValueSourceState(), 1); // the value is still the class's
}

TEST_F(PropertyConnectionTest, DestroyingAPropertyOrAnObjectUnlinksItsPartners)
{
    TestOwner& node = NewOwner("Node");
    TestOwner& curve = NewOwner("Curve");
    TestOwner& parent = NewOwner("Parent");
    // The curve is linked to a child property of node, and node's object to parent.
    PropertyRef channel = node.Root().CreateChild(doubleType, "X", nullptr, true);
    ASSERT_TRUE(channel.LinkSourceObject(curve.AsObject(), 0));
    ASSERT_TRUE(parent.Root().LinkSourceObject(node.AsObject(), 0));
    log.clear();
    // Destroying the child unlinks the curve, and the log shows events were sent.
    EXPECT_TRUE(channel.DestroyProperty());
    EXPECT_FALSE(channel.Exists());
    EXPECT_EQ(curve.Root().DestinationCount(), 0);
    EXPECT_FALSE(log.empty()); // unlinked with events

    // The page going with its object releases its ends, which leave their partners.
    DropOwner(node);
    // Dropping node frees its page, whose ends leave their partners, so parent loses its source.
    EXPECT_EQ(parent.Root().SourceCount(), 0);
}

TEST_F(PropertyConnectionTest, ViewsFollowLinksMadeThroughProperties)
{
    TestOwner& destination = NewOwner("D");
    TestOwner& wanted = NewOwner("W");
    TestOwner& other = NewOwner("O");
    PropertyRef wantedProperty = wanted.Root().CreateChild(doubleType, "P", nullptr, true);
    // Two object links, other then wanted; only wanted's root passes the page filter, so the view
    // holds one source.
    ASSERT_TRUE(destination.Root().LinkSourceObject(other.AsObject(), 0));
    ASSERT_TRUE(destination.Root().LinkSourceObject(wanted.AsObject(), 0));
    PageFilter filter(wanted.page);
    ConnectionEnd* view = destination.Root().End()->ViewFor(&filter);
    ASSERT_EQ(view->SourceCount(), 1);

    // The view follows later links: wanted's child P passes, the second link to other does not.
    ASSERT_TRUE(destination.Root().LinkSourceProperty(wantedProperty));
    ASSERT_TRUE(destination.Root().LinkSourceObject(other.AsObject(), 0));
    ASSERT_EQ(view->SourceCount(), 2);
    // The view keeps link order: wanted's root at 0, then P at 1.
    EXPECT_TRUE(PropertyRef::OfEnd(view->SourceAt(1)).SameAs(wantedProperty));
    // Unlinking wanted's object removes only its root link, so P moves to index 0.
    ASSERT_TRUE(destination.Root().UnlinkSourceObject(wanted.AsObject()));
    ASSERT_EQ(view->SourceCount(), 1);
    EXPECT_EQ(PropertyRef::OfEnd(view->SourceAt(0)).Id(), wantedProperty.Id());

    // After dropping the views, the filter no longer finds one.
    destination.Root().DropConnectionViews();
    EXPECT_EQ(destination.Root().End()->FindView(&filter), nullptr);
}

TEST_F(PropertyConnectionTest, TearDownSwitchLeavesPartnersAlone)
{
    TestOwner& scene = NewOwner("Scene");
    TestOwner& node = NewOwner("Node");
    ASSERT_TRUE(scene.Root().LinkSourceObject(node.AsObject(), 0));
    log.clear();
    // With the switch on, dropping an owner does not unlink its partners, so scene keeps its
    // source and no events are logged.
    SetObjectTearDownSwitch(true);
    DropOwner(node);
    EXPECT_EQ(scene.Root().SourceCount(), 1); // not touched: it is being destroyed as well
    DropOwner(scene);
    // Reset so the later tests unlink normally on destruction.
    SetObjectTearDownSwitch(false);
    EXPECT_TRUE(log.empty());
}

TEST_F(PropertyConnectionTest, FilteredUnlinksRemoveOnlyThePassingLinks)
{
    TestOwner& hub = NewOwner("Hub");
    TestOwner& other = NewOwner("Other");
    PropertyRef a = other.Root().CreateChild(doubleType, "A", nullptr, true);
    PropertyRef b = other.Root().CreateChild(doubleType, "B", nullptr, true);
    // Sources in order: a, other's root, b. Destinations: a, other's root.
    ASSERT_TRUE(hub.Root().LinkSourceProperty(a));
    ASSERT_TRUE(hub.Root().LinkSourceObject(other.AsObject(), 0));
    ASSERT_TRUE(hub.Root().LinkSourceProperty(b));
    ASSERT_TRUE(hub.Root().LinkDestinationProperty(a));
    ASSERT_TRUE(hub.Root().LinkDestinationObject(other.AsObject(), 0));
    {
        // This filter passes a and b but not other's root, as the counts that follow show.
        ObjectFilter properties = ObjectFilter::AllProperties();
        // Other refuses only the kind 3 event for b's link.
        other.connectionAnswer = [&](const ConnectionEvent& event)
        { return event.kind != 3 || !event.source->SameAs(b); };
        // a is removed and b is refused, leaving other's root then b.
        EXPECT_FALSE(hub.Root().UnlinkSourcesOf(properties)); // b vetoed
        ASSERT_EQ(hub.Root().SourceCount(), 2);
        EXPECT_TRUE(hub.Root().SourcePropertyAt(0).SameAs(other.Root()));
        EXPECT_TRUE(hub.Root().SourcePropertyAt(1).SameAs(b));
        // a is removed from the destinations and other's root stays.
        EXPECT_TRUE(hub.Root().UnlinkDestinationsOf(properties));
        ASSERT_EQ(hub.Root().DestinationCount(), 1);
        EXPECT_TRUE(hub.Root().DestinationPropertyAt(0).SameAs(other.Root()));
        other.connectionAnswer = nullptr;
        // With the veto gone, the empty filter removes all sources.
        EXPECT_TRUE(hub.Root().UnlinkSourcesOf(ObjectFilter())); // empty: every link
        EXPECT_EQ(hub.Root().SourceCount(), 0);
    }
    hub.Root().DropConnectionViews();
    ReleaseObjectFilterFactory();
}

// The test owners' hooks give no object class, as before the first object is made: then no link
// ends at an object, and the "objects only" unlinks keep every link, plain properties' too.
TEST_F(PropertyConnectionTest, ObjectUnlinksTakeNothingWithoutTheObjectClass)
{
    TestOwner& source = NewOwner("S");
    TestOwner& destination = NewOwner("D");
    PropertyRef plain = source.Root().CreateChild(doubleType, "Plain", nullptr, true);
    ASSERT_TRUE(destination.Root().LinkSourceObject(source.AsObject(), 0));
    ASSERT_TRUE(destination.Root().LinkSourceProperty(plain));
    // A link the other way round, so source has a destination to keep.
    ASSERT_TRUE(source.Root().LinkSourceObject(destination.AsObject(), 0));
    log.clear();

    // Each call returns true, removes nothing and sends no events.
    EXPECT_TRUE(destination.Root().UnlinkAllSourceObjects());
    EXPECT_TRUE(destination.Root().UnlinkSourceObjectsOf(ObjectFilter::AllProperties()));
    EXPECT_TRUE(source.Root().UnlinkAllDestinationObjects());
    EXPECT_EQ(destination.Root().SourceCount(), 2);
    EXPECT_EQ(source.Root().DestinationCount(), 1);
    EXPECT_TRUE(log.empty());
}
