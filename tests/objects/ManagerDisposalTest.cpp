// The last manager going leaves the object arena's blocks to go with the arena; whatever its
// objects hold outside it (texts, blobs, label lists, bounds, property links, large tables) is
// still released one by one, every destructor runs, and a manager that is not the last gives
// back each block it took. The leak checker of the sanitizer build sees whatever is missed.
#include "ObjectManagerFixture.h"

#include "foundation/KitBlob.h"
#include "foundation/KitString.h"
#include "foundation/SmallBlockPool.h"
#include "objects/ClassInfo.h"
#include "objects/DataTypeRegistry.h"
#include "objects/FbxDocument.h"
#include "objects/ObjectClass.h"

#include <iterator>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

using namespace kit;
using S = StandardDataType;
using SmallBlockPool::Arena;

namespace
{

int gDestroyed = 0;
// While set, each item's destructor notes the class page's instance count: pages left to the
// arena do not leave the class's instance list.
bool gNoteInstances = false;
std::vector<int32_t> gInstancesSeen;

class DisposalItem : public ObjectClass<DisposalItem, FbxObject>
{
public:
    DisposalItem(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}
    ~DisposalItem() override
    {
        ++gDestroyed;
        if (gNoteInstances)
        {
            const PropertyHandle* classPage = ClassInfo::ClassPage(ClassId);
            gInstancesSeen.push_back(classPage && classPage->Exists() ? classPage->InstanceCount()
                                                                      : -1);
        }
#if defined(__SANITIZE_ADDRESS__)
        // An object destroyed earlier, and its page, are dead to the sanitizer even while the
        // arena is discarded, so a stale read in a teardown is still reported.
        if (peer_)
            peerDead_ = __asan_address_is_poisoned(peer_) && __asan_address_is_poisoned(peerPage_);
#endif
    }
    DisposalItem* peer_ = nullptr;
    PropertyStore* peerPage_ = nullptr;
    static inline bool peerDead_ = false;
};

// A class whose first object gives its text property a default, kept on the class root.
class LabelledItem : public ObjectClass<LabelledItem, FbxObject>
{
public:
    LabelledItem(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}
    ~LabelledItem() override { ++gDestroyed; }
    void BuildClassProperties(bool firstObject) override
    {
        PropertyRef label =
            PropertyRef::CreateOnObject(this, DataTypeOf(S::KString), "Label", "", true);
        if (firstObject)
        {
            KitString value(std::string(200, 'd').c_str());
            EXPECT_TRUE(label.WriteTyped(&value, TypeCode::String, false));
        }
    }
};

const ClassTableRow kRows[] = {ClassRow<DisposalItem>("DisposalItem", nullptr, nullptr, nullptr),
                               ClassRow<LabelledItem>("LabelledItem", nullptr, nullptr, nullptr)};

void WriteNote(FbxObject* object, const char* name, const std::string& text)
{
    KitString value(text.c_str());
    PropertyRef property = object->LookupProperty(name, true);
    if (!property.Exists())
        property = PropertyRef::CreateOnObject(object, DataTypeOf(S::KString), name, "", true);
    EXPECT_TRUE(property.WriteTyped(&value, TypeCode::String, false));
}

class ManagerDisposalTest : public ObjectManagerTest
{
protected:
    void SetUp() override
    {
        ObjectManagerTest::SetUp();
        ClassRegistry::RegisterTable(kRows, nullptr);
        gDestroyed = 0;
    }

