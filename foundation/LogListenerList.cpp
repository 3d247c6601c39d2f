/*
 * Keeps listeners in insertion order and forwards each message to every one of them, without
 * owning listeners or, until SendAndDispose, messages.
 */
#include "foundation/LogListenerList.h"

#include "foundation/FbxMessage.h"
#include "foundation/LogListener.h"

namespace kit
{

void LogListenerList::Add(MessageListener* listener)
{
    listeners_.Append(listener);
}

void LogListenerList::Remove(MessageListener* listener)
{
    listeners_.Remove(listener);
}

int LogListenerList::Count() const
{
    return listeners_.Count();
}

MessageListener* LogListenerList::At(int index) const
{
    return index >= 0 && index < listeners_.Count() ? listeners_[index] : nullptr;
}

// The message is disposed only after every listener has returned, so a listener must not keep the
// pointer past its OnMessage call.
void LogListenerList::SendAndDispose(FbxMessage* message)
{
    Send(message);
    if (message)
        message->Dispose();
}

void LogListenerList::Send(FbxMessage* message)
{
    // By index, so that a listener may remove itself while it is called.
    for (int i = 0; i < listeners_.Count(); ++i)
        listeners_[i]->OnMessage(message);
}

} // namespace kit
