/*
 * Builds log messages whose kind is the class chain and whose text and translation key are fields,
 * and renders that text into a caller's buffer. Rendering picks the template first: the raw text,
 * or with a table the translation found by the id if the table holds it, otherwise by the raw
 * text. It then copies the template through BoundedWriter, replacing placeholders with field
 * texts. The creation functions differ only in the chain and, for three of them, extra numeric
 * fields.
 */
#include "foundation/FbxLogMsg.h"

#include "foundation/KitFormat.h"
#include "foundation/KitStatus.h"
#include "foundation/LogKindRegistry.h"
#include "foundation/TranslationTable.h"

#include <cstring>

namespace kit
{

namespace
{

// Copies bytes into the buffer while room for the terminator remains.
class BoundedWriter
{
public:
    // limit_ keeps one byte back for the terminator that Finish writes. A capacity of 1 therefore
    // holds only the terminator.
    BoundedWriter(char* buffer, int capacity) : buffer_(buffer), limit_(capacity - 1) {}

    // False once the capacity has run out.
    bool Put(const char* bytes, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
        {
            // A piece can be cut partway, because each byte that still fits is written before this
            // stop; full_ records the cut.
            if (written_ == limit_)
            {
                full_ = true;
                return false;
            }
            buffer_[written_++] = bytes[i];
        }
        return true;
    }
    bool Finish()
    {
        // written_ never passes limit_, so the terminator always lands inside the buffer.
        buffer_[written_] = 0;
        return !full_;
    }

private:
    char* buffer_;
    int limit_;
    int written_ = 0;
    bool full_ = false;
};

FbxLogMsg* MakeLogMsg(const char* classChain, const char* rawMessage, const char* id)
{
    // Fields are set only on a successful allocation; a null message goes straight back to the
    // caller.
    FbxLogMsg* message = KitNew<FbxLogMsg>(classChain);
    if (message)
    {
        message->SetField(FbxLogMsg::kRawMessageField, rawMessage);
        message->SetField(FbxLogMsg::kIdField, id);
    }
    return message;
}

void SetNumberField(FbxMessage* message, const char* name, double value)
{
    char text[32];
    // %.9g keeps nine significant digits, which is enough to give back any float value. For
    // example, 0.25 becomes "0.25".
    KitFormatText(text, sizeof text, "%.9g", value);
    message->SetField(name, text);
}

} // namespace

bool FbxLogMsg::RenderText(char* buffer, int capacity, const TranslationTable* table) const
{
    KitString raw;
    if (!buffer || capacity < 1 || !GetField(kRawMessageField, raw) || raw.IsEmptyText())
        return false;

    const char* source = raw;
    KitString id;
    if (table)
    {
        // id stays empty when the message has no id field.
        GetField(kIdField, id);
        source = TranslationTable::Holds(table, id) ? TranslationTable::Lookup(table, id, nullptr)
                                                    : TranslationTable::Lookup(table, raw, nullptr);
    }

    BoundedWriter out(buffer, capacity);
    const char* end = source + std::strlen(source);
    // A "{" opens a placeholder only when a "}" follows somewhere after it.
    const char* lastClose = std::strrchr(source, '}');
    KitString name, value;
    for (const char* p = source; p < end;)
    {
        // This is tested before placeholders. So "\{a}" writes "{", and "a}" is then copied as
        // plain text, giving "{a}".
        if (p[0] == '\\' && p[1] == '{')
        {
            if (!out.Put("{", 1))
                break;
            p += 2;
            continue;
        }
        // lastClose lies beyond p, so memchr surely finds a "}". The name is everything up to the
        // first one: "{}" asks for the field with the empty name, and "{a{b}" asks for "a{b".
        if (p[0] == '{' && lastClose && p < lastClose)
        {
            const char* close = static_cast<const char*>(std::memchr(p, '}', size_t(end - p)));
            name = KitString(p + 1, size_t(close - p - 1));
            bool written;
            if (GetField(name, value))
            {
                const char* text = TranslationTable::Lookup(table, value, nullptr);
                written = out.Put(text, std::strlen(text));
            }
            else
                written = out.Put(p, size_t(close - p + 1));
            // Rendering stops at the first piece that did not fit, after as much of it as fit was
            // written.
            if (!written)
                break;
            p = close + 1;
            continue;
        }
        if (!out.Put(p, 1))
            break;
        ++p;
    }
    // false here means some piece was cut.
    return out.Finish();
}

const char* FbxLogMsg::KindText() const
{
    KitString chain;
    const char* text = GetField(kClassField, chain) ? LogMessageTypeText(chain) : nullptr;
    return text ? text : "LOG";
}

FbxLogMsg* CreateLogMsg(const char* classChain)
{
    return KitNew<FbxLogMsg>(classChain);
}

FbxLogMsg* CreateLogMsgDebug(const char* rawMessage, const char* id)
{
    return MakeLogMsg("FbxLogMsg:Debug", rawMessage, id);
}

FbxLogMsg* CreateLogMsgInfo(const char* rawMessage, const char* id)
{
    return MakeLogMsg("FbxLogMsg:Info", rawMessage, id);
}

FbxLogMsg* CreateLogMsgWarning(const char* rawMessage, const char* id)
{
    return MakeLogMsg("FbxLogMsg:Warning", rawMessage, id);
}

FbxLogMsg* CreateLogMsgFatal(const char* rawMessage, const char* id)
{
    return MakeLogMsg("FbxLogMsg:Fatal", rawMessage, id);
}

FbxLogMsg* CreateLogMsgError(const char* rawMessage, const char* id)
{
    return MakeLogMsg("FbxLogMsg:Error", rawMessage, id);
}

FbxLogMsg* CreateLogMsgErrorFromStatus(const KitStatus& status, const char* id)
{
    // This uses the same chain as CreateLogMsgError, so IsOfClass("Error") is true for both.
    return MakeLogMsg("FbxLogMsg:Error", status.MessageText(), id);
}

FbxLogMsg* CreateLogMsgEndOp(const char* rawMessage, const char* id)
{
    return MakeLogMsg("FbxLogMsg:EndOp", rawMessage, id);
}

FbxLogMsg* CreateLogMsgJournal(const char* rawMessage, const char* id)
{
    return MakeLogMsg("FbxLogMsg:Journal", rawMessage, id);
}

FbxLogMsg* CreateLogMsgInvalidImages(const char* rawMessage, const char* id)
{
    return MakeLogMsg("FbxLogMsg:InvalidImages", rawMessage, id);
}

FbxLogMsg* CreateLogMsgRendererCrash(const char* rawMessage, const char* id)
{
    // The chain's second part is "FbxOOPRendererCrash", so that is the name IsOfClass must be
    // asked for.
    return MakeLogMsg("FbxLogMsg:FbxOOPRendererCrash", rawMessage, id);
}

FbxLogMsg* CreateLogMsgInsufficientDisk(const char* rawMessage, const char* id)
{
    return MakeLogMsg("FbxLogMsg:InsufficientDisk", rawMessage, id);
}

FbxLogMsg* CreateLogMsgInsufficientMemory(const char* rawMessage, const char* id)
{
    return MakeLogMsg("FbxLogMsg:InsufficientMemory", rawMessage, id);
}

FbxLogMsg* CreateLogMsgProgress(const char* rawMessage, float progress, const char* id)
{
    FbxLogMsg* message = MakeLogMsg("FbxLogMsg:Progress", rawMessage, id);
    // The float is widened before formatting, so 0.1f is stored as "0.100000001".
    if (message)
        SetNumberField(message, "progress", progress);
    return message;
}

FbxLogMsg* CreateLogMsgBeginOp(const char* rawMessage, float granularity, float initialCompleteness,
                               const char* id)
{
    FbxLogMsg* message = MakeLogMsg("FbxLogMsg:BeginOp", rawMessage, id);
    if (message)
    {
        SetNumberField(message, "granularity", granularity);
        SetNumberField(message, "initial_completeness", initialCompleteness);
    }
    return message;
}

FbxLogMsg* CreateLogMsgPluginError(const char* rawMessage, int messageCode, const char* id)
{
    FbxLogMsg* message = MakeLogMsg("FbxLogMsg:PluginError", rawMessage, id);
    // The code goes through the same double formatting, so a ten-digit code such as 1234567890 is
    // stored as "1.23456789e+09".
    if (message)
        SetNumberField(message, "FbxLogMsgMessageCode", messageCode);
    return message;
}

} // namespace kit
