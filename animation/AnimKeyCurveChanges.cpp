// Key storage: change recording, the modification bracket and change listeners.
#include "animation/AnimKeyCurve.h"

#include <algorithm>

namespace kit
{

void AnimKeyCurve::RecordChange(uint32_t events, int index)
{
    RecordChangeRange(events, index, index);
}

void AnimKeyCurve::RecordChangeRange(uint32_t events, int first, int last, int changes)
{
    // Selection changes add 0x10000 per change and other changes add 1, so each kind advances a
    // separate part of the counter.
    changeCounter_ += ((events & KeyEvents::kSelection) ? 0x10000u : 1u) * uint32_t(changes);
    KeysEdited();
    // With delivery on and no listeners, nothing is kept.
    if ((state_ & kStateDeliver) && listeners_.IsEmpty())
    {
        // Delivered at once to no one: the record would go as soon as made.
        DiscardPendingChanges();
        return;
    }
    pending_.events |= events;
    pending_.count += changes;
    // The pending range is the union of all recorded ranges. An index of -1 pulls first down to
    // -1.
    if (pending_.first == -1 || first < pending_.first)
        pending_.first = first;
    if (last > pending_.last)
        pending_.last = last;
    if (state_ & kStateDeliver)
    {
        Deliver();
        DiscardPendingChanges();
    }
}

void AnimKeyCurve::Deliver()
{
    for (int i = 0; i < listeners_.Count(); ++i)
    {
        // The entry is copied before the call so the call keeps valid values even if the listener
        // changes the list. Count is read again on every pass.
        const ListenerEntry entry = listeners_[i];
        entry.listener(this, pending_, entry.userData);
    }
}

void AnimKeyCurve::DiscardPendingChanges()
{
    pending_ = KeyChangeRecord{0, -1, -1, 0};
}

void AnimKeyCurve::BeginChanges()
{
    ++depth_;
    state_ &= ~kStateDeliver;
}

void AnimKeyCurve::EndChanges()
{
    // Only the outermost EndChanges acts.
    if (--depth_ != 0)
        return;
    const bool attrsChanged = (pending_.events & (KeyEvents::kAttr | KeyEvents::kAdded)) != 0;
    if (LockBits() == 0 && CoalescesOnClose() && pending_.count > 0 &&
        count_ > coalesceThreshold_ && attrsChanged)
        CoalesceKeyAttrs(pending_.first - 1, pending_.last);
    DropCache();
    if (!(state_ & kStateDeliver))
    {
        if (pending_.count > 0)
            Deliver();
        DiscardPendingChanges();
        // Delivery is turned back on here even if it was off before the bracket opened.
        state_ |= kStateDeliver;
    }
}

void AnimKeyCurve::SetDeliverChanges(bool deliver)
{
    if (!deliver)
    {
        state_ &= ~kStateDeliver;
        return;
    }
    // Turning delivery on flushes any changes pending from while it was off.
    if (pending_.count > 0)
        Deliver();
    DiscardPendingChanges();
    state_ |= kStateDeliver;
}

void AnimKeyCurve::AddChangeListener(KeyChangeListener listener, void* userData)
{
    listeners_.Append(ListenerEntry{listener, userData});
}

void AnimKeyCurve::RemoveChangeListener(KeyChangeListener listener, void* userData)
{
    // Searches from the end and removes only the last matching entry.
    for (int i = listeners_.Count() - 1; i >= 0; --i)
    {
        if (listeners_[i].listener == listener && listeners_[i].userData == userData)
        {
            listeners_.RemoveRange(i, 1);
            return;
        }
    }
}

void AnimKeyCurve::SetCoalesceOnClose(bool on)
{
    state_ = on ? state_ | kStateCoalesce : state_ & ~kStateCoalesce;
}

void AnimKeyCurve::SetLockBits(uint32_t bits)
{
    state_ = (state_ & ~kStateLockMask) | (bits & kStateLockMask);
}

void AnimKeyCurve::SetCoalesceThreshold(int32_t threshold)
{
    // The threshold is never set below 2.
    coalesceThreshold_ = std::max(threshold, 2);
}

} // namespace kit
