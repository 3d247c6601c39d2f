// Entries a client adds to the manager's handler table: the manager's events reach their
// emitters in table order, their handlers are found, and the manager unloads and destroys them.
#include "ObjectManagerFixture.h"

#include "foundation/KitMemory.h"
#include "objects/EventEmitter.h"
#include "objects/KitEvent.h"

#include <string>
#include <vector>

using namespace kit;

namespace
{

// The one event type these tests emit; ChimeListener reports its StaticTypeId as the type it
// handles, so only this event reaches it.
struct ChimeEvent : TypedEvent<ChimeEvent>
{
    static constexpr const char* kTypeName = "TestChime";
};

class ChimeListener : public EventListener
{
public:
    ChimeListener(std::vector<std::string>& journal, const char* name)
        : journal_(journal), name_(name)
    {
    }
    int32_t HandledEventType() const override { return ChimeEvent::StaticTypeId(); }
    // Each call appends the listener's name, so the journal's order is the order in which the
    // emitters were reached.
    void HandleEvent(const KitEvent&) override { journal_.push_back(name_); }

private:
    // Held by reference: the vector must outlive the listener, which the test's local journal does
    // for the length of the test.
    std::vector<std::string>& journal_;
    std::string name_;
};

struct JournalHandler : ManagerHandler
{
    explicit JournalHandler(std::vector<std::string>& journal) : journal_(journal) {}
    // Unload and the destructor each append the handler's name with their own suffix, so the
    // journal shows that unloading comes before destruction.
    void Unload() override { journal_.push_back(name.ConstChars() + std::string(" unloaded")); }
    ~JournalHandler() override { journal_.push_back(name.ConstChars() + std::string(" gone")); }
    // A reference to the test's journal; the second test disposes the manager, and with it this
    // handler, while the journal is still in scope.
    std::vector<std::string>& journal_;
};

} // namespace

TEST_F(ObjectManagerTest, EventsReachTheAddedEntriesInTableOrder)
{
    std::vector<std::string> journal;
    ManagerHandlerEntry* first = manager->AddHandlerEntry();
    ManagerHandlerEntry* second = manager->AddHandlerEntry();
    ASSERT_TRUE(first && second && first != second);
    // Listeners are added to the second entry first, so a journal of first then second shows that
    // order comes from the table and not from when listeners were added.
    second->emitter.AddListener(KitNew<ChimeListener>(journal, "second"));
    first->emitter.AddListener(KitNew<ChimeListener>(journal, "first"));

    EXPECT_TRUE(manager->EmitEvent(ChimeEvent()));
    EXPECT_EQ(journal, (std::vector<std::string>{"first", "second"}));
}

TEST_F(ObjectManagerTest, AnAddedEntrysHandlersAreFoundThenUnloadedWithTheManager)
{
    std::vector<std::string> journal;
    ManagerHandlerEntry* entry = manager->AddHandlerEntry();
    ASSERT_NE(entry, nullptr);
    JournalHandler* handler = KitNew<JournalHandler>(journal);
    handler->name = "writer";
    handler->version = "1.0";
    entry->handlers.Append(handler);

    EXPECT_EQ(manager->CollectHandlers().Count(), 1);
    EXPECT_EQ(manager->FindPluginHandler("writer", "1.0"), handler);
    // A handler is found only when both name and version match; the same name with another version
    // gives null.
    EXPECT_EQ(manager->FindPluginHandler("writer", "2.0"), nullptr);

    manager->DisposeManager();
    // DisposeManager both unloads and destroys the handler, as the journal shows; the fixture's
    // pointer is cleared since the manager is gone.
    manager = nullptr;
    EXPECT_EQ(journal, (std::vector<std::string>{"writer unloaded", "writer gone"}));
}
