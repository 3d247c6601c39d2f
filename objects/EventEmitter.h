// The listener list at the start of every object. The emitter owns its listeners: they are made
// with KitNew, and the emitter destroys and frees them when they are removed or when it goes.
// Listeners are called in the order they were added, each only for its own event type; a
// listener must not change the list nor destroy the emitter's object while it handles an event.
#pragma once

#include "foundation/OwnedObjectList.h"
#include "objects/KitEvent.h"

#include <cstdint>

namespace kit
{

class EventListener
{
public:
    virtual ~EventListener() = default; // the link takes itself out of the list
    virtual int32_t HandledEventType() const = 0;
    virtual void HandleEvent(const KitEvent& event) = 0;

protected:
    EventListener() = default;
    EventListener(const EventListener&) = delete;
    EventListener& operator=(const EventListener&) = delete;

private:
    friend class EventEmitter;
    OwnedListLink link_;
};

class EventEmitter
{
public:
    EventEmitter() = default;
    EventEmitter(const EventEmitter&) = delete;
    EventEmitter& operator=(const EventEmitter&) = delete;
    ~EventEmitter();

    // Takes ownership; when the list cannot be allocated the listener is not added (and stays
    // the caller's).
    bool AddListener(EventListener* listener);
    // Destroys and frees the listener when it is in the list; anything else is left alone.
    void RemoveListener(EventListener* listener);
    void Emit(const KitEvent& event) const;

    // Whether a list exists; it is made with the first listener and kept until destruction.
    bool HasList() const { return list_ != nullptr; }

private:
    OwnedObjectList<EventListener>* list_ = nullptr;
};

} // namespace kit
