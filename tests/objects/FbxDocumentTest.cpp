/*
 * Tests documents under an object manager. It covers a new document's state and its information
 * defaults, animation stacks and the take records tied to them, and qualified names and document
 * chains. It also covers which documents and objects reference each other through instances,
 * members and content reset, copying, and library settings and translation. DocumentTest builds on
 * ObjectManagerTest and makes a document "Doc" before each test. Several tests link documents into
 * loops or nest them thousands deep, to check that the walks end without recursing per level, and
 * one makes the heap fail during a link.
 */
#include "ObjectManagerFixture.h"

#include "objects/FbxDocument.h"
#include "objects/FbxDocumentInfo.h"
#include "objects/FbxLibrary.h"
#include "objects/ObjectFilter.h"
#include "objects/XRefManager.h"

#include "foundation/ScratchFolder.h"
#include "support/FailingHeap.h"
#include "support/SmallStack.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace kit;

namespace
{

class DocumentTest : public ObjectManagerTest
{
protected:
    void SetUp() override
    {
        ObjectManagerTest::SetUp();
        document = FbxDocument::MakeInManager(manager, "Doc");
    }
    FbxDocument* document = nullptr;
};

// Builds a take record with only its name set; the storing tests need just a name to match against
// a stack.
TakeRecord TakeNamed(const char* name)
{
    TakeRecord record;
    record.name = name;
    return record;
}

} // namespace

TEST_F(DocumentTest, NewDocumentState)
{
    ASSERT_NE(document, nullptr);
    // The new document is the last one the manager lists.
    EXPECT_EQ(manager->DocumentAt(manager->DocumentCount() - 1), document);
    EXPECT_STREQ(document->ActiveAnimStackNameProperty().ValueAsString(), "");
    EXPECT_EQ(document->SourceObjectProperty().SourceCount(), 0);
    EXPECT_EQ(document->RootMemberCount(), 0);
    ASSERT_NE(document->InfoObject(), nullptr);
    EXPECT_EQ(document->TakeRecordCount(), 0);
    EXPECT_EQ(document->ContentPeripheral(), nullptr);
}

TEST_F(DocumentTest, InformationDefaults)
{
    FbxDocumentInfo* info = document->InfoObject();
    // Each of these information properties, resolved by path from the root property, must exist as
    // an empty string with flag 1 set.
    const char* texts[] = {"DocumentUrl",
                           "SrcDocumentUrl",
                           "Original|ApplicationVendor",
                           "Original|ApplicationName",
                           "Original|ApplicationVersion",
                           "Original|FileName",
                           "LastSaved|ApplicationVendor",
                           "LastSaved|ApplicationName",
                           "LastSaved|ApplicationVersion",
                           "DocumentEmbeddedUrl"};
    for (const char* path : texts)
    {
        PropertyRef property = info->RootProperty().FindChildByPath(path, true);
        ASSERT_TRUE(property.Exists()) << path;
        EXPECT_EQ(property.BaseTypeCode(), TypeCode::String) << path;
        EXPECT_STREQ(property.ValueAsString(), "") << path;
        EXPECT_TRUE(property.HasFlag(1)) << path;
    }
    // Unlike Original, LastSaved has no FileName child.
    EXPECT_FALSE(info->RootProperty().FindChildByPath("LastSaved|FileName", true).Exists());
    for (const char* path : {"Original|DateTime_GMT", "LastSaved|DateTime_GMT"})
    {
        PropertyRef property = info->RootProperty().FindChildByPath(path, true);
        ASSERT_TRUE(property.Exists()) << path;
        // Both date-time properties start equal to a default-built DateTimeValue.
        EXPECT_TRUE(property.ValueAsDateTime() == DateTimeValue()) << path;
    }
    // Flag 64 is set on the embedded URL and on the scene thumbnail, but not on the document URL.
    EXPECT_TRUE(info->embeddedUrl.HasFlag(64));
    EXPECT_TRUE(info->sceneThumbnail.HasFlag(64));
    EXPECT_FALSE(info->documentUrl.HasFlag(64));
    EXPECT_EQ(info->ThumbnailObject(), nullptr);
    EXPECT_STREQ(info->title, "");

    // Clearing keeps the two document URLs.
    info->sourceDocumentUrl.AssignAsString("/in/scene.fbx");
    info->originalFileName.AssignAsString("scene.fbx");
    info->title = "Title";
    info->fileCreator = "Tool";
    info->binaryFile = true;
    // Clear keeps sourceDocumentUrl, but it resets the file name, title, creator and binary flag
    // set just above.
    info->Clear();
    EXPECT_STREQ(info->sourceDocumentUrl.ValueAsString(), "/in/scene.fbx");
    EXPECT_STREQ(info->originalFileName.ValueAsString(), "");
    EXPECT_STREQ(info->title, "");
    EXPECT_STREQ(info->fileCreator, "");
    EXPECT_FALSE(info->binaryFile);

    // A thumbnail counts only when it is the first source and of the thumbnail class.
    FbxObject* other = Make(FbxObject::ClassId, "other");
    // other is a plain object, not of the thumbnail class, so it does not become the thumbnail.
    info->ReplaceThumbnail(other);
    EXPECT_EQ(info->ThumbnailObject(), nullptr);

    // Copying from another class changes nothing.
    info->title = "Kept";
    info->CopyFrom(*other);
    EXPECT_STREQ(info->title, "Kept");
}

