// An ordered list of message listeners (not owned): a message is sent to each in list order.
// A kit object reports by handing a message to its manager's list with SendAndDispose.
// LogListenerSource is what a log's owner offers: its list, made on the first request.
#pragma once

#include "foundation/KitArray.h"

namespace kit
{

class FbxMessage;
class MessageListener;

class LogListenerList
{
public:
    LogListenerList() = default;
    LogListenerList(const LogListenerList&) = delete;
    LogListenerList& operator=(const LogListenerList&) = delete;
    virtual ~LogListenerList() = default;

    virtual void Add(MessageListener* listener);
    // Removes the first occurrence; nothing when absent.
    virtual void Remove(MessageListener* listener);
    virtual int Count() const;
    // Null outside [0, count).
    virtual MessageListener* At(int index) const;
    // Sends, then disposes of the message when it is not null.
    virtual void SendAndDispose(FbxMessage* message);
    virtual void Send(FbxMessage* message);

private:
    PointerArray<MessageListener> listeners_;
};

class LogListenerSource
{
public:
    // Null only when the list cannot be made.
    virtual LogListenerList* LogListeners() = 0;

protected:
    ~LogListenerSource() = default;
};

} // namespace kit
