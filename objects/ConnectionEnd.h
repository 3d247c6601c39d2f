// The connection point of one property: its source links and destination links in connection
// order, and the filtered views that mirror the part of those links a filter takes, kept in step
// with every change. Links may repeat; searches find the first copy. Ends send notifications
// (ConnectionNotice) to themselves, never object events. Single-threaded. A view's filter must
// give the same answer for an end while the view lives, and accept the end of every link it
// takes: removals look for the other end only in the views whose filter accepts it.
#pragma once

#include "foundation/KitArray.h"

#include <cstdint>

namespace kit
{

class ConnectionEnd;
class ConnectionFilter;
class ConnectionHolder;

struct ConnectionLink
{
    ConnectionEnd* end; // the other end
    int32_t type;
};

// One list of an end's links, in connection order. Free slots sit in front, at the back and in
// one gap inside, where the last removal in the middle left them: removals at either side cost
// nothing, and removals near the previous one (an owner dropped from the front taking its owned
// objects out of the middle, in turn) move only the links between them. Insertions need room:
// EnsureRoom first, or a removal just before. Most lists hold a link or two, and a scene holds
// several per object: their slots come from the small-block pool, only long lists' from the heap.
class ConnectionLinkList
{
public:
    ConnectionLinkList() = default;
    ConnectionLinkList(const ConnectionLinkList&) = delete;
    ConnectionLinkList& operator=(const ConnectionLinkList&) = delete;
    ~ConnectionLinkList() { Clear(); }

    int Count() const { return used_ - head_ - gap_; }
    bool IsEmpty() const { return Count() == 0; }
    const ConnectionLink& operator[](int index) const
    {
        return items_[head_ + index + (index < gapAt_ ? 0 : gap_)];
    }
    // Where the last removal in the middle took place (0 when none is pending): the next removal
    // is likely near it.
    int RecentRemoval() const { return gap_ > 0 ? gapAt_ : 0; }

    // Room for one more link; false when the list cannot grow. A list without storage gets room
    // for firstRoom links.
    bool EnsureRoom(int firstRoom = 1)
    {
        return used_ < capacity_ || gap_ > 0 || MakeRoom(firstRoom);
    }
    // Inserts before the link at the index (0..count). Most links go to the back, which every
    // link of a read does twice: that step stays inline.
    [[gnu::always_inline]] void InsertAt(int index, const ConnectionLink& link)
    {
        if (index == Count() && used_ < capacity_)
            items_[used_++] = link;
        else
            InsertInside(index, link);
    }
    bool Append(const ConnectionLink& link);
    // Passes each link in order to take, which answers false to stop; false when it stopped.
    template <typename TakeFn> bool ForEach(TakeFn take) const
    {
        const ConnectionLink* items = items_ + head_;
        const int count = Count();
        const int split = gap_ > 0 ? gapAt_ : count;
        for (int i = 0; i < split; ++i)
            if (!take(items[i]))
                return false;
        for (int i = split; i < count; ++i)
            if (!take(items[i + gap_]))
                return false;
        return true;
    }
    void RemoveAt(int index);
    // Frees the storage.
    void Clear();
    // Whether the list has storage, even if no link is left in it.
    bool HoldsStorage() const { return items_ != nullptr; }

private:
    bool MakeRoom(int firstRoom);
    void InsertInside(int index, const ConnectionLink& link);
    // Moves the gap to start before the link at the index.
    void MoveGapTo(int index);
    // Gives the gap's slots to the front or the back room, whichever moves fewer links.
    void CloseGap();
    // Takes the slots from index on (up to used_) out, moving the later ones down.
    void RemoveSlots(int index, int count);
    // Moves the slots in use to storage of the capacity; false when there is no memory.
    bool Reallocate(int capacity);

