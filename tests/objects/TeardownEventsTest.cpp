// Tearing objects down removes the links whose owners' hooks ignore unlinks without building
// their events; an object whose class watches unlinks must still be sent every event, in the
// order and with the ends it was sent before, and see the same order of destruction.
#include "ObjectManagerFixture.h"

#include "objects/ConnectionEvent.h"
#include "objects/FbxDocument.h"
#include "objects/ObjectClass.h"

#include <string>
#include <vector>

using namespace kit;

namespace
{

std::vector<std::string> gSeen;

std::string EndName(const PropertyRef* end)
{
    FbxObject* owner = end ? end->OwnerObject() : nullptr;
    if (!owner)
        return "-";
    return end->IsRoot() ? owner->ReadName()
                         : std::string(owner->ReadName()) + "." + end->NameText().ConstChars();
}

// Records every unlink event it is sent and its own destruction.
class Watcher : public ObjectClass<Watcher, FbxObject>
{
public:
    Watcher(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}
    ~Watcher() override { gSeen.push_back(std::string("~") + ReadName()); }

    bool OnConnectionEvent(const ConnectionEvent& event) override
    {
        if (event.kind >= ConnectionEvent::kMayUnlink)
            gSeen.push_back(std::string(ReadName()) + " " + std::to_string(event.kind) + "/" +
                            std::to_string(event.side) + " " + EndName(event.source) + "->" +
                            EndName(event.destination));
        return FbxObject::OnConnectionEvent(event);
    }
};

const ClassTableRow kRows[] = {ClassRow<Watcher>("TeardownWatcher", nullptr, nullptr, nullptr)};

class TeardownEventsTest : public ObjectManagerTest
{
protected:
    void SetUp() override
    {
        ObjectManagerTest::SetUp();
        ClassRegistry::RegisterTable(kRows, nullptr);
        gSeen.clear();
    }
};

} // namespace

static_assert(ConnectionHookIgnoresUnlinks<decltype(&FbxDocument::OnConnectionEvent)>::value);
// A hook of its own is told of every kind.
static_assert(ConnectionHookKinds<decltype(&Watcher::OnConnectionEvent)>::value ==
              ConnectionEvent::kAllKinds);
static_assert(!ConnectionHookIgnoresUnlinks<decltype(&Watcher::OnConnectionEvent)>::value);
// A live watcher keeps the last manager from forgetting its objects' links unheard.
static_assert(!ConnectionHookQuietInBulkTeardown<decltype(&Watcher::OnConnectionEvent)>::value);

TEST_F(TeardownEventsTest, WatchersSeeEveryUnlinkAndTheOrderOfDestruction)
{
    // A scene owns its members, so they go with it, in member order.
    ClassRef sceneClass = ClassNamed("FbxScene", FbxDocument::ClassId);
    FbxObject* scene = Make(sceneClass, "scene");
    FbxObject* a = Make(FbxObject::ClassId, "a", scene);
    FbxObject* w1 = Watcher::MakeInContainer(scene, "w1");
    FbxObject* b = Make(FbxObject::ClassId, "b", scene);
    FbxObject* w2 = Watcher::MakeInContainer(scene, "w2");
    FbxObject* loose = Make(FbxObject::ClassId, "loose");
    ASSERT_TRUE(scene && a && w1 && b && w2 && loose);
    PropertyRef plain = b->RootProperty().CreateChild(DataTypeRef(), "Plain", nullptr, true);
    ASSERT_TRUE(w1->RootProperty().LinkSourceObject(a, 0));
    ASSERT_TRUE(a->RootProperty().LinkSourceObject(b, 0));
    ASSERT_TRUE(b->RootProperty().LinkSourceObject(w2, 0));
    ASSERT_TRUE(w1->RootProperty().LinkSourceProperty(plain));
    ASSERT_TRUE(w2->RootProperty().LinkSourceObject(loose, 0));
    // A link between plain objects goes from both lists, with nobody told.
    FbxObject* quiet = Make(FbxObject::ClassId, "quiet");
    ASSERT_TRUE(a->RootProperty().LinkSourceObject(quiet, 0));
    ASSERT_TRUE(quiet->RootProperty().LinkSourceObject(loose, 0));
    const int looseDestinations = loose->RootProperty().DestinationCount();
    quiet->DropObject(false);
    EXPECT_EQ(a->RootProperty().SourceCount(), 1);
    EXPECT_EQ(loose->RootProperty().DestinationCount(), looseDestinations - 1);
    EXPECT_TRUE(gSeen.empty());

    loose->DropObject(false);
    gSeen.push_back("dispose");
    manager->DisposeManager();
    manager = nullptr;

    // kind/side source->destination, as sent before links between plain objects went quietly.
    const std::vector<std::string> expected = {
        "w2 3/1 loose->w2",
        "w2 4/1 loose->w2",
        "w2 5/1 loose->w2",
        "dispose",
        "w1 3/1 a->w1",
        "w1 4/1 a->w1",
        "w1 5/1 a->w1",
        "w1 3/0 b.Plain->w1",
        "w1 4/0 b.Plain->w1",
        "w1 5/0 b.Plain->w1",
        "w1 3/1 w1->scene",
        "w1 4/1 w1->scene",
        "w1 5/1 w1->scene",
        "~w1",
        "w2 3/0 w2->b",
        "w2 4/0 w2->b",
        "w2 5/0 w2->b",
        "w2 3/1 w2->scene",
        "w2 4/1 w2->scene",
        "w2 5/1 w2->scene",
        "~w2",
    };
    EXPECT_EQ(gSeen, expected);
}
