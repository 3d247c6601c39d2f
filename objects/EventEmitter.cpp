#include "objects/EventEmitter.h"

namespace kit
{

EventEmitter::~EventEmitter()
{
    if (!mList)
        return;
    mList->DeleteAll();
    KitDelete(mList);
    mList = nullptr;
}

bool EventEmitter::AddListener(EventListener* listener)
{
    if (!listener)
        return false;
    if (!mList)
    {
        mList = KitNew<OwnedObjectList<EventListener>>();
        if (!mList)
            return false;
    }
    mList->Append(listener->mLink, listener);
    return true;
}

void EventEmitter::RemoveListener(EventListener* listener)
{
    if (mList && listener)
        mList->DeleteOne(listener);
}

void EventEmitter::Emit(const KitEvent& event) const
{
    if (!mList)
        return;
    mList->ForEach(
        [&event](EventListener* listener)
        {
            if (listener->HandledEventType() == event.TypeId())
                listener->HandleEvent(event);
        });
}

} // namespace kit
