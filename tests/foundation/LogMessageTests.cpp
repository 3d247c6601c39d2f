/*
 * Checks the message field store, the log-message creation functions, the registry that maps class
 * chains to kind texts, and placeholder rendering with and without a translation table. Messages
 * from the Create functions are held in MessagePtr so Dispose ends them, while plain stack
 * messages are built directly. Kind texts read process-wide registry state: the creation test
 * holds a KitLogKindsInUse for its body and expects the kit texts, and the registry test expects
 * nothing registered when it starts.
 */
#include "KitLogKindsInUse.h"
#include "foundation/FbxLogMsg.h"
#include "foundation/KitMemory.h"
#include "foundation/KitStatus.h"
#include "foundation/LogKindRegistry.h"
#include "foundation/TranslationTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

using namespace kit;

namespace
{

// Messages end with Dispose, as a listener list would end them.
struct Disposer
{
    void operator()(FbxMessage* message) const { message->Dispose(); }
};
// Owning through unique_ptr means a message is still disposed when an ASSERT returns from the test
// body early.
template <class T> using MessagePtr = std::unique_ptr<T, Disposer>;

// Reads a field as std::string so EXPECT_EQ can compare it, and adds a failure naming the field
// when GetField reports it absent.
std::string Field(const FbxMessage& message, const char* name)
{
    KitString text;
    EXPECT_TRUE(message.GetField(name, text)) << name;
    return text.ConstChars();
}

} // namespace

TEST(FbxMessage, FieldsKeepTheirFirstValueAndRoundTrip)
{
    FbxMessage message("FbxLogMsg:Warning");
    message.SetField("name", "first");
    // Setting the same name again does not overwrite: the read below still gives "first".
    message.SetField("name", "second");
    message.SetField("empty", "");
    EXPECT_EQ(Field(message, "name"), "first");
    EXPECT_EQ(Field(message, "empty"), "");
    // The constructor's chain is stored as the class field and reads back like any other field.
    EXPECT_EQ(Field(message, FbxMessage::kClassField), "FbxLogMsg:Warning");

    KitString text("untouched");
    // A failed read leaves the output argument as it was.
    EXPECT_FALSE(message.GetField("absent", text));
    EXPECT_STREQ(text, "untouched");

    // Bytes with an inner NUL: the text stops there, the byte block keeps everything.
    const unsigned char bytes[] = {'a', 0, 'b', 0xFF};
    message.SetFieldBytes("blob", bytes, sizeof bytes);
    EXPECT_EQ(Field(message, "blob"), "a");
    unsigned char* block = nullptr;
    int count = 0;
    // The caller owns the block it gets back and frees it with KitFree.
    ASSERT_TRUE(message.GetFieldBytes("blob", block, count));
    ASSERT_EQ(count, 4);
    EXPECT_EQ(std::memcmp(block, bytes, 4), 0);
    // The block holds one byte past the count, a terminating 0 after the four stored bytes.
    EXPECT_EQ(block[4], 0);
    KitFree(block);
    EXPECT_FALSE(message.GetFieldBytes("absent", block, count));
}

TEST(FbxMessage, NumericFieldsReadTheirTexts)
{
    FbxMessage message;
    message.SetField("int", "12abc");
    message.SetField("letters", "abc");
    message.SetField("huge", "99999999999999999999");
    message.SetField("double", "2.5e3");
    message.SetField("true", "true");
    message.SetField("True", "True");
    int integer = -1;
    // Integer reads parse a leading number: "12abc" gives 12, and text with no digits gives 0 but
    // still succeeds, so success only means the field exists.
    EXPECT_TRUE(message.GetFieldInt("int", integer));
    EXPECT_EQ(integer, 12);
    EXPECT_TRUE(message.GetFieldInt("letters", integer));
    EXPECT_EQ(integer, 0);
    // A value past the int range saturates at INT32_MAX rather than wrapping.
    EXPECT_TRUE(message.GetFieldInt("huge", integer));
    EXPECT_EQ(integer, INT32_MAX);
    EXPECT_FALSE(message.GetFieldInt("absent", integer));
    double real = 0;
    EXPECT_TRUE(message.GetFieldDouble("double", real));
    EXPECT_EQ(real, 2500.0);
    bool flag = false;
    // Only the exact lowercase "true" reads as true; "True" succeeds as a read but gives false.
    EXPECT_TRUE(message.GetFieldBool("true", flag));
    EXPECT_TRUE(flag);
    EXPECT_TRUE(message.GetFieldBool("True", flag));
    EXPECT_FALSE(flag);
}