TEST_F(DocumentTest, AnimStackMessages)
{
    // The animation layer registers the stack and layer classes.
    KitStatus status;
    EXPECT_FALSE(document->HasAnimStackNamed("Take 001"));
    EXPECT_FALSE(document->DestroyAnimStack("Take 001"));
    // Creating a stack reports success and links the stack under the document's root, with one
    // layer, "Layer0", that is also linked to the document.
    EXPECT_TRUE(document->CreateAnimStack("Take 001", &status));
    EXPECT_TRUE(status.IsSuccess());
    EXPECT_TRUE(document->HasAnimStackNamed("Take 001"));
    FbxObject* stack = document->RootProperty().SourceObjectNamed("Take 001", 0);
    ASSERT_NE(stack, nullptr);
    FbxObject* layer = stack->RootProperty().SourceObjectAt(0);
    ASSERT_NE(layer, nullptr);
    EXPECT_STREQ(layer->ReadName(), "Layer0");
    EXPECT_TRUE(document->RootProperty().HasSourceObject(layer));

    // A second stack with the same name is refused with code 1 and a message naming the take.
    EXPECT_FALSE(document->CreateAnimStack("Take 001", &status));
    EXPECT_EQ(status.Code(), 1);
    EXPECT_STREQ(status.MessageText(), "An AnimStack with this name already exists: Take 001");
    EXPECT_TRUE(document->DestroyAnimStack("Take 001"));
    EXPECT_FALSE(document->HasAnimStackNamed("Take 001"));
}

TEST_F(DocumentTest, TakeRecordsNeedAStackOfTheirName)
{
    // applied is static so that the captureless lambda can set it. The applier is installed for
    // all documents and is cleared again below.
    static FbxObject* applied = nullptr;
    FbxDocument::InstallTakeRecordApplier([](FbxObject* stack, const TakeRecord*)
                                          { applied = stack; });
    // With no stack named "Take 001", the record is refused and nothing is held.
    EXPECT_FALSE(document->StoreTakeRecord(TakeNamed("Take 001")));
    EXPECT_EQ(document->TakeRecordCount(), 0);
    EXPECT_EQ(document->FindTakeRecord("Take 001"), nullptr);

    ASSERT_TRUE(document->CreateAnimStack("Take 001", nullptr));
    // Storing the same name twice keeps one record. Record lookup is case-sensitive, and the
    // applier received the stack of that name.
    EXPECT_TRUE(document->StoreTakeRecord(TakeNamed("Take 001")));
    EXPECT_TRUE(document->StoreTakeRecord(TakeNamed("Take 001")));
    EXPECT_EQ(document->TakeRecordCount(), 1);
    EXPECT_NE(document->FindTakeRecord("Take 001"), nullptr);
    EXPECT_EQ(document->FindTakeRecord("take 001"), nullptr);
    EXPECT_EQ(applied, document->RootProperty().SourceObjectNamed("Take 001", 0));
    FbxDocument::InstallTakeRecordApplier(nullptr);

    // A copy appends the other's records to its own.
    FbxDocument* other = FbxDocument::MakeInManager(manager, "Other");
    ASSERT_TRUE(other->CreateAnimStack("Take 002", nullptr));
    ASSERT_TRUE(other->CreateAnimStack("Take 003", nullptr));
    ASSERT_TRUE(other->StoreTakeRecord(TakeNamed("Take 002")));
    ASSERT_TRUE(other->StoreTakeRecord(TakeNamed("Take 003")));
    // The copy adds Other's two records to the one already held: 1 + 2 = 3.
    document->CopyFrom(*other);
    EXPECT_EQ(document->TakeRecordCount(), 3);
}

