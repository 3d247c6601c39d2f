// The process-wide table from a log message's class chain ("FbxLogMsg:Warning") to the word
// printed in log lines ("WARNING"). Filled while the first object manager starts and emptied
// when the last one goes; it takes no lock.
#pragma once

namespace kit
{

// Adds the chain with the text, or replaces the text of a chain already present.
void RegisterLogMessageType(const char* classChain, const char* text);
void UnregisterLogMessageType(const char* classChain);
// The text of a chain; null when the chain is not registered.
const char* LogMessageTypeText(const char* classChain);

// The kit's ten log kinds, from ("FbxLogMsg", "LOG") to ("FbxLogMsg:Journal", "JOURNAL").
void RegisterKitLogKinds();
void UnregisterKitLogKinds();

} // namespace kit