TEST(FbxMessage, IsOfClassMatchesTheChainOrOnePart)
{
    struct Case
    {
        const char* chain;
        const char* name;
        bool expected;
    };
    // A chain is parts joined by ':'. A name matches the whole chain or one whole part,
    // case-sensitively, so "Warn", "warning" and "FbxLogMsg" against "FbxLogMsgX" do not match.
    const Case cases[] = {
        {"FbxLogMsg:Warning", "FbxLogMsg", true},
        {"FbxLogMsg:Warning", "Warning", true},
        {"FbxLogMsg:Warning", "FbxLogMsg:Warning", true},
        {"FbxLogMsg:Warning", "FbxLogMsg:Error", false},
        {"FbxLogMsg:Warning", "Warn", false},
        {"FbxLogMsg:Warning", "warning", false},
        {"FbxLogMsg:Error", "Error", true},
        {"FbxLogMsg", "FbxLogMsg", true},
        {"FbxLogMsgX", "FbxLogMsg", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FbxMessage(c.chain).IsOfClass(c.name), c.expected) << c.chain << " / " << c.name;
    // A default-built message has no chain and matches nothing.
    EXPECT_FALSE(FbxMessage().IsOfClass("FbxLogMsg"));
}

TEST(FbxLogMsg, CreationFunctionsGiveTheirChainsAndKindTexts)
{
    // Without the kit kinds registered, every message below would report "LOG" as its kind text.
    const KitLogKindsInUse logKinds;
    using Create = FbxLogMsg* (*)(const char*, const char*);
    struct Case
    {
        Create create;
        const char* chain;
        const char* kind;
    };
    // Kinds with no text of their own, such as InvalidImages, fall back to "LOG"; the
    // renderer-crash chain differs from its function's name.
    const Case cases[] = {
        {CreateLogMsgDebug, "FbxLogMsg:Debug", "DEBUG"},
        {CreateLogMsgInfo, "FbxLogMsg:Info", "INFO"},
        {CreateLogMsgWarning, "FbxLogMsg:Warning", "WARNING"},
        {CreateLogMsgFatal, "FbxLogMsg:Fatal", "FATAL"},
        {CreateLogMsgError, "FbxLogMsg:Error", "ERROR"},
        {CreateLogMsgEndOp, "FbxLogMsg:EndOp", "END-OP"},
        {CreateLogMsgJournal, "FbxLogMsg:Journal", "JOURNAL"},
        {CreateLogMsgInvalidImages, "FbxLogMsg:InvalidImages", "LOG"},
        {CreateLogMsgRendererCrash, "FbxLogMsg:FbxOOPRendererCrash", "LOG"},
        {CreateLogMsgInsufficientDisk, "FbxLogMsg:InsufficientDisk", "LOG"},
        {CreateLogMsgInsufficientMemory, "FbxLogMsg:InsufficientMemory", "LOG"},
    };
    for (const Case& c : cases)
    {
        MessagePtr<FbxLogMsg> message(c.create("text", "id"));
        ASSERT_TRUE(message);
        EXPECT_EQ(Field(*message, FbxMessage::kClassField), c.chain);
        EXPECT_STREQ(message->KindText(), c.kind) << c.chain;
        EXPECT_EQ(Field(*message, FbxLogMsg::kRawMessageField), "text");
        EXPECT_EQ(Field(*message, FbxLogMsg::kIdField), "id");
        // Every creation function builds the same class, so only the chain field tells the kinds
        // apart.
        EXPECT_STREQ(message->ClassName(), "FbxLogMsg");
    }

    // 0.5f is exact in float, so the progress field reads back as exactly 0.5 in double.
    MessagePtr<FbxLogMsg> progress(CreateLogMsgProgress("p", 0.5f, "id"));
    EXPECT_STREQ(progress->KindText(), "PROGRESS");
    double value = 0;
    EXPECT_TRUE(progress->GetFieldDouble("progress", value));
    EXPECT_EQ(value, 0.5);
    MessagePtr<FbxLogMsg> begin(CreateLogMsgBeginOp("b", 2, 0.25f, "id"));
    EXPECT_STREQ(begin->KindText(), "BEGIN-OP");
    // The plugin error has no registered kind text and reports "LOG", while its numeric code reads
    // back from a named field.
    MessagePtr<FbxLogMsg> plugin(CreateLogMsgPluginError("e", 42, "id"));
    int code = 0;
    EXPECT_TRUE(plugin->GetFieldInt("FbxLogMsgMessageCode", code));
    EXPECT_EQ(code, 42);
    EXPECT_STREQ(plugin->KindText(), "LOG");

    KitStatus status;
    status.SetFormatted(KitStatus::InvalidFile, "File is corrupted %s", "a.fbx");
    // The raw message is the status's formatted text, with "%s" already replaced by "a.fbx".
    MessagePtr<FbxLogMsg> fromStatus(CreateLogMsgErrorFromStatus(status, "id"));
    EXPECT_EQ(Field(*fromStatus, FbxLogMsg::kRawMessageField), "File is corrupted a.fbx");
    EXPECT_STREQ(fromStatus->KindText(), "ERROR");

    // A message made from a bare class name carries no raw-message field.
    MessagePtr<FbxLogMsg> bare(CreateLogMsg("FbxLogMsg"));
    EXPECT_STREQ(bare->KindText(), "LOG");
    KitString raw;
    EXPECT_FALSE(bare->GetField(FbxLogMsg::kRawMessageField, raw));
}

TEST(LogKindRegistry, RegistersReplacesAndUnregisters)
{
    // Relies on every earlier KitLogKindsInUse scope having unregistered its kinds.
    EXPECT_EQ(LogMessageTypeText("FbxLogMsg:Warning"), nullptr);
    FbxLogMsg warning("FbxLogMsg:Warning");
    // KitLogKindsInUse's absence here shows the fallback; KindText looks the chain up at each
    // call, so this one object follows each later registry change.
    EXPECT_STREQ(warning.KindText(), "LOG");
    RegisterKitLogKinds();
    EXPECT_STREQ(warning.KindText(), "WARNING");
    // Registering a chain that is already present replaces its text.
    RegisterLogMessageType("FbxLogMsg:Warning", "CAREFUL");
    EXPECT_STREQ(warning.KindText(), "CAREFUL");
    UnregisterLogMessageType("FbxLogMsg:Warning");
    EXPECT_STREQ(warning.KindText(), "LOG");
    // Leaves the registry as the test found it, so later tests start without kit kinds.
    UnregisterKitLogKinds();
    EXPECT_EQ(LogMessageTypeText("FbxLogMsg"), nullptr);
    EXPECT_STREQ(FbxLogMsg().KindText(), "LOG");
}

TEST(FbxLogMsg, RenderTextFillsPlaceholdersWithinTheCapacity)
{
    struct Case
    {
        const char* raw;
        int capacity;
        const char* expected;
        bool result;
    };
    // Capacity counts the terminating NUL: with 4 at most 3 characters fit, and the result is
    // false whenever text was cut, e.g. "a{node}" becomes "aCu". A backslash before '{' gives a
    // literal brace; an unknown name, "{}", "{{node}" and an unclosed '{' are copied as written.
    const Case cases[] = {
        {"plain", 64, "plain", true},
        {"node {node} here", 64, "node Cube here", true},
        {"{missing} stays", 64, "{missing} stays", true},
        {"\\{node} is literal", 64, "{node} is literal", true},
        {"open { never closed", 64, "open { never closed", true},
        {"{} and {node}", 64, "{} and Cube", true},
        {"{{node}", 64, "{{node}", true},
        {"abcdef", 4, "abc", false},
        {"abc", 4, "abc", true},
        {"a{node}", 4, "aCu", false},
        {"{missing}", 4, "{mi", false},
        {"x", 1, "", false},
    };
    for (const Case& c : cases)
    {
        FbxLogMsg message("FbxLogMsg:Info");
        message.SetField(FbxLogMsg::kRawMessageField, c.raw);
        message.SetField("node", "Cube");
        char buffer[64];
        // Filling with '#' means EXPECT_STREQ would run into the fill if RenderText left the
        // buffer unterminated within the capacity.
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(message.RenderText(buffer, c.capacity, nullptr), c.result) << c.raw;
        EXPECT_STREQ(buffer, c.expected) << c.raw;
    }
}

TEST(FbxLogMsg, RenderTextRefusesWithoutTouchingTheBuffer)
{
    FbxLogMsg empty("FbxLogMsg:Info");
    empty.SetField(FbxLogMsg::kRawMessageField, "");
    FbxLogMsg absent("FbxLogMsg:Info");
    FbxLogMsg full("FbxLogMsg:Info");
    full.SetField(FbxLogMsg::kRawMessageField, "text");
    char buffer[8] = "keep";
    // An empty or absent raw text, a zero capacity and a null buffer each return false before any
    // write, so "keep" survives all four calls.
    EXPECT_FALSE(empty.RenderText(buffer, sizeof buffer, nullptr));
    EXPECT_FALSE(absent.RenderText(buffer, sizeof buffer, nullptr));
    EXPECT_FALSE(full.RenderText(buffer, 0, nullptr));
    EXPECT_FALSE(full.RenderText(nullptr, 8, nullptr));
    EXPECT_STREQ(buffer, "keep");
}

TEST(FbxLogMsg, RenderTextTranslatesTemplateAndFields)
{
    TranslationTable table("de");
    // A unit with an id translates the template for that id; units with an empty id match by
    // source text, both for a whole message ("Disk full" under an unknown id) and for field values
    // ("Bob").
    table.AddUnit("greeting", "", "Hallo {name}");
    table.AddUnit("", "Disk full", "Platte voll");
    table.AddUnit("", "Bob", "Robert");

    struct Case
    {
        const char* raw;
        const char* id;
        const char* expected;
    };
    const Case cases[] = {
        {"Hello {name}", "greeting", "Hallo Robert"},
        {"Disk full", "unknown id", "Platte voll"},
        {"Untranslated {name}", "", "Untranslated Robert"},
    };
    for (const Case& c : cases)
    {
        MessagePtr<FbxLogMsg> message(CreateLogMsgInfo(c.raw, c.id));
        message->SetField("name", "Bob");
        char buffer[64];
        EXPECT_TRUE(message->RenderText(buffer, sizeof buffer, &table));
        EXPECT_STREQ(buffer, c.expected);
        // Without a table neither the template nor the field value is translated, so "Robert" must
        // not appear.
        EXPECT_TRUE(message->RenderText(buffer, sizeof buffer, nullptr));
        EXPECT_EQ(std::string(buffer).find("Robert"), std::string::npos);
    }
}