// Storing records together finds what storing them one by one finds: the first stack of a name,
// the first record held of a name (a copy may hold two), a record stored earlier in the same
// pass; names without a stack are refused. Both ways run on twin documents.
TEST_F(DocumentTest, TakeRecordsStoredTogetherAsOneByOne)
{
    struct Applied
    {
        int stack;
        std::string comments;
        bool operator==(const Applied&) const = default;
    };
    // Static pointers let the captureless applier reach the stacks and journal of the twin being
    // run.
    static std::vector<FbxObject*>* stacks = nullptr;
    static std::vector<Applied>* applied = nullptr;
    const FbxDocument::TakeRecordApplier note = [](FbxObject* stack, const TakeRecord* record)
    {
        // The applier notes the stack's index in the twin's connection order, together with the
        // record's comments.
        const auto at = std::find(stacks->begin(), stacks->end(), stack);
        applied->push_back({int(at - stacks->begin()), record->comments.ConstChars()});
    };
    auto take = [](const char* name, const char* comments)
    {
        TakeRecord record = TakeNamed(name);
        record.comments = comments;
        return record;
    };
    // There are five records: "A" twice, "Z", which has no stack, and "B" and "C", which already
    // have records held in the twins.
    const TakeRecord records[] = {take("A", "a1"), take("Z", "z"), take("B", "b"),
                                  take("C", "c"), take("A", "a2")};

    // copied holds one "C" record; copying it twice into each twin leaves two "C" records there.
    FbxDocument* copied = FbxDocument::MakeInManager(manager, "Copied");
    ASSERT_TRUE(copied->CreateAnimStack("C", nullptr));
    ASSERT_TRUE(copied->StoreTakeRecord(take("C", "copied")));
    const ClassRef stackClass = ClassNamed("FbxAnimStack", FbxCollection::ClassId);

    struct Twin
    {
        FbxDocument* document;
        std::vector<FbxObject*> stacks;
        std::vector<Applied> applied;
    } twins[2];
    for (Twin& twin : twins)
    {
        twin.document = FbxDocument::MakeInManager(manager, "Twin");
        for (const char* name : {"A", "B", "C"})
            ASSERT_TRUE(twin.document->CreateAnimStack(name, nullptr));
        // A second stack named "A" is made directly, so twin.stacks[0] and twin.stacks[3] share
        // that name.
        ASSERT_NE(Make(stackClass, "A", twin.document), nullptr);
        // Connection order: "A", "B", "C", the later "A".
        for (int i = 0; i < 4; ++i)
            twin.stacks.push_back(twin.document->RootProperty().SourceObjectOfAt(
                ObjectFilter::ForClass(stackClass), i));
        ASSERT_STREQ(twin.stacks[3]->ReadName(), "A");
        // An older "B" record is held beforehand, so storing "b" must replace it rather than add
        // to it.
        ASSERT_TRUE(twin.document->StoreTakeRecord(take("B", "old")));
        twin.document->CopyFrom(*copied);
        twin.document->CopyFrom(*copied);
        stacks = &twin.stacks;
        applied = &twin.applied;
        FbxDocument::InstallTakeRecordApplier(note);
        // The first twin stores the records one at a time and the second in a single call. Both
        // use the same applier, and their journals must match.
        if (&twin == &twins[0])
        {
            for (const TakeRecord& record : records)
                twin.document->StoreTakeRecord(record);
        }
        else
        {
            KitArray<const TakeRecord*> together;
            for (const TakeRecord& record : records)
                together.Append(&record);
            // Four of the five are stored, because every name but "Z" has a stack.
            EXPECT_EQ(twin.document->StoreTakeRecords(together), 4);
        }
        FbxDocument::InstallTakeRecordApplier(nullptr);
    }

    // Both "A" records go to stack 0, the first "A", never to index 3, and "Z" is never applied.
    const std::vector<Applied> expected = {{0, "a1"}, {1, "b"}, {2, "c"}, {0, "a2"}};
    for (const Twin& twin : twins)
    {
        EXPECT_EQ(twin.applied, expected);
        // Held: "B", the two copies of "C" (the first replaced), then "A".
        EXPECT_EQ(twin.document->TakeRecordCount(), 4);
        EXPECT_STREQ(twin.document->FindTakeRecord("B")->comments.ConstChars(), "b");
        EXPECT_STREQ(twin.document->FindTakeRecord("C")->comments.ConstChars(), "c");
        // The later "A" record replaced the earlier one, so "a2" is held.
        EXPECT_STREQ(twin.document->FindTakeRecord("A")->comments.ConstChars(), "a2");
        EXPECT_EQ(twin.document->FindTakeRecord("Z"), nullptr);
    }
}

