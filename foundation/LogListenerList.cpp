#include "foundation/LogListenerList.h"

#include "foundation/FbxMessage.h"
#include "foundation/LogListener.h"

namespace kit
{

void LogListenerList::Add(MessageListener* listener)
{
    mListeners.Append(listener);
}

void LogListenerList::Remove(MessageListener* listener)
{
    mListeners.Remove(listener);
}

int LogListenerList::Count() const
{
    return mListeners.Count();
}

MessageListener* LogListenerList::At(int index) const
{
    return index >= 0 && index < mListeners.Count() ? mListeners[index] : nullptr;
}

void LogListenerList::SendAndDispose(FbxMessage* message)
{
    Send(message);
    if (message)
        message->Dispose();
}

void LogListenerList::Send(FbxMessage* message)
{
    // By index, so that a listener may remove itself while it is called.
    for (int i = 0; i < mListeners.Count(); ++i)
        mListeners[i]->OnMessage(message);
}

} // namespace kit