    ConnectionLink* items_ = nullptr;
    int used_ = 0;     // the slots before it hold the room in front, the links and the gap
    int capacity_ = 0; // slots in the storage
    int head_ = 0;     // the slots before it are free
    int gapAt_ = 0;    // index of the link after the gap; meaningless while gap_ is 0
    int gap_ = 0;      // free slots inside the list
};

// The codes of ConnectionEnd::Notify. The index is the link's position in the notified end's
// list, -1 where none is given. Only the two requests are answered; a false answer refuses.
enum ConnectionNotice : int
{
    kMayAddSource = 0,
    kMayAddDestination = 1,
    kSourceAdding = 2,
    kDestinationAdding = 3,
    kSourceAdded = 4,
    kDestinationAdded = 5,
    kSourceRemoving = 6,
    kDestinationRemoving = 7,
    kSourceRemoved = 8,
    kDestinationRemoved = 9,
    kDestinationReplacing = 10, // sent to the source end of a replaced link
    kDestinationReplaced = 11,
    kSourceReplacing = 12, // sent to the destination end of a replaced link
    kSourceReplaced = 13,
    kSourceMoving = 14,
    kSourceMoved = 15,
};

class ConnectionEnd
{
public:
    enum Flags : int32_t
    {
        kAcceptsSources = 0x1,
        kAcceptsDestinations = 0x2,
        // Links made to this end as destination are recorded in its source list only.
        kOneSided = 0x4,
        kView = 0x8,
        // Made by ViewFor: destroyed with its parent, its notifications not passed on.
        kOwnedView = 0x10,
        kNewEnd = 0x20,
        kBeingDestroyed = 0x40,
    };
    // Link type bit marking a link recorded only in the destination's sources.
    static constexpr int32_t kOneSidedLink = 0x80;

    // The holder is the ConnectionHolder that is this end, or null for a free-standing end.
    explicit ConnectionEnd(ConnectionHolder* holder);
    ConnectionEnd(const ConnectionEnd&) = delete;
    ConnectionEnd& operator=(const ConnectionEnd&) = delete;
    // Removes every link with notifications (a view only drops its views), then frees the lists.
    virtual ~ConnectionEnd();

    // Hooks, in the order an end answers them. The base versions pass the call to the parent
    // end; without a parent OnUnlinked answers false and Notify true. An owned view answers
    // Notify true itself.
    virtual bool OnUnlinked(ConnectionEnd* other, ConnectionEnd* self);
    virtual bool Notify(int code, ConnectionEnd* end, int index, ConnectionEnd* other,
                        int32_t linkType, ConnectionEnd* extra);
    virtual void OnLinksChanged(ConnectionEnd* end);
    // Leaves the old parent (and its views, for a view) and joins the new one, filling itself
    // from it when it is a view. False when the parent is already that end.
    virtual bool SetParent(ConnectionEnd* parent);

    // The ConnectionHolder this end is; null for a free-standing end (a view).
    ConnectionHolder* Holder() const;
    bool IsHeld() const { return held_; }
    int32_t FlagsWord() const { return flags_; }
    void SetFlags(int32_t flags) { flags_ = flags; }
    ConnectionEnd* Parent() const { return viewPart_ ? viewPart_->parent : nullptr; }
    // Whether the end has no links, no storage for them and no view part: destroying it then
    // changes nothing and frees nothing.
    bool HoldsNothing() const
    {
        return !viewPart_ && !sources_.HoldsStorage() && !destinations_.HoldsStorage();
    }
    ConnectionFilter* Filter() const { return viewPart_ ? viewPart_->filter : nullptr; }
    bool IsView() const { return (flags_ & kView) != 0; }

    // --- Making and removing links (the end arguments stand as in "source -> destination") ---
    // Links source to destination, before the first link of the position ends (or at the end of
    // the lists when they are null or absent). A view stands for its parent once every level
    // agreed. False for null or identical ends, a refusal, or when a list cannot grow.
    static bool Connect(ConnectionEnd* source, ConnectionEnd* sourcePosition,
                        ConnectionEnd* destination, ConnectionEnd* destinationPosition,
                        int32_t linkType);
    // Removes the first link between the two ends from both lists and from every view.
    static bool Disconnect(ConnectionEnd* source, ConnectionEnd* destination);
    // Moves whenever a link is made, removed or moved anywhere, so that a reader keeping what it
    // found through many ends (a node's parent) checks it all with one comparison.
    static uint64_t LinkChangeCount();
    static bool AcceptsSource(ConnectionEnd* destination, ConnectionEnd* source, int32_t linkType);
    static bool AcceptsDestination(ConnectionEnd* source, ConnectionEnd* destination,
                                   int32_t linkType);
    // The accept flag and the filter alone, without the request notification.
    bool TakesSource(const ConnectionEnd* other, int32_t linkType) const;
    bool TakesDestination(const ConnectionEnd* other, int32_t linkType) const;