TEST_F(DocumentTest, QualifiedNamesWalkTheDocumentChain)
{
    FbxDocument* library = FbxDocument::MakeInManager(manager, "Lib");
    // Lib takes Doc as a member, so Doc's chain starts at Lib.
    ASSERT_TRUE(library->JoinMember(document));
    FbxObject* cube = Make(FbxObject::ClassId, "Cube", document);
    // The qualified name joins the chain's names, outermost first, with "::". An object in no
    // document gives just its own name.
    EXPECT_STREQ(FbxDocument::QualifiedName(cube), "Lib::Doc::Cube");
    EXPECT_STREQ(FbxDocument::QualifiedName(Make(FbxObject::ClassId, "Alone")), "Alone");

    KitArray<FbxObject*> chain;
    // With true the array is cleared first. The chain runs from the outermost document down to the
    // object: Lib, Doc, Cube.
    FbxDocument::DocumentChain(cube, chain, true);
    ASSERT_EQ(chain.Count(), 3);
    EXPECT_EQ(chain[0], library);
    EXPECT_EQ(chain[2], cube);

    // Documents linked in a cycle by a file end the walk instead of looping.
    ASSERT_TRUE(document->JoinMember(library));
    // With Lib now also inside Doc, the name is still built and the chain still has three entries,
    // so the walk stops at a repeated document.
    EXPECT_FALSE(FbxDocument::QualifiedName(cube).IsEmptyText());
    FbxDocument::DocumentChain(cube, chain, true);
    EXPECT_EQ(chain.Count(), 3);
}

