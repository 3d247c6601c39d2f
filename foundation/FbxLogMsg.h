// Log messages: an FbxMessage whose fields "FbxLogMsgRawMessage" (the text, possibly with
// "{field}" placeholders) and "FbxLogMsgID" (the key its translations are found under) are set
// by the creation functions below. Each creation function returns a KitNew message that the
// caller hands to a LogListenerList or disposes of; null when memory runs out.
#pragma once

#include "foundation/FbxMessage.h"

namespace kit
{

class KitStatus;
class TranslationTable;

class FbxLogMsg : public FbxMessage
{
public:
    static constexpr const char* kRawMessageField = "FbxLogMsgRawMessage";
    static constexpr const char* kIdField = "FbxLogMsgID";

    FbxLogMsg() = default;
    explicit FbxLogMsg(const char* classChain) : FbxMessage(classChain) {}

    const char* ClassName() const override { return "FbxLogMsg"; }

    // Writes the message text into buffer, at most capacity - 1 characters and a terminator.
    // "{name}" is replaced by the text of the field name (kept as it is when the message has no
    // such field) and "\{" gives a literal brace. With a table the template and the field
    // texts are translated. False, with the buffer untouched, for no buffer, a capacity below 1
    // or an empty raw text; false, with the text cut, when the capacity runs out.
    virtual bool RenderText(char* buffer, int capacity, const TranslationTable* table) const;
    // The word registered for the message's class chain; "LOG" when there is none.
    virtual const char* KindText() const;
};

// Sets only the class chain.
FbxLogMsg* CreateLogMsg(const char* classChain);
FbxLogMsg* CreateLogMsgDebug(const char* rawMessage, const char* id);
FbxLogMsg* CreateLogMsgInfo(const char* rawMessage, const char* id);
FbxLogMsg* CreateLogMsgWarning(const char* rawMessage, const char* id);
FbxLogMsg* CreateLogMsgFatal(const char* rawMessage, const char* id);
FbxLogMsg* CreateLogMsgError(const char* rawMessage, const char* id);
// The raw text is the status message.
FbxLogMsg* CreateLogMsgErrorFromStatus(const KitStatus& status, const char* id);
FbxLogMsg* CreateLogMsgEndOp(const char* rawMessage, const char* id);
FbxLogMsg* CreateLogMsgJournal(const char* rawMessage, const char* id);
FbxLogMsg* CreateLogMsgInvalidImages(const char* rawMessage, const char* id);
FbxLogMsg* CreateLogMsgRendererCrash(const char* rawMessage, const char* id);
FbxLogMsg* CreateLogMsgInsufficientDisk(const char* rawMessage, const char* id);
FbxLogMsg* CreateLogMsgInsufficientMemory(const char* rawMessage, const char* id);
// These three also keep their numbers as texts in the fields "progress", "granularity",
// "initial_completeness" and "FbxLogMsgMessageCode", readable with GetFieldDouble/GetFieldInt.
FbxLogMsg* CreateLogMsgProgress(const char* rawMessage, float progress, const char* id);
FbxLogMsg* CreateLogMsgBeginOp(const char* rawMessage, float granularity, float initialCompleteness,
                               const char* id);
FbxLogMsg* CreateLogMsgPluginError(const char* rawMessage, int messageCode, const char* id);

} // namespace kit