    bool LinkSourceEnd(ConnectionEnd* source, int32_t linkType);
    bool LinkDestinationEnd(ConnectionEnd* destination, int32_t linkType);
    bool UnlinkSourceEnd(ConnectionEnd* source);
    bool UnlinkDestinationEnd(ConnectionEnd* destination);
    // Link before the entry at the index; an index outside the list appends.
    bool InsertSourceAt(int index, ConnectionEnd* source, int32_t linkType);
    bool InsertDestinationAt(int index, ConnectionEnd* destination, int32_t linkType);
    static bool LinkAtPositions(ConnectionEnd* source, int sourceIndex, ConnectionEnd* destination,
                                int destinationIndex, int32_t linkType);
    // Removes the link at the index; false outside the list.
    bool UnlinkSourceAt(int index);
    bool UnlinkDestinationAt(int index);
    // Every link, last first, with full notification.
    void UnlinkAll();
    void UnlinkAllSources();
    void UnlinkAllDestinations();
    // Forgets every link without touching the other ends (they are being destroyed too), and
    // destroys the views.
    void DropLinks();

    // --- Queries ---
    int SourceCount() const { return sources_.Count(); }
    int DestinationCount() const { return destinations_.Count(); }
    // Null outside the list.
    ConnectionEnd* SourceAt(int index) const;
    ConnectionEnd* DestinationAt(int index) const;
    // 0 outside the list.
    int32_t SourceTypeAt(int index) const;
    int32_t DestinationTypeAt(int index) const;
    // Index of the first link with that end, or -1.
    int IndexOfSource(const ConnectionEnd* end) const;
    int IndexOfDestination(const ConnectionEnd* end) const;
    bool HasSource(const ConnectionEnd* end) const;
    bool HasDestination(const ConnectionEnd* end) const;
    // Whether test answers true for every link, sources first; stops at the first false.
    template <typename TestFn> bool EveryLink(TestFn test) const
    {
        return sources_.ForEach(test) && destinations_.ForEach(test);
    }

    // --- Replacing and reordering ---
    // Gives the link from oldSource a new source at the same place (type 0, at the end of the
    // new source's destinations). False when oldSource is not a source; else the new link's
    // result.
    bool ReplaceSource(ConnectionEnd* oldSource, ConnectionEnd* newSource);
    bool ReplaceDestination(ConnectionEnd* oldDestination, ConnectionEnd* newDestination);
    // Appends when the index is at or past the end, else replaces the link at the index.
    bool SetSourceAt(int index, ConnectionEnd* source);
    bool SetDestinationAt(int index, ConnectionEnd* destination);
    // Moves the source at the index before the entry now at target (the end for target ==
    // count). False when nothing would change or an index is outside the list.
    bool MoveSource(int index, int target);
    // Moves source before the first link of before (the end of the list for null).
    bool MoveSourceBefore(ConnectionEnd* source, ConnectionEnd* before);
    bool SwapSources(int first, int second);

    // --- Views ---
    // The view of this end for the filter, made and filled on first request and kept until the
    // end goes; this end itself for a null filter.
    ConnectionEnd* ViewFor(ConnectionFilter* filter);
    // The existing view, null when none; this end for a null filter.
    ConnectionEnd* FindView(const ConnectionFilter* filter);
    // A free-standing end (made with KitNew) to become a view.
    static ConnectionEnd* NewView();
    // Keeps the filter (shared) and sets or clears the view flag, joining or leaving the
    // parent's views accordingly.
    void SetFilter(ConnectionFilter* filter, bool view);
    int ViewCount() const { return Views().Count(); }
    ConnectionEnd* ViewAt(int index) const { return Views()[index]; }
    // Copies this end's links that the view takes into it; false when the view's lists cannot
    // grow. AddView appends the view and fills it, and takes it out again on failure.
    bool FillView(ConnectionEnd* view) const;
    bool AddView(ConnectionEnd* view);
    void RemoveView(ConnectionEnd* view);
    // Takes every view out, last first, destroying the owned ones.
    void DestroyViews();

private:
    // What only views and the ends that have views use: the parent, the views and the filter.
    // Most ends never have any, so the part is made on first need and kept until the end goes.
    struct ViewPart
    {
        ConnectionEnd* parent = nullptr;
        KitArray<ConnectionEnd*> views;
        ConnectionFilter* filter = nullptr;
    };
    // The view part, made when missing; null when memory runs out.
    ViewPart* OwnViewPart();
    const KitArray<ConnectionEnd*>& Views() const
    {
        return viewPart_ ? viewPart_->views : kNoViews;
    }
    static const KitArray<ConnectionEnd*> kNoViews;
    void ForgetParent()
    {
        if (viewPart_)
            viewPart_->parent = nullptr;
    }