TEST_F(DocumentTest, ReferencesFollowInstancedObjects)
{
    // Lib holds Doc, which holds Inner with the original; Other holds an instance of the
    // original and one of Doc itself.
    FbxDocument* library = FbxDocument::MakeInManager(manager, "Lib");
    ASSERT_TRUE(library->JoinMember(document));
    FbxDocument* inner = FbxDocument::MakeInContainer(document, "Inner");
    FbxDocument* other = FbxDocument::MakeInManager(manager, "Other");
    FbxObject* original = Make(FbxObject::ClassId, "original", inner);
    // The last argument makes the new object an instance of the one given: first of original, then
    // of Doc.
    FbxObject* instance = manager->CreateObject(FbxObject::ClassId, "instance", other, original);
    auto* docInstance = static_cast<FbxDocument*>(
        manager->CreateObject(FbxDocument::ClassId, "docCopy", other, document));
    ASSERT_TRUE(instance && instance->IsInstance() && docInstance && docInstance->IsInstance());

    KitArray<FbxObject*> found;
    found.Append(original); // emptied first
    // Inner's original and Doc itself are both instanced from Other: listed once.
    ASSERT_EQ(document->ReferencingDocuments(found), 1);
    EXPECT_EQ(found[0], other);
    // Other refers to Inner, where original lies, and to Lib, where Doc lies.
    ASSERT_EQ(other->ReferencedDocuments(found), 2);
    EXPECT_EQ(found[0], inner);
    EXPECT_EQ(found[1], library);
    // The document instance refers only to Lib, the document that holds Doc.
    ASSERT_EQ(docInstance->ReferencedDocuments(found), 1);
    EXPECT_EQ(found[0], library);

    // Objects count for the document they lie in directly.
    ASSERT_EQ(inner->ReferencingObjectsIn(other, found), 1);
    EXPECT_EQ(found[0], instance);
    ASSERT_EQ(document->ReferencingObjectsIn(other, found), 1);
    EXPECT_EQ(found[0], docInstance);
    ASSERT_EQ(other->ReferencedObjectsIn(inner, found), 1);
    EXPECT_EQ(found[0], original);
    ASSERT_EQ(other->ReferencedObjectsIn(library, found), 1);
    EXPECT_EQ(found[0], document);
    // A null document gives no objects and still empties found.
    EXPECT_EQ(other->ReferencedObjectsIn(nullptr, found), 0);
    EXPECT_EQ(found.Count(), 0);

    // Documents nested in a loop are searched once.
    ASSERT_TRUE(inner->JoinMember(document));
    // After Inner also takes Doc, closing a loop, the walks still end with the same result, and
    // Inner refers to no document.
    EXPECT_EQ(document->ReferencingDocuments(found), 1);
    EXPECT_EQ(inner->ReferencedDocuments(found), 0);
}

TEST_F(DocumentTest, DeepDocumentNestingIsWalkedWithoutRecursion)
{
    // A file may nest documents as deep as it likes: the walks must not recurse per level, so
    // 20 000 levels are walked on a 256 KB stack, which a walk recursing per level overflows
    // (a call frame takes more than 13 bytes).
    constexpr int kDepth = 20000;
    // Each new document is made inside the previous one, so the 20 000 documents form one chain
    // with Doc outermost. reserve keeps push_back from reallocating.
    std::vector<FbxDocument*> chain{document};
    chain.reserve(kDepth);
    while (int(chain.size()) < kDepth)
        chain.push_back(FbxDocument::MakeInContainer(chain.back(), "Nested"));
    FbxObject* original = Make(FbxObject::ClassId, "original", chain.back());
    FbxDocument* other = FbxDocument::MakeInManager(manager, "Other");
    manager->CreateObject(FbxObject::ClassId, "instance", other, original);

    KitArray<FbxObject*> found;
    int referencing = 0;
    // Both ReferencingDocuments and TrimMemory must walk all 20 000 levels inside the small stack.
    RunOnSmallStack(
        [&]
        {
            referencing = document->ReferencingDocuments(found);
            document->TrimMemory();
        });
    ASSERT_EQ(referencing, 1);
    EXPECT_EQ(found[0], other);

    KitArray<FbxObject*> documents;
    FbxDocument::DocumentChain(original, documents, true);
    // The chain holds all 20 000 documents plus the object itself, 20 001 entries, with Doc first
    // and the object last.
    ASSERT_EQ(documents.Count(), kDepth + 1);
    EXPECT_EQ(documents[0], document);
    EXPECT_EQ(documents[kDepth - 1], chain.back());
    EXPECT_EQ(documents[kDepth], original);
    // Without clearing, the chain goes in front of what the array held.
    FbxDocument::DocumentChain(chain[1], documents, false);
    // chain[1]'s own chain, Doc then chain[1], goes in front: 20 001 + 2 = 20 003 entries. Entry 2
    // is the old first entry, Doc.
    ASSERT_EQ(documents.Count(), kDepth + 3);
    EXPECT_EQ(documents[1], chain[1]);
    EXPECT_EQ(documents[2], document);
}

