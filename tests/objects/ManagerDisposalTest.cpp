// The last manager going leaves the object arena's blocks to go with the arena; whatever its
// objects hold outside it (texts, blobs, label lists, bounds, property links, large tables) is
// still released one by one, every destructor runs, and a manager that is not the last gives
// back each block it took. The leak checker of the sanitizer build sees whatever is missed.
#include "ObjectManagerFixture.h"

#include "foundation/KitBlob.h"
#include "foundation/KitString.h"
#include "foundation/SmallBlockPool.h"
#include "objects/DataTypeRegistry.h"
#include "objects/FbxDocument.h"
#include "objects/ObjectClass.h"

#include <string>

using namespace kit;
using S = StandardDataType;
using SmallBlockPool::Arena;

namespace
{

int gDestroyed = 0;

class DisposalItem : public ObjectClass<DisposalItem, FbxObject>
{
public:
    DisposalItem(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}
    ~DisposalItem() override { ++gDestroyed; }
};

const ClassTableRow kRows[] = {ClassRow<DisposalItem>("DisposalItem", nullptr, nullptr, nullptr)};

class ManagerDisposalTest : public ObjectManagerTest
{
protected:
    void SetUp() override
    {
        ObjectManagerTest::SetUp();
        ClassRegistry::RegisterTable(kRows, nullptr);
        gDestroyed = 0;
    }

    static constexpr int kKinds = 7;

    // Items of one class in turn: plain ones (all parts in the arena) between ones holding a
    // kind of part that lives outside it (kinds first to last); returns how many were made.
    int MakeItems(FbxObjectManager* owner, FbxObject* scene, int first, int last)
    {
        int made = 0;
        for (int i = first; i <= last; ++i)
        {
            DisposalItem* plain = DisposalItem::MakeInManager(owner, "plain");
            DisposalItem* item = DisposalItem::MakeInManager(owner, "item");
            EXPECT_TRUE(plain && item);
            if (!plain || !item)
                return made;
            made += 2;
            EXPECT_TRUE(scene->RootProperty().LinkSourceObject(plain, 0));
            EXPECT_TRUE(plain->RootProperty().LinkSourceObject(item, 0));
            PropertyRef number =
                PropertyRef::CreateOnObject(plain, DataTypeOf(S::Number), "Weight", "", true);
            EXPECT_TRUE(number.AssignAsDouble(2.5));
            const std::string text(200, char('a' + i));
            switch (i)
            {
            case 0:
            {
                KitString value(text.c_str());
                PropertyRef property =
                    PropertyRef::CreateOnObject(item, DataTypeOf(S::KString), "Note", "", true);
                EXPECT_TRUE(property.WriteTyped(&value, TypeCode::String, false));
                break;
            }
            case 1:
            {
                KitBlob value = KitBlob::FromBytes(text.data(), int64_t(text.size()));
                PropertyRef property =
                    PropertyRef::CreateOnObject(item, DataTypeOf(S::Blob), "Data", "", true);
                EXPECT_TRUE(property.WriteTyped(&value, TypeCode::Blob, false));
                break;
            }
            case 2:
                EXPECT_GE(PropertyRef::CreateOnObject(item, DataTypeOf(S::Enum), "Mode", "", true)
                              .AddEnumLabel(text.c_str()),
                          0);
                break;
            case 3:
                EXPECT_TRUE(
                    PropertyRef::CreateOnObject(item, DataTypeOf(S::Number), "Range", "", true)
                        .StoreBounds(0, 10));
                break;
            case 4:
                // A link onto a property: its holder's lists live on the heap.
                EXPECT_TRUE(number.LinkSourceObject(item, 0));
                break;
            case 5:
                // Enough properties for the page's tables to leave the pool.
                for (int p = 0; p < 150; ++p)
                    PropertyRef::CreateOnObject(item, DataTypeOf(S::Number),
                                                ("P" + std::to_string(p)).c_str(), "", true)
                        .AssignAsDouble(p);
                break;
            default:
                // An instance of the plain item: its page instances the plain one's page.
                if (plain->MakeClone(1, nullptr, nullptr))
                    ++made;
                else
                    ADD_FAILURE() << "no clone";
                break;
            }
        }
        return made;
    }
};

} // namespace

TEST_F(ManagerDisposalTest, LastManagerReleasesWhatLivesOutsideTheArena)
{
    // One kind at a time: a label list or bounds anywhere makes every page with definitions
    // go the long way, which would hide a missed text or blob.
    for (int kind = 0; kind < kKinds; ++kind)
    {
        SCOPED_TRACE(kind);
        if (!manager)
        {
            manager = FbxObjectManager::MakeManager();
            ClassRegistry::RegisterTable(kRows, nullptr);
        }
        gDestroyed = 0;
        ClassRef sceneClass = ClassNamed("FbxScene", FbxDocument::ClassId);
        FbxObject* scene = Make(sceneClass, "scene");
        ASSERT_NE(scene, nullptr);
        const int made = MakeItems(manager, scene, kind, kind);
        ASSERT_EQ(FbxObjectManager::LiveManagerCount(), 1);

        manager->DisposeManager();
        manager = nullptr;
        EXPECT_EQ(gDestroyed, made);
        EXPECT_FALSE(SmallBlockPool::Discarding(Arena::Objects));
        EXPECT_EQ(SmallBlockPool::BlocksOut(Arena::Objects), 0);
    }

    // The next manager starts on a fresh arena.
    manager = FbxObjectManager::MakeManager();
    ClassRegistry::RegisterTable(kRows, nullptr);
    DisposalItem* item = DisposalItem::MakeInManager(manager, "again");
    ASSERT_NE(item, nullptr);
    PropertyRef number =
        PropertyRef::CreateOnObject(item, DataTypeOf(S::Number), "Weight", "", true);
    EXPECT_TRUE(number.AssignAsDouble(4));
    EXPECT_EQ(item->LookupProperty("Weight", true).ValueAsDouble(), 4.0);
}

TEST_F(ManagerDisposalTest, ManagerThatIsNotTheLastGivesBackEveryBlock)
{
    DisposalItem* survivor = DisposalItem::MakeInManager(manager, "survivor");
    ASSERT_NE(survivor, nullptr);
    ASSERT_TRUE(PropertyRef::CreateOnObject(survivor, DataTypeOf(S::Number), "Weight", "", true)
                    .AssignAsDouble(7));

    const int64_t before = SmallBlockPool::BlocksOut(Arena::Objects);
    FbxObjectManager* second = FbxObjectManager::MakeManager();
    ASSERT_NE(second, nullptr);
    ClassRef sceneClass = ClassNamed("FbxScene", FbxDocument::ClassId);
    FbxObject* scene = second->CreateObject(sceneClass, "scene");
    ASSERT_NE(scene, nullptr);
    const int made = MakeItems(second, scene, 0, kKinds - 1);
    EXPECT_GT(SmallBlockPool::BlocksOut(Arena::Objects), before);

    second->DisposeManager();
    EXPECT_EQ(gDestroyed, made);
    EXPECT_FALSE(SmallBlockPool::Discarding(Arena::Objects));
    EXPECT_EQ(SmallBlockPool::BlocksOut(Arena::Objects), before);
    EXPECT_EQ(survivor->LookupProperty("Weight", true).ValueAsDouble(), 7.0);

    // Dropping an object keeps the normal path too.
    survivor->DropObject(false);
    EXPECT_EQ(gDestroyed, made + 1);
    EXPECT_LT(SmallBlockPool::BlocksOut(Arena::Objects), before);
}
