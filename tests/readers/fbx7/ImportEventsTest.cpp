// The import events a 7.x read sends through the manager: the pre-import event before the body
// is read, the post-import event only after a successful read.
#include "Fbx7ReadFixture.h"

#include "foundation/KitMemory.h"
#include "objects/EventEmitter.h"
#include "objects/ImportEvents.h"

#include <string>
#include <vector>

using namespace kit;

namespace
{

// Notes each import event it is given, with whether it names the expected document.
template <class Event> class ImportJournal : public EventListener
{
public:
    ImportJournal(std::vector<std::string>& journal, const FbxDocument* document)
        : journal_(journal), document_(document)
    {
    }
    int32_t HandledEventType() const override { return Event::StaticTypeId(); }
    void HandleEvent(const KitEvent& event) override
    {
        const bool ours = static_cast<const Event&>(event).Document() == document_;
        journal_.push_back(std::string(event.TypeName()) + (ours ? "" : " (other document)"));
    }

private:
    std::vector<std::string>& journal_;
    const FbxDocument* document_;
};

} // namespace

class ImportEventsTest : public Fbx7ReadTest
{
protected:
    void SetUp() override
    {
        Fbx7ReadTest::SetUp();
        ManagerHandlerEntry* entry = manager->AddHandlerEntry();
        ASSERT_NE(entry, nullptr);
        entry->emitter.AddListener(
            KitNew<ImportJournal<FbxEventPreImport>>(journal, document));
        entry->emitter.AddListener(
            KitNew<ImportJournal<FbxEventPostImport>>(journal, document));
    }

    std::vector<std::string> journal;
};

TEST_F(ImportEventsTest, AGoodReadSendsPreAndPostImport)
{
    ASSERT_TRUE(Read(kit_test::OneObjectFile())) << status.MessageText();
    EXPECT_EQ(journal, (std::vector<std::string>{"FbxEventPreImport", "FbxEventPostImport"}));
}

TEST_F(ImportEventsTest, AProtectedFileWithoutPasswordSendsNoPostImport)
{
    ASSERT_TRUE(Open(kit_test::OneObjectFile("secret"))) << status.MessageText();
    EXPECT_FALSE(reader->ReadInto(document));
    EXPECT_EQ(status.Code(), KitStatus::InvalidPassword);
    EXPECT_EQ(journal, std::vector<std::string>{"FbxEventPreImport"});
}