TEST_F(DocumentTest, LoopedDocumentsAreTrimmedAndWalkedOnce)
{
    // Three documents in a loop: trimming and walking visit each once and end.
    KitArray<FbxObject*> found;
    KitArray<FbxObject*> documents;
    FbxDocument* a = FbxDocument::MakeInManager(manager, "A");
    FbxDocument* b = FbxDocument::MakeInContainer(a, "B");
    FbxDocument* c = FbxDocument::MakeInContainer(b, "C");
    // c lies in b, which lies in a; joining a into c closes the loop.
    ASSERT_TRUE(c->JoinMember(a));
    // Trimming, the document lookup and the chain each end, and the chain lists each of the three
    // documents once.
    a->TrimMemory();
    EXPECT_EQ(a->ReferencedDocuments(found), 0);
    FbxDocument::DocumentChain(a, documents, true);
    EXPECT_EQ(documents.Count(), 3);
}

TEST_F(DocumentTest, MembersAndResetContent)
{
    // Status starts with code 5; unloading with no members returns 0 and leaves that code
    // untouched.
    KitStatus status(5);
    EXPECT_EQ(document->UnloadMembersContent(&status), 0);
    EXPECT_EQ(status.Code(), 5);
    FbxObject* member = Make(FbxObject::ClassId, "member", document);
    EXPECT_TRUE(document->HoldsMember(member));
    // A document refuses to take a member twice.
    EXPECT_FALSE(document->JoinMember(member));
    EXPECT_EQ(document->MemberCount(), 1);
    // With a member but no off-load peripheral, unloading returns 0 and sets code 1 with this
    // message.
    EXPECT_EQ(document->UnloadMembersContent(&status), 0);
    EXPECT_EQ(status.Code(), 1);
    EXPECT_STREQ(status.MessageText(),
                 "There is no Off-load peripheral associated to the Document");

    // ResetContent drops both the information object and the members; a new information object can
    // then be set.
    document->ResetContent();
    EXPECT_EQ(document->InfoObject(), nullptr);
    EXPECT_EQ(document->MemberCount(), 0);
    document->ReplaceInfoObject(FbxDocumentInfo::MakeInManager(manager, ""));
    manager->UntrackObject(document->InfoObject());
    EXPECT_NE(document->InfoObject(), nullptr);
}

TEST_F(DocumentTest, CopyTakesTheActiveStackNameAndTheInformation)
{
    FbxDocument* other = FbxDocument::MakeInManager(manager, "Other");
    other->ActiveAnimStackNameProperty().AssignAsString("Take 002");
    other->InfoObject()->title = "Title";
    other->InfoObject()->sourceDocumentUrl.AssignAsString("/in/other.fbx");
    other->InfoObject()->fileCreator = "Tool";
    other->InfoObject()->binaryFile = true;
    document->InfoObject()->author = "Author";
    // CopyFrom takes the active stack name and the other's information as a whole. Title, creator,
    // binary flag and source URL come over, and the author set only here goes back to empty.
    document->CopyFrom(*other);
    EXPECT_STREQ(document->ActiveAnimStackNameProperty().ValueAsString(), "Take 002");
    EXPECT_STREQ(document->InfoObject()->title, "Title");
    EXPECT_STREQ(document->InfoObject()->fileCreator, "Tool");
    EXPECT_TRUE(document->InfoObject()->binaryFile);
    EXPECT_STREQ(document->InfoObject()->author, "");
    EXPECT_STREQ(document->InfoObject()->sourceDocumentUrl.ValueAsString(), "/in/other.fbx");
    // A plain object is not a document: nothing is copied.
    document->CopyFrom(*Make(FbxObject::ClassId, "plain"));
    EXPECT_STREQ(document->InfoObject()->title, "Title");
}