    static constexpr int kKinds = 11;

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
                WriteNote(item, "Note", text);
                break;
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
            case 6:
                // An instance of the plain item: its page instances the plain one's page.
                if (plain->MakeClone(1, nullptr, nullptr))
                    ++made;
                else
                    ADD_FAILURE() << "no clone";
                break;
            case 7:
            case 8:
            {
                // The first object's text goes to the class root; a second object writing its
                // own takes a copy of it.
                made += i == 7 ? 1 : 2;
                EXPECT_NE(LabelledItem::MakeInManager(owner, "first"), nullptr);
                if (i == 8)
                {
                    LabelledItem* second = LabelledItem::MakeInManager(owner, "second");
                    if (!second)
                        return made;
                    WriteNote(second, "Label", text);
                }
                break;
            }
            case 9:
            {
                // A clone outliving its source takes the source's text as its own.
                WriteNote(item, "Note", text);
                if (item->MakeClone(1, nullptr, nullptr))
                    ++made;
                else
                    ADD_FAILURE() << "no clone";
                item->DropObject(false);
                break;
            }
            default:
            {
                // A property of a type whose child holds a link gets a link holder of its own;
                // a link onto that copied child puts its lists on the heap.
                DataTypeRef linked = DataTypeRegistry::FindByName("DisposalLinked");
                if (linked.SameAs(UndefinedDataType()))
                {
                    linked = DataTypeRegistry::Register("DisposalLinked", TypeCode::None);
                    PropertyStore* typePage = linked.Page();
                    const int32_t port =
                        typePage ? typePage->AddChildOfCode(0, "Port", TypeCode::Double) : -1;
                    if (port < 0)
                        return made;
                    typePage->OwnEntry(port)->holder =
                        CurrentConnectionHolderHooks().make(typePage, port);
                    EXPECT_NE(typePage->HolderOf(port), nullptr);
                }
                PropertyRef property = PropertyRef::CreateOnObject(item, linked, "Linked", "", true);
                EXPECT_TRUE(property.Exists());
                EXPECT_TRUE(property.FindChild("Port", true).LinkSourceObject(item, 0));
                break;
            }
            }
        }
        return made;
    }
};

} // namespace

