/*
 * Keeps an emitter's listeners in an owned list, which is allocated on the first AddListener and
 * freed in the destructor, and dispatches each event to the listeners whose event type matches it.
 */
#include "objects/EventEmitter.h"

namespace kit
{

EventEmitter::~EventEmitter()
{
    if (!list_)
        return;
    list_->DeleteAll();
    KitDelete(list_);
    list_ = nullptr;
}

bool EventEmitter::AddListener(EventListener* listener)
{
    if (!listener)
        return false;
    if (!list_)
    {
        list_ = KitNew<OwnedObjectList<EventListener>>();
        if (!list_)
            return false;
    }
    // The listener's own link joins it to the list, so no separate node is allocated.
    list_->Append(listener->link_, listener);
    return true;
}

void EventEmitter::RemoveListener(EventListener* listener)
{
    if (list_ && listener)
        list_->DeleteOne(listener);
}

void EventEmitter::Emit(const KitEvent& event) const
{
    if (!list_)
        return;
    list_->ForEach(
        [&event](EventListener* listener)
        {
            if (listener->HandledEventType() == event.TypeId())
                listener->HandleEvent(event);
        });
}

} // namespace kit