TEST_F(ObjectManagerTest, LibrarySettingsLiveOnTheInformationObject)
{
    // A library made inside the user library reports it as its parent and starts with the prefix
    // "FBXASSET".
    FbxLibrary* library = FbxLibrary::MakeInContainer(manager->UserLibrary(), "Assets");
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library->ParentLibrary(), manager->UserLibrary());
    EXPECT_STREQ(library->LocalizationPrefix(), "FBXASSET");
    // An empty prefix is ignored, so the old one stays.
    library->SetLocalizationPrefix("");
    EXPECT_STREQ(library->LocalizationPrefix(), "FBXASSET");
    library->SetLocalizationPrefix("MYLIB");
    EXPECT_STREQ(library->LocalizationPrefix(), "MYLIB");
    EXPECT_FALSE(library->IsSystemLibrary());
    EXPECT_TRUE(library->SetSystemLibrary(true));
    EXPECT_TRUE(library->IsSystemLibrary());
    // A prefix without language files leaves translation to the manager.
    EXPECT_STREQ(library->TranslateText("text", nullptr), "text");
    // With no translation found, the default is returned when one is given; otherwise the text
    // itself comes back.
    EXPECT_STREQ(library->TranslateText("text", "default"), "default");

    // After ResetContent the system flag and prefix read as cleared, and SetSystemLibrary now
    // returns false.
    library->ResetContent();
    EXPECT_FALSE(library->IsSystemLibrary());
    EXPECT_FALSE(library->SetSystemLibrary(true));
    EXPECT_STREQ(library->LocalizationPrefix(), "");
}

TEST_F(ObjectManagerTest, LibraryTranslatesThroughItsLanguageFiles)
{
    ScratchFolder scratch;
    // The file is named from the prefix "MYLIB" and the language "en", and it maps "hello" to
    // "Hello!".
    scratch.Write("MYLIB-en.xlf", "<?xml version=\"1.0\"?>\n<xliff version=\"1.2\"><file "
                                  "source-language=\"en\"><body><trans-unit id=\"hello\"><source>"
                                  "hello</source><target>Hello!</target></trans-unit></body>"
                                  "</file></xliff>\n");
    // The localization project URL points the manager at the scratch folder, where the library
    // finds its language file.
    manager->XRefs()->SetUrl(XRefManager::kLocalizationProject, scratch.Path().c_str());
    FbxLibrary* library = FbxLibrary::MakeInManager(manager, "Assets");
    library->SetLocalizationPrefix("MYLIB");
    EXPECT_STREQ(library->LocalizationFolder("MYLIB"), scratch.Path().c_str());
    EXPECT_STREQ(library->TranslateText("hello", nullptr), "Hello!");
    EXPECT_STREQ(library->TranslateText("other", "default"), "default");
    // The library's localizer now serves every translation of the manager.
    EXPECT_STREQ(manager->TranslateText("hello", nullptr), "Hello!");
    // Dropping the library ends the manager's translation through it, so "hello" comes back
    // unchanged.
    library->DropObject(false);
    EXPECT_STREQ(manager->TranslateText("hello", nullptr), "hello");
}

// A link into a document that finds no memory fails once: the attempt does not start itself
// over without end (which ran out of stack).
TEST_F(DocumentTest, ALinkThatFindsNoMemoryFailsOnce)
{
    // Short link lists live in pool blocks, long ones on the heap: the document's list is filled
    // to a full heap capacity (doubling from one slot, the first past the pool's 64 links), so
    // that the next link needs the heap.
    const PropertyRef& members = document->RootProperty();
    while (members.SourceCount() < 128)
        ASSERT_TRUE(members.LinkSourceObject(FbxObject::MakeInManager(manager, "Member"), 0));
    FbxObject* object = FbxObject::MakeInManager(manager, "Loose");
    bool linked;
    {
        // Heap allocation fails only within this scope. The link returns false and the object gets
        // no document, and the same link succeeds once the heap works again.
        const kit_test::FailingHeap heap(1);
        linked = document->RootProperty().LinkSourceObject(object, 0);
    }
    EXPECT_FALSE(linked);
    EXPECT_EQ(object->DirectDocument(), nullptr);
    EXPECT_TRUE(document->RootProperty().LinkSourceObject(object, 0));
    EXPECT_EQ(object->DirectDocument(), document);
}