    // Where a link goes in a property end's list: an index into it when index is within the
    // list, else before the first link of before, else at the end.
    struct Spot
    {
        int index;
        ConnectionEnd* before;
    };
    struct ViewSpot
    {
        ConnectionEnd* view;
        int position;
    };

    static bool ConnectAt(ConnectionEnd* source, Spot sourceSpot, ConnectionEnd* destination,
                          Spot destinationSpot, int32_t linkType);
    static bool InsertLink(ConnectionEnd* source, Spot sourceSpot, ConnectionEnd* destination,
                           Spot destinationSpot, int32_t linkType);
    Spot SpotInSources(int index) const;
    Spot SpotInDestinations(int index) const;
    // The view's position matching the parent's position in the given list of the parent.
    static int ViewPosition(const ConnectionLinkList& parentList,
                            const ConnectionLinkList& viewList, int parentPosition);
    // Index of the first link with the end, or -1; atMost bounds the links with the end the
    // list holds, -1 when unknown.
    static int IndexOfEnd(const ConnectionLinkList& list, const ConnectionEnd* end,
                          int atMost = -1);
    // The links with the end in the list, counted up to 2 (one or more than one).
    static int CountOfEnd(const ConnectionLinkList& list, const ConnectionEnd* end);
    // Whether each end's links with the other are recorded at the other too, one for one.
    static bool RecordsMatch(const ConnectionEnd* a, const ConnectionEnd* b);
    // How many links this end's sources (or destinations) hold with the other end, counted in
    // the other's matching list when that one is shorter, up to 2; -1 when only a search can
    // tell.
    int KnownCopies(const ConnectionEnd* other, bool inSources) const;
    // Whether the accept flag and the filter let a link with the other end in, of any type.
    bool CanHoldSource(const ConnectionEnd* other) const;
    bool CanHoldDestination(const ConnectionEnd* other) const;
    // The room the destination list starts with.
    int FirstDestinationRoom() const;
    void NotifyViews(int code, ConnectionEnd* other, int32_t linkType, ConnectionEnd* extra);
    // Notify on the end itself: a holder keeps the base hook (ConnectionHolder is final), so
    // most ends are told without a virtual call.
    static bool Tell(ConnectionEnd* end, int code, int index, ConnectionEnd* other,
                     int32_t linkType);
    void DestroySelf();

    // Every linked property holds an end, so the members are ordered to leave no padding:
    // the small ones sit in the tail padding of the link lists, and the end's own tail is
    // left to the holder that derives from it (ConnectionHolder.h).
    ViewPart* viewPart_ = nullptr;
    [[no_unique_address]] ConnectionLinkList sources_;
    int32_t flags_ = kAcceptsSources | kAcceptsDestinations | kNewEnd;
    [[no_unique_address]] ConnectionLinkList destinations_;
    // False for good once the lists may differ from the partners' records of the same links: a
    // one-sided source came in, the links were dropped, or the lists were filled as a view.
    bool recordsMatch_ = true;
    bool held_;
};

// Unlinks the links of a list from the last to the first, taking the count again after each
// removal: a notification or event handler may remove more links. unlinkAt(n) removes the n-th
// link (or keeps it, answering false). True when every unlink succeeded.
template <typename CountFn, typename UnlinkAtFn>
bool UnlinkFromLast(CountFn count, UnlinkAtFn unlinkAt)
{
    bool all = true;
    for (int n = count() - 1; n >= 0; --n)
    {
        if (n >= count())
            n = count() - 1;
        if (n < 0)
            break;
        if (!unlinkAt(n))
            all = false;
    }
    return all;
}

} // namespace kit
