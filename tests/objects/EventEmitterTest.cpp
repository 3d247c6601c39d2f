#include "objects/EventEmitter.h"
#include "objects/ImportEvents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kit;

namespace
{
struct PingEvent : TypedEvent<PingEvent>
{
    static constexpr const char* kTypeName = "TestPing";
};
struct PongEvent : TypedEvent<PongEvent>
{
    static constexpr const char* kTypeName = "TestPong";
};

// Records calls and destruction in a journal that outlives the listener.
class RecordingListener : public EventListener
{
public:
    RecordingListener(std::vector<std::string>& journal, const char* name, int32_t type)
        : journal_(journal), name_(name), type_(type)
    {
    }
    ~RecordingListener() override { journal_.push_back(name_ + " gone"); }
    int32_t HandledEventType() const override { return type_; }
    void HandleEvent(const KitEvent& event) override
    {
        journal_.push_back(name_ + " " + event.TypeName());
    }

private:
    std::vector<std::string>& journal_;
    std::string name_;
    int32_t type_;
};
} // namespace

TEST(EventTypeIdOf, IdsStartAtTwoAndAreStable)
{
    // Other tests of the process may have asked for names first: only the order is known.
    const int32_t first = EventTypeIdOf("IdTest First");
    EXPECT_GE(first, 2);
    EXPECT_EQ(EventTypeIdOf("IdTest Second"), first + 1);
    EXPECT_EQ(EventTypeIdOf("IdTest First"), first);
    EXPECT_EQ(EventTypeIdOf("IdTest Third"), first + 2);
    // A class's cache asks once and keeps its id.
    const int32_t ping = PingEvent::StaticTypeId();
    EXPECT_GE(ping, 2);
    EXPECT_EQ(PingEvent().TypeId(), ping);
    EXPECT_EQ(EventTypeIdOf("TestPing"), ping);
    EXPECT_STREQ(FbxEventPostImport(nullptr).TypeName(), "FbxEventPostImport");
    EXPECT_EQ(FbxEventPostImport::StaticTypeId(), EventTypeIdOf("FbxEventPostImport"));
}

TEST(EventEmitter, CallsMatchingListenersInOrderAndOwnsThem)
{
    std::vector<std::string> journal;
    {
        EventEmitter emitter;
        EXPECT_FALSE(emitter.HasList());
        emitter.Emit(PingEvent()); // no list: nothing happens

        auto* first = KitNew<RecordingListener>(journal, "L1", PingEvent::StaticTypeId());
        auto* second = KitNew<RecordingListener>(journal, "L2", PingEvent::StaticTypeId());
        auto* other = KitNew<RecordingListener>(journal, "L3", PongEvent::StaticTypeId());
        ASSERT_TRUE(emitter.AddListener(first));
        ASSERT_TRUE(emitter.AddListener(second));
        ASSERT_TRUE(emitter.AddListener(other));
        emitter.Emit(PingEvent());
        EXPECT_EQ(journal, (std::vector<std::string>{"L1 TestPing", "L2 TestPing"}));

        journal.clear();
        emitter.RemoveListener(first);
        emitter.Emit(PingEvent());
        EXPECT_EQ(journal, (std::vector<std::string>{"L1 gone", "L2 TestPing"}));

        journal.clear();
        RecordingListener stranger(journal, "L4", PingEvent::StaticTypeId());
        emitter.RemoveListener(&stranger); // not in the list: left alone
        emitter.RemoveListener(second);
        emitter.Emit(PingEvent());
        EXPECT_EQ(journal, (std::vector<std::string>{"L2 gone"}));
        EXPECT_TRUE(emitter.HasList());

        journal.clear();
    }
    // The emitter's end destroys what is still attached; L4 went as a local.
    EXPECT_EQ(journal, (std::vector<std::string>{"L4 gone", "L3 gone"}));
}
