/*
 * Keeps one process-wide map from a message class chain to its printed word, behind register,
 * unregister and lookup functions. The kit's own kinds come from a fixed table and are registered
 * or removed together.
 */
#include "foundation/LogKindRegistry.h"

#include "foundation/KitString.h"
#include "foundation/KitStringMap.h"

namespace kit
{

namespace
{

KitStringMap<KitString>& Registry()
{
    // A function-local static is built on first call, so it does not depend on the order in which
    // statics are initialized.
    static KitStringMap<KitString> registry;
    return registry;
}

struct LogKind
{
    const char* classChain;
    const char* text;
};

constexpr LogKind kKitLogKinds[] = {
    {"FbxLogMsg", "LOG"},
    {"FbxLogMsg:Debug", "DEBUG"},
    {"FbxLogMsg:Info", "INFO"},
    {"FbxLogMsg:Warning", "WARNING"},
    {"FbxLogMsg:Fatal", "FATAL"},
    {"FbxLogMsg:Error", "ERROR"},
    {"FbxLogMsg:Progress", "PROGRESS"},
    {"FbxLogMsg:BeginOp", "BEGIN-OP"},
    {"FbxLogMsg:EndOp", "END-OP"},
    {"FbxLogMsg:Journal", "JOURNAL"},
};

} // namespace

void RegisterLogMessageType(const char* classChain, const char* text)
{
    auto [entry, added] = Registry().Put(classChain, KitString(text));
    // Put keeps the stored text for a chain already present, so the text is replaced here.
    if (!added)
        entry->second = text;
}

void UnregisterLogMessageType(const char* classChain)
{
    Registry().Erase(classChain);
}

const char* LogMessageTypeText(const char* classChain)
{
    const auto* entry = Registry().Find(classChain);
    // The pointer refers to the map's own string and may not outlast a later register or
    // unregister of the same chain.
    return entry ? entry->second.ConstChars() : nullptr;
}

void RegisterKitLogKinds()
{
    for (const LogKind& kind : kKitLogKinds)
        RegisterLogMessageType(kind.classChain, kind.text);
}

void UnregisterKitLogKinds()
{
    for (const LogKind& kind : kKitLogKinds)
        UnregisterLogMessageType(kind.classChain);
}

} // namespace kit