TEST_F(ManagerDisposalTest, LastManagerReleasesWhatLivesOutsideTheArena)
{
    // One kind at a time, each under a manager of its own, so that each kind alone decides
    // what the pages release: a label list or bounds anywhere makes every page release its
    // definitions.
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

TEST_F(ManagerDisposalTest, LastManagerLeavesPlainPagesToTheArenaYetKeepsThemDead)
{
    std::vector<DisposalItem*> items;
    for (int i = 0; i < 6; ++i)
    {
        DisposalItem* item = DisposalItem::MakeInManager(manager, "plain");
        ASSERT_NE(item, nullptr);
        if (i % 2)
        {
            ASSERT_TRUE(PropertyRef::CreateOnObject(item, DataTypeOf(S::Number), "Weight", "", true)
                            .AssignAsDouble(2.5));
        }
        items.push_back(item);
    }
    // The first item goes first: the last one reads it in its destructor.
    items.back()->peer_ = items.front();
    items.back()->peerPage_ = items.front()->RootProperty().Handle().Page();
    DisposalItem::peerDead_ = false;
    gInstancesSeen.clear();
    gNoteInstances = true;
    manager->DisposeManager();
    manager = nullptr;
    gNoteInstances = false;

    // Not one page went the long way, which would have taken it out of the class's list.
    // (The class page itself may be gone before the last destructor: -1.)
    ASSERT_EQ(gInstancesSeen.size(), items.size());
    for (int32_t seen : gInstancesSeen)
        EXPECT_TRUE(seen == int32_t(items.size()) || seen == -1) << seen;
    EXPECT_EQ(gInstancesSeen.front(), int32_t(items.size()));
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_TRUE(DisposalItem::peerDead_);
#endif
}

TEST_F(ManagerDisposalTest, LastManagerLeavesPagesHoldingOutsidePartsToTheArena)
{
    // A page holding a text, a link onto a property or a definition with labels has those parts
    // released (the leak checker sees any missed) and is still left to the arena: it stays in
    // its class's list of instances.
    using Equip = void (*)(DisposalItem*, DisposalItem*);
    const Equip kinds[] = {
        [](DisposalItem* item, DisposalItem*) { WriteNote(item, "Note", std::string(200, 'n')); },
        [](DisposalItem* item, DisposalItem* partner)
        {
            PropertyRef number =
                PropertyRef::CreateOnObject(item, DataTypeOf(S::Number), "Weight", "", true);
            EXPECT_TRUE(number.LinkSourceObject(partner, 0));
        },
        [](DisposalItem* item, DisposalItem*)
        {
            EXPECT_GE(PropertyRef::CreateOnObject(item, DataTypeOf(S::Enum), "Mode", "", true)
                          .AddEnumLabel(std::string(200, 'e').c_str()),
                      0);
        },
    };
    for (size_t kind = 0; kind < std::size(kinds); ++kind)
    {
        SCOPED_TRACE(kind);
        if (!manager)
        {
            manager = FbxObjectManager::MakeManager();
            ClassRegistry::RegisterTable(kRows, nullptr);
        }
        gDestroyed = 0;
        std::vector<DisposalItem*> items;
        for (int i = 0; i < 4; ++i)
        {
            DisposalItem* item = DisposalItem::MakeInManager(manager, "item");
            ASSERT_NE(item, nullptr);
            items.push_back(item);
        }
        for (size_t i = 1; i < items.size(); ++i)
            kinds[kind](items[i], items[i - 1]);
        gInstancesSeen.clear();
        gNoteInstances = true;
        manager->DisposeManager();
        manager = nullptr;
        gNoteInstances = false;

        EXPECT_EQ(gDestroyed, int(items.size()));
        ASSERT_EQ(gInstancesSeen.size(), items.size());
        for (int32_t seen : gInstancesSeen)
            EXPECT_TRUE(seen == int32_t(items.size()) || seen == -1) << seen;
        EXPECT_EQ(SmallBlockPool::BlocksOut(Arena::Objects), 0);
    }
}

TEST_F(ManagerDisposalTest, ManagerThatIsNotTheLastGivesBackEveryBlock)
{
    DisposalItem* survivor = DisposalItem::MakeInManager(manager, "survivor");
    ASSERT_NE(survivor, nullptr);
    ASSERT_TRUE(PropertyRef::CreateOnObject(survivor, DataTypeOf(S::Number), "Weight", "", true)
                    .AssignAsDouble(7));
    // The class roots and the linked type stay with the registries, not the second manager.
    FbxObject* firstScene = Make(ClassNamed("FbxScene", FbxDocument::ClassId), "first scene");
    ASSERT_NE(firstScene, nullptr);
    MakeItems(manager, firstScene, 7, kKinds - 1);
    const int destroyedBefore = gDestroyed;

    const int64_t before = SmallBlockPool::BlocksOut(Arena::Objects);
    FbxObjectManager* second = FbxObjectManager::MakeManager();
    ASSERT_NE(second, nullptr);
    ClassRef sceneClass = ClassNamed("FbxScene", FbxDocument::ClassId);
    FbxObject* scene = second->CreateObject(sceneClass, "scene");
    ASSERT_NE(scene, nullptr);
    const int made = MakeItems(second, scene, 0, kKinds - 1);
    EXPECT_GT(SmallBlockPool::BlocksOut(Arena::Objects), before);

    second->DisposeManager();
    EXPECT_EQ(gDestroyed, destroyedBefore + made);
    EXPECT_FALSE(SmallBlockPool::Discarding(Arena::Objects));
    EXPECT_EQ(SmallBlockPool::BlocksOut(Arena::Objects), before);
    EXPECT_EQ(survivor->LookupProperty("Weight", true).ValueAsDouble(), 7.0);

    // Dropping an object keeps the normal path too.
    survivor->DropObject(false);
    EXPECT_EQ(gDestroyed, destroyedBefore + made + 1);
    EXPECT_LT(SmallBlockPool::BlocksOut(Arena::Objects), before);
}

TEST_F(ManagerDisposalTest, LastManagerStillDestroysWhatItsObjectsOwnOutsideItsLists)
{
    // The links among the manager's objects may go all at once, unheard, but not a link to an
    // object the manager does not track: the scene owns that one through its link and must
    // still destroy it.
    FbxObject* scene = Make(ClassNamed("FbxScene", FbxDocument::ClassId), "scene");
    ASSERT_NE(scene, nullptr);
    const int made = MakeItems(manager, scene, 0, 4);
    DisposalItem* owned = DisposalItem::MakeInManager(manager, "owned apart");
    ASSERT_NE(owned, nullptr);
    ASSERT_TRUE(scene->RootProperty().LinkSourceObject(owned, 0));
    ASSERT_TRUE(
        owned->RootProperty().LinkSourceObject(DisposalItem::MakeInManager(manager, "b"), 0));
    manager->UntrackObject(owned);

    manager->DisposeManager();
    manager = nullptr;
    EXPECT_EQ(gDestroyed, made + 2);
    EXPECT_EQ(SmallBlockPool::BlocksOut(Arena::Objects), 0);
}
