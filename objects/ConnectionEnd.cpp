#include "objects/ConnectionEnd.h"

#include "foundation/SmallBlockPool.h"
#include "objects/ConnectionFilter.h"
#include "objects/ConnectionHolder.h"

#include <cstring>
#include <type_traits>

namespace kit
{

namespace
{

uint64_t gLinkChanges = 1;

bool SameLink(const ConnectionLink& a, const ConnectionLink& b)
{
    return a.end == b.end && a.type == b.type;
}

// The view's index of the parent's entry at parentIndex, -1 when the view does not hold it. A
// view holds a subsequence of its parent's list, so a greedy walk pairs them up.
int ViewIndexOf(const ConnectionLinkList& parentList, const ConnectionLinkList& viewList,
                int parentIndex)
{
    int j = 0;
    for (int i = 0; i <= parentIndex && j < viewList.Count(); ++i)
    {
        if (SameLink(viewList[j], parentList[i]))
        {
            if (i == parentIndex)
                return j;
            ++j;
        }
    }
    return -1;
}

} // namespace

// --- Link lists ---

namespace
{

size_t SlotBytes(int capacity)
{
    return size_t(capacity) * sizeof(ConnectionLink);
}

} // namespace

bool ConnectionLinkList::Reallocate(int capacity)
{
    // Short lists move from pool block to pool block; a long one grows in place where it can.
    const bool onHeap = !SmallBlockPool::Pooled(SlotBytes(capacity_));
    void* items = onHeap ? KitRealloc(items_, SlotBytes(capacity))
                         : SmallBlockPool::Take(SlotBytes(capacity));
    if (!items)
        return false;
    if (!onHeap)
    {
        if (used_ > 0)
            std::memcpy(items, items_, SlotBytes(used_));
        SmallBlockPool::Give(items_, SlotBytes(capacity_));
    }
    items_ = static_cast<ConnectionLink*>(items);
    capacity_ = capacity;
    return true;
}

// Room is made before a link is inserted anywhere, so that no insertion can fail half-way
// through a link.
bool ConnectionLinkList::MakeRoom(int firstRoom)
{
    // The room in front is taken back once it is a fair part of the list, which keeps the
    // moves it costs in proportion to the removals that made it.
    if (head_ > 0 && head_ >= Count() / 4)
    {
        RemoveSlots(0, head_);
        head_ = 0;
        return true;
    }
    // Most ends hold one or two links, and an object-heavy scene holds several lists per
    // object: room grows from one slot (or the first room asked for), doubling.
    const int64_t capacity = capacity_ < 1 ? firstRoom : int64_t(capacity_) * 2;
    return capacity <= INT32_MAX && Reallocate(int(capacity));
}

void ConnectionLinkList::RemoveSlots(int index, int count)
{
    std::memmove(items_ + index, items_ + index + count, SlotBytes(used_ - index - count));
    used_ -= count;
}

void ConnectionLinkList::MoveGapTo(int index)
{
    ConnectionLink* items = items_ + head_;
    if (index < gapAt_)
        std::memmove(items + index + gap_, items + index, SlotBytes(gapAt_ - index));
    else if (index > gapAt_)
        std::memmove(items + gapAt_, items + gapAt_ + gap_, SlotBytes(index - gapAt_));
    gapAt_ = index;
}

void ConnectionLinkList::CloseGap()
{
    if (gapAt_ < Count() - gapAt_)
    {
        ConnectionLink* items = items_ + head_;
        std::memmove(items + gap_, items, SlotBytes(gapAt_));
        head_ += gap_;
    }
    else
    {
        RemoveSlots(head_ + gapAt_, gap_);
    }
    gap_ = 0;
    gapAt_ = 0;
}

void ConnectionLinkList::InsertInside(int index, const ConnectionLink& link)
{
    if (gap_ > 0)
    {
        if (index == 0 && head_ > 0)
        {
            items_[--head_] = link;
            ++gapAt_;
        }
        else
        {
            MoveGapTo(index);
            items_[head_ + index] = link;
            ++gapAt_;
            --gap_;
        }
        return;
    }
    if (head_ > 0 && (index < Count() - index || used_ == capacity_))
    {
        std::memmove(items_ + head_ - 1, items_ + head_, SlotBytes(index));
        --head_;
        items_[head_ + index] = link;
        return;
    }
    const int at = head_ + index;
    std::memmove(items_ + at + 1, items_ + at, SlotBytes(used_ - at));
    items_[at] = link;
    ++used_;
}

bool ConnectionLinkList::Append(const ConnectionLink& link)
{
    if (!EnsureRoom())
        return false;
    InsertAt(Count(), link);
    return true;
}

void ConnectionLinkList::RemoveAt(int index)
{
    const int count = Count();
    if (index == 0)
    {
        // The front link joins the room in front, with the gap when it follows right after.
        head_ += gap_ > 0 && gapAt_ == 0 ? gap_ + 1 : 1;
        if (gapAt_ == 0)
            gap_ = 0;
        else if (gap_ > 0)
            --gapAt_;
    }
    else if (index == count - 1)
    {
        // The back link joins the room at the back, with the gap when it comes right before.
        const int freed = gap_ > 0 && gapAt_ == count ? gap_ + 1 : 1;
        used_ -= freed;
        if (freed > 1)
            gap_ = 0;
    }
    else if (gap_ == 0)
    {
        gapAt_ = index;
        gap_ = 1;
    }
    else
    {
        // Moving the gap costs the links between; closing it, the shorter side of it.
        const int distance = index < gapAt_ ? gapAt_ - index : index - gapAt_;
        const int closing = gapAt_ < count - gapAt_ ? gapAt_ : count - gapAt_;
        if (distance <= closing)
        {
            MoveGapTo(index);
        }
        else
        {
            CloseGap();
            gapAt_ = index;
        }
        ++gap_;
    }
    if (IsEmpty())
    {
        used_ = 0;
        head_ = 0;
        gap_ = 0;
        gapAt_ = 0;
    }
}

void ConnectionLinkList::Clear()
{
    SmallBlockPool::Give(items_, SlotBytes(capacity_));
    items_ = nullptr;
    used_ = 0;
    capacity_ = 0;
    head_ = 0;
    gap_ = 0;
    gapAt_ = 0;
}

// --- Ends ---

ConnectionEnd::ConnectionEnd(ConnectionHolder* holder) : held_(holder != nullptr) {}

ConnectionEnd::~ConnectionEnd()
{
    UnlinkAll();
    if (Parent())
        ConnectionEnd::SetParent(nullptr);
    if (ConnectionFilter* filter = Filter())
        filter->Release();
    KitDelete(viewPart_);
}

ConnectionEnd::ViewPart* ConnectionEnd::OwnViewPart()
{
    if (!viewPart_)
        viewPart_ = KitNew<ViewPart>();
    return viewPart_;
}

const KitArray<ConnectionEnd*> ConnectionEnd::kNoViews;

bool ConnectionEnd::OnUnlinked(ConnectionEnd* other, ConnectionEnd* self)
{
    ConnectionEnd* parent = Parent();
    return parent ? parent->OnUnlinked(other, self) : false;
}

bool ConnectionEnd::Notify(int code, ConnectionEnd* end, int index, ConnectionEnd* other,
                           int32_t linkType, ConnectionEnd* extra)
{
    ConnectionEnd* parent = Parent();
    if ((flags_ & kOwnedView) || !parent)
        return true;
    return parent->Notify(code, end, index, other, linkType, extra);
}

// Every link tells both ends six times; a holder without a parent, nearly every one, answers
// the base hook's true here without a call.
[[gnu::always_inline]] inline bool ConnectionEnd::Tell(ConnectionEnd* end, int code, int index,
                                                       ConnectionEnd* other, int32_t linkType)
{
    static_assert(std::is_final_v<ConnectionHolder>, "a holder never overrides Notify");
    if (end->held_)
        return !end->Parent() ||
               end->ConnectionEnd::Notify(code, end, index, other, linkType, nullptr);
    return end->Notify(code, end, index, other, linkType, nullptr);
}

void ConnectionEnd::OnLinksChanged(ConnectionEnd* end)
{
    if (ConnectionEnd* parent = Parent())
        parent->OnLinksChanged(end);
}

bool ConnectionEnd::SetParent(ConnectionEnd* parent)
{
    ConnectionEnd* old = Parent();
    if (parent == old || parent == this)
        return false;
    ViewPart* part = parent ? OwnViewPart() : viewPart_;
    if (!part)
        return false;
    if (old && IsView())
        old->RemoveView(this);
    part->parent = parent;
    if (parent && IsView())
        parent->AddView(this);
    return true;
}

// --- Making and removing links ---

bool ConnectionEnd::AcceptsSource(ConnectionEnd* destination, ConnectionEnd* source,
                                  int32_t linkType)
{
    return destination->TakesSource(source, linkType) &&
           Tell(destination, kMayAddSource, -1, source, linkType);
}

bool ConnectionEnd::AcceptsDestination(ConnectionEnd* source, ConnectionEnd* destination,
                                       int32_t linkType)
{
    return source->TakesDestination(destination, linkType) &&
           Tell(source, kMayAddDestination, -1, destination, linkType);
}

bool ConnectionEnd::TakesSource(const ConnectionEnd* other, int32_t linkType) const
{
    const ConnectionFilter* filter = Filter();
    return (flags_ & kAcceptsSources) && (!filter || filter->AcceptsLink(other, linkType));
}

bool ConnectionEnd::TakesDestination(const ConnectionEnd* other, int32_t linkType) const
{
    const ConnectionFilter* filter = Filter();
    return (flags_ & kAcceptsDestinations) && (!filter || filter->AcceptsLink(other, linkType));
}

bool ConnectionEnd::Connect(ConnectionEnd* source, ConnectionEnd* sourcePosition,
                            ConnectionEnd* destination, ConnectionEnd* destinationPosition,
                            int32_t linkType)
{
    return ConnectAt(source, {-1, sourcePosition}, destination, {-1, destinationPosition},
                     linkType);
}

bool ConnectionEnd::ConnectAt(ConnectionEnd* source, Spot sourceSpot, ConnectionEnd* destination,
                              Spot destinationSpot, int32_t linkType)
{
    // A link asked between views is made between the ends they belong to, once every level
    // on the way up agreed.
    for (;;)
    {
        if (!source || !destination || source == destination)
            return false;
        if (destination->flags_ & kOneSided)
            linkType |= kOneSidedLink;
        if (!AcceptsSource(destination, source, linkType))
            return false;
        if (!(linkType & kOneSidedLink) && !AcceptsDestination(source, destination, linkType))
            return false;
        if (!source->IsView() && !destination->IsView())
            return InsertLink(source, sourceSpot, destination, destinationSpot, linkType);
        if (source->IsView())
            source = source->Parent();
        if (destination->IsView())
            destination = destination->Parent();
    }
}

int ConnectionEnd::IndexOfEnd(const ConnectionLinkList& list, const ConnectionEnd* end, int atMost)
{
    if (atMost == 0)
        return -1;
    if (atMost == 1)
    {
        // The only link is looked for from both sides and around the last removal at once, so
        // that removals last first, first first and next to the one before find it straight
        // away.
        const int count = list.Count();
        const int recent = list.RecentRemoval();
        for (int step = 0; step < count; ++step)
        {
            const int low = step, high = count - 1 - step;
            const int after = recent + step, before = recent - 1 - step;
            if (low > high && after >= count && before < 0)
                break;
            if (low <= high && list[low].end == end)
                return low;
            if (low < high && list[high].end == end)
                return high;
            if (after < count && list[after].end == end)
                return after;
            if (before >= 0 && list[before].end == end)
                return before;
        }
        return -1;
    }
    for (int i = 0; i < list.Count(); ++i)
        if (list[i].end == end)
            return i;
    return -1;
}

int ConnectionEnd::CountOfEnd(const ConnectionLinkList& list, const ConnectionEnd* end)
{
    // Searches tell one link from more than one, no further: counting on would make removing
    // N repeats of one link quadratic.
    constexpr int kMany = 2;
    int count = 0;
    for (int i = 0; i < list.Count() && count < kMany; ++i)
        count += list[i].end == end ? 1 : 0;
    return count;
}

bool ConnectionEnd::RecordsMatch(const ConnectionEnd* a, const ConnectionEnd* b)
{
    return a->recordsMatch_ && b->recordsMatch_ && !a->IsView() && !b->IsView();
}

int ConnectionEnd::KnownCopies(const ConnectionEnd* other, bool inSources) const
{
    const ConnectionLinkList& mine = inSources ? sources_ : destinations_;
    const ConnectionLinkList& theirs = inSources ? other->destinations_ : other->sources_;
    if (!RecordsMatch(this, other) || theirs.Count() >= mine.Count())
        return -1;
    return CountOfEnd(theirs, this);
}

bool ConnectionEnd::CanHoldSource(const ConnectionEnd* other) const
{
    const ConnectionFilter* filter = Filter();
    return (flags_ & kAcceptsSources) && (!filter || filter->Accepts(other));
}

bool ConnectionEnd::CanHoldDestination(const ConnectionEnd* other) const
{
    const ConnectionFilter* filter = Filter();
    return (flags_ & kAcceptsDestinations) && (!filter || filter->Accepts(other));
}

int ConnectionEnd::FirstDestinationRoom() const
{
    // An object's root is linked to its document and to what the object belongs to: its list
    // starts with room for both, sparing nearly every object a growth from one slot to two.
    const ConnectionHolder* holder = ConnectionHolder::Of(this);
    return holder && holder->Id() == 0 ? 2 : 1;
}

int ConnectionEnd::ViewPosition(const ConnectionLinkList& parentList,
                                const ConnectionLinkList& viewList, int parentPosition)
{
    // Appending, the common case, needs no walk.
    if (parentPosition >= parentList.Count())
        return viewList.Count();
    int j = 0;
    for (int i = 0; i < parentPosition && j < viewList.Count(); ++i)
        if (SameLink(viewList[j], parentList[i]))
            ++j;
    return j;
}

namespace
{

int PositionIn(const ConnectionLinkList& list, int index, const ConnectionEnd* before)
{
    if (index >= 0 && index < list.Count())
        return index;
    if (before)
        for (int i = 0; i < list.Count(); ++i)
            if (list[i].end == before)
                return i;
    return list.Count();
}

} // namespace

bool ConnectionEnd::InsertLink(ConnectionEnd* source, Spot sourceSpot, ConnectionEnd* destination,
                               Spot destinationSpot, int32_t linkType)
{
    ConnectionEnd* s = source;
    ConnectionEnd* d = destination;
    const bool oneSided = (linkType & kOneSidedLink) != 0;
    if (!d->sources_.EnsureRoom() ||
        (!oneSided && !s->destinations_.EnsureRoom(s->FirstDestinationRoom())))
        return false;
    if (oneSided)
        d->recordsMatch_ = false;

    Tell(d, kSourceAdding, -1, s, linkType);
    if (!oneSided)
        Tell(s, kDestinationAdding, -1, d, linkType);

    const int dPos = PositionIn(d->sources_, destinationSpot.index, destinationSpot.before);
    const int sPos =
        oneSided ? -1 : PositionIn(s->destinations_, sourceSpot.index, sourceSpot.before);

    // Nearly every link joins two ends without views: it goes straight into the two lists.
    if (d->Views().IsEmpty() && (oneSided || s->Views().IsEmpty()))
    {
        ++gLinkChanges;
        d->sources_.InsertAt(dPos, {s, linkType});
        if (!oneSided)
            s->destinations_.InsertAt(sPos, {d, linkType});
        Tell(d, kSourceAdded, dPos, s, linkType);
        if (!oneSided)
            Tell(s, kDestinationAdded, sPos, d, linkType);
        return true;
    }

    // The views that take the link, each with its place; every list gets its room first so
    // that the link lands everywhere or nowhere.
    KitArray<ViewSpot> dTaking;
    KitArray<ViewSpot> sTaking;
    if (!d->Views().IsEmpty() && !dTaking.ReserveCapacity(d->Views().Count()))
        return false;
    if (!oneSided && !s->Views().IsEmpty() && !sTaking.ReserveCapacity(s->Views().Count()))
        return false;
    for (ConnectionEnd* view : d->Views())
    {
        if (!view->TakesSource(s, linkType) ||
            !view->Notify(kMayAddSource, view, -1, s, linkType, nullptr))
            continue;
        if (!view->sources_.EnsureRoom())
            return false;
        dTaking.Append({view, ViewPosition(d->sources_, view->sources_, dPos)});
    }
    if (!oneSided)
    {
        for (ConnectionEnd* view : s->Views())
        {
            if (!view->TakesDestination(d, linkType) ||
                !view->Notify(kMayAddDestination, view, -1, d, linkType, nullptr))
                continue;
            if (!view->destinations_.EnsureRoom())
                return false;
            sTaking.Append({view, ViewPosition(s->destinations_, view->destinations_, sPos)});
        }
    }
    for (const ViewSpot& taking : dTaking)
        taking.view->Notify(kSourceAdding, taking.view, -1, s, linkType, nullptr);
    for (const ViewSpot& taking : sTaking)
        taking.view->Notify(kDestinationAdding, taking.view, -1, d, linkType, nullptr);

    ++gLinkChanges;
    d->sources_.InsertAt(dPos, {s, linkType});
    if (!oneSided)
        s->destinations_.InsertAt(sPos, {d, linkType});
    for (const ViewSpot& taking : dTaking)
        taking.view->sources_.InsertAt(taking.position, {s, linkType});
    for (const ViewSpot& taking : sTaking)
        taking.view->destinations_.InsertAt(taking.position, {d, linkType});

    Tell(d, kSourceAdded, dPos, s, linkType);
    if (!oneSided)
        Tell(s, kDestinationAdded, sPos, d, linkType);
    for (const ViewSpot& taking : dTaking)
        taking.view->Notify(kSourceAdded, taking.view, taking.position, s, linkType, nullptr);
    for (const ViewSpot& taking : sTaking)
        taking.view->Notify(kDestinationAdded, taking.view, taking.position, d, linkType, nullptr);
    return true;
}

uint64_t ConnectionEnd::LinkChangeCount()
{
    return gLinkChanges;
}

bool ConnectionEnd::Disconnect(ConnectionEnd* source, ConnectionEnd* destination)
{
    ConnectionEnd* s = source;
    ConnectionEnd* d = destination;
    while (s && s->IsView())
        s = s->Parent();
    while (d && d->IsView())
        d = d->Parent();
    if (!s || !d)
        return false;
    if (!d->CanHoldSource(s) || !s->CanHoldDestination(d))
        return false;

    // Ends whose records match hold as many links on either side, so the shorter list counts
    // them, and that count bounds the searches of the longer list and of the views.
    int copies = d->KnownCopies(s, true);
    if (copies < 0)
        copies = s->KnownCopies(d, false);
    const int e = IndexOfEnd(d->sources_, s, copies);
    const int dIndex = IndexOfEnd(s->destinations_, d, copies);
    if (e < 0 && dIndex < 0)
        return false;
    KitArray<ViewSpot> dHolding;
    KitArray<ViewSpot> sHolding;
    if (!d->Views().IsEmpty() && !dHolding.ReserveCapacity(d->Views().Count()))
        return false;
    if (!s->Views().IsEmpty() && !sHolding.ReserveCapacity(s->Views().Count()))
        return false;

    if (e >= 0)
        Tell(d, kSourceRemoving, e, s, 0);
    if (dIndex >= 0)
        Tell(s, kDestinationRemoving, dIndex, d, 0);
    // A view holds at most the links of its end, and only links its filter takes. Each filter
    // is asked once: a scene's end keeps a view per class asked for, and its members leave one
    // by one. Views made while the others are told are asked after them.
    const int dViews = d->Views().Count();
    const int sViews = s->Views().Count();
    for (int i = 0; i < dViews; ++i)
        if (ConnectionEnd* view = d->Views()[i]; view->CanHoldSource(s))
        {
            dHolding.Append({view, -1});
            view->Notify(kSourceRemoving, view, -1, s, 0, nullptr);
        }
    for (int i = 0; i < sViews; ++i)
        if (ConnectionEnd* view = s->Views()[i]; view->CanHoldDestination(d))
        {
            sHolding.Append({view, -1});
            view->Notify(kDestinationRemoving, view, -1, d, 0, nullptr);
        }
    for (int i = dViews; i < d->Views().Count(); ++i)
        if (ConnectionEnd* view = d->Views()[i]; view->CanHoldSource(s))
            dHolding.Append({view, -1});
    for (int i = sViews; i < s->Views().Count(); ++i)
        if (ConnectionEnd* view = s->Views()[i]; view->CanHoldDestination(d))
            sHolding.Append({view, -1});
    // Views that do not hold the link keep position -1 and are passed over below.
    if (e >= 0)
        for (ViewSpot& spot : dHolding)
            spot.position = IndexOfEnd(spot.view->sources_, s, copies);
    if (dIndex >= 0)
        for (ViewSpot& spot : sHolding)
            spot.position = IndexOfEnd(spot.view->destinations_, d, copies);

    ++gLinkChanges;
    if (e >= 0)
        d->sources_.RemoveAt(e);
    if (dIndex >= 0)
        s->destinations_.RemoveAt(dIndex);
    for (const ViewSpot& holding : dHolding)
        if (holding.position >= 0)
            holding.view->sources_.RemoveAt(holding.position);
    for (const ViewSpot& holding : sHolding)
        if (holding.position >= 0)
            holding.view->destinations_.RemoveAt(holding.position);

    if (e >= 0)
        Tell(d, kSourceRemoved, e, s, 0);
    if (dIndex >= 0)
        Tell(s, kDestinationRemoved, dIndex, d, 0);
    for (const ViewSpot& holding : dHolding)
        if (holding.position >= 0)
            holding.view->Notify(kSourceRemoved, holding.view, holding.position, s, 0,
                                 nullptr);
    for (const ViewSpot& holding : sHolding)
        if (holding.position >= 0)
            holding.view->Notify(kDestinationRemoved, holding.view, holding.position, d, 0,
                                 nullptr);

    if (!s->OnUnlinked(d, s))
    {
        d->OnLinksChanged(d);
        s->OnLinksChanged(s);
    }
    return true;
}

bool ConnectionEnd::LinkSourceEnd(ConnectionEnd* source, int32_t linkType)
{
    return Connect(source, nullptr, this, nullptr, linkType);
}

bool ConnectionEnd::LinkDestinationEnd(ConnectionEnd* destination, int32_t linkType)
{
    return Connect(this, nullptr, destination, nullptr, linkType);
}

bool ConnectionEnd::UnlinkSourceEnd(ConnectionEnd* source)
{
    return Disconnect(source, this);
}

bool ConnectionEnd::UnlinkDestinationEnd(ConnectionEnd* destination)
{
    return Disconnect(this, destination);
}

ConnectionEnd::Spot ConnectionEnd::SpotInSources(int index) const
{
    if (index < 0 || index >= sources_.Count())
        return {-1, nullptr};
    // A view's index means little to its parent: the entry it names does.
    return IsView() ? Spot{-1, sources_[index].end} : Spot{index, nullptr};
}

ConnectionEnd::Spot ConnectionEnd::SpotInDestinations(int index) const
{
    if (index < 0 || index >= destinations_.Count())
        return {-1, nullptr};
    return IsView() ? Spot{-1, destinations_[index].end} : Spot{index, nullptr};
}

bool ConnectionEnd::InsertSourceAt(int index, ConnectionEnd* source, int32_t linkType)
{
    return ConnectAt(source, {-1, nullptr}, this, SpotInSources(index), linkType);
}

bool ConnectionEnd::InsertDestinationAt(int index, ConnectionEnd* destination, int32_t linkType)
{
    return ConnectAt(this, SpotInDestinations(index), destination, {-1, nullptr}, linkType);
}

bool ConnectionEnd::LinkAtPositions(ConnectionEnd* source, int sourceIndex,
                                    ConnectionEnd* destination, int destinationIndex,
                                    int32_t linkType)
{
    if (!source || !destination)
        return false;
    return ConnectAt(source, source->SpotInDestinations(sourceIndex), destination,
                     destination->SpotInSources(destinationIndex), linkType);
}

bool ConnectionEnd::UnlinkSourceAt(int index)
{
    if (index < 0 || index >= sources_.Count())
        return false;
    return Disconnect(sources_[index].end, this);
}

bool ConnectionEnd::UnlinkDestinationAt(int index)
{
    if (index < 0 || index >= destinations_.Count())
        return false;
    return Disconnect(this, destinations_[index].end);
}

void ConnectionEnd::UnlinkAll()
{
    if (!IsView())
    {
        UnlinkAllSources();
        UnlinkAllDestinations();
    }
    DestroyViews();
}

void ConnectionEnd::UnlinkAllSources()
{
    UnlinkFromLast([this] { return sources_.Count(); },
                   [this](int n) { return Disconnect(sources_[n].end, this); });
}

void ConnectionEnd::UnlinkAllDestinations()
{
    UnlinkFromLast([this] { return destinations_.Count(); },
                   [this](int n) { return Disconnect(this, destinations_[n].end); });
}

void ConnectionEnd::DropLinks()
{
    // The partners keep their records of the dropped links.
    recordsMatch_ = false;
    sources_.Clear();
    destinations_.Clear();
    DestroyViews();
}

// --- Queries ---

ConnectionEnd* ConnectionEnd::SourceAt(int index) const
{
    return index >= 0 && index < sources_.Count() ? sources_[index].end : nullptr;
}

ConnectionEnd* ConnectionEnd::DestinationAt(int index) const
{
    return index >= 0 && index < destinations_.Count() ? destinations_[index].end : nullptr;
}

int32_t ConnectionEnd::SourceTypeAt(int index) const
{
    return index >= 0 && index < sources_.Count() ? sources_[index].type : 0;
}

int32_t ConnectionEnd::DestinationTypeAt(int index) const
{
    return index >= 0 && index < destinations_.Count() ? destinations_[index].type : 0;
}

int ConnectionEnd::IndexOfSource(const ConnectionEnd* end) const
{
    return end ? IndexOfEnd(sources_, end, KnownCopies(end, true)) : -1;
}

int ConnectionEnd::IndexOfDestination(const ConnectionEnd* end) const
{
    return end ? IndexOfEnd(destinations_, end, KnownCopies(end, false)) : -1;
}

bool ConnectionEnd::HasSource(const ConnectionEnd* end) const
{
    if (!end)
        return false;
    // The shorter of the two records is searched, up to the first link found: a document
    // asked for an object with many destinations finds itself at the front of them.
    if (RecordsMatch(this, end) && end->destinations_.Count() < sources_.Count())
        return IndexOfEnd(end->destinations_, this) >= 0;
    return IndexOfEnd(sources_, end) >= 0;
}

bool ConnectionEnd::HasDestination(const ConnectionEnd* end) const
{
    if (!end)
        return false;
    if (RecordsMatch(this, end) && end->sources_.Count() < destinations_.Count())
        return IndexOfEnd(end->sources_, this) >= 0;
    return IndexOfEnd(destinations_, end) >= 0;
}

// --- Replacing and reordering ---

void ConnectionEnd::NotifyViews(int code, ConnectionEnd* other, int32_t linkType,
                                ConnectionEnd* extra)
{
    for (ConnectionEnd* view : Views())
        view->Notify(code, view, -1, other, linkType, extra);
}

bool ConnectionEnd::ReplaceSource(ConnectionEnd* oldSource, ConnectionEnd* newSource)
{
    const int e = IndexOfSource(oldSource);
    if (e < 0)
        return false;
    const int32_t linkType = sources_[e].type;
    Notify(kSourceReplacing, this, e, oldSource, linkType, newSource);
    NotifyViews(kSourceReplacing, oldSource, linkType, newSource);
    oldSource->Notify(kDestinationReplacing, oldSource, oldSource->IndexOfDestination(this), this,
                      linkType, newSource);
    oldSource->NotifyViews(kDestinationReplacing, this, linkType, newSource);

    Disconnect(oldSource, this);
    const bool linked = ConnectAt(newSource, {-1, nullptr}, this, SpotInSources(e), 0);

    Notify(kSourceReplaced, this, e, oldSource, linkType, newSource);
    NotifyViews(kSourceReplaced, oldSource, linkType, newSource);
    oldSource->Notify(kDestinationReplaced, oldSource, -1, this, linkType, newSource);
    oldSource->NotifyViews(kDestinationReplaced, this, linkType, newSource);
    OnLinksChanged(this);
    oldSource->OnLinksChanged(oldSource);
    return linked;
}

bool ConnectionEnd::ReplaceDestination(ConnectionEnd* oldDestination, ConnectionEnd* newDestination)
{
    const int d = IndexOfDestination(oldDestination);
    if (d < 0)
        return false;
    const int32_t linkType = destinations_[d].type;
    Notify(kDestinationReplacing, this, d, oldDestination, linkType, newDestination);
    NotifyViews(kDestinationReplacing, oldDestination, linkType, newDestination);
    oldDestination->Notify(kSourceReplacing, oldDestination, oldDestination->IndexOfSource(this),
                           this, linkType, newDestination);
    oldDestination->NotifyViews(kSourceReplacing, this, linkType, newDestination);

    Disconnect(this, oldDestination);
    const bool linked = ConnectAt(this, SpotInDestinations(d), newDestination, {-1, nullptr}, 0);

    Notify(kDestinationReplaced, this, d, oldDestination, linkType, newDestination);
    NotifyViews(kDestinationReplaced, oldDestination, linkType, newDestination);
    oldDestination->Notify(kSourceReplaced, oldDestination, -1, this, linkType, newDestination);
    oldDestination->NotifyViews(kSourceReplaced, this, linkType, newDestination);
    OnLinksChanged(this);
    oldDestination->OnLinksChanged(oldDestination);
    return linked;
}

bool ConnectionEnd::SetSourceAt(int index, ConnectionEnd* source)
{
    if (index < 0)
        return false;
    if (index >= sources_.Count())
        return LinkSourceEnd(source, 0);
    return ReplaceSource(sources_[index].end, source);
}

bool ConnectionEnd::SetDestinationAt(int index, ConnectionEnd* destination)
{
    if (index < 0)
        return false;
    if (index >= destinations_.Count())
        return LinkDestinationEnd(destination, 0);
    return ReplaceDestination(destinations_[index].end, destination);
}

bool ConnectionEnd::MoveSource(int index, int target)
{
    const int count = sources_.Count();
    if (index < 0 || index >= count || target < 0 || target > count || target == index ||
        target == index + 1)
        return false;
    if (IsView())
        return Parent() &&
               Parent()->MoveSourceBefore(sources_[index].end,
                                          target < count ? sources_[target].end : nullptr);

    KitArray<ViewSpot> holding;
    if (!Views().IsEmpty() && !holding.ReserveCapacity(Views().Count()))
        return false;
    const ConnectionLink link = sources_[index];
    Notify(kSourceMoving, this, index, link.end, link.type, nullptr);
    for (ConnectionEnd* view : Views())
        if (int position = ViewIndexOf(sources_, view->sources_, index); position >= 0)
            holding.Append({view, position});

    // Taking the entry out leaves room for putting it back, so nothing below can fail.
    ++gLinkChanges;
    sources_.RemoveAt(index);
    const int moved = target > index ? target - 1 : target;
    sources_.InsertAt(moved, link);
    for (const ViewSpot& held : holding)
    {
        held.view->sources_.RemoveAt(held.position);
        held.view->sources_.InsertAt(ViewPosition(sources_, held.view->sources_, moved), link);
    }
    Notify(kSourceMoved, this, moved, link.end, link.type, nullptr);
    return true;
}

bool ConnectionEnd::MoveSourceBefore(ConnectionEnd* source, ConnectionEnd* before)
{
    const int index = IndexOfSource(source);
    const int target = before ? IndexOfSource(before) : sources_.Count();
    if (index < 0 || target < 0)
        return false;
    return MoveSource(index, target);
}

bool ConnectionEnd::SwapSources(int first, int second)
{
    const int count = sources_.Count();
    if (first == second || first < 0 || second < 0 || first >= count || second >= count)
        return false;
    const int low = first < second ? first : second;
    const int high = first < second ? second : first;
    // The later one moves in front of the earlier, which then moves to the later's old place.
    if (!MoveSource(high, low))
        return false;
    if (high > low + 1)
        MoveSource(low + 1, high + 1);
    return true;
}

// --- Views ---

ConnectionEnd* ConnectionEnd::FindView(const ConnectionFilter* filter)
{
    if (!filter)
        return this;
    const KitArray<ConnectionEnd*>& views = Views();
    for (int i = views.Count() - 1; i >= 0; --i)
        if (views[i]->Filter() && views[i]->Filter()->SameAs(filter))
            return views[i];
    return nullptr;
}

ConnectionEnd* ConnectionEnd::ViewFor(ConnectionFilter* filter)
{
    if (ConnectionEnd* found = FindView(filter))
        return found;
    ConnectionEnd* view = NewView();
    if (!view)
        return nullptr;
    view->SetParent(this);
    view->SetFilter(filter, true);
    if (Views().IsEmpty() || Views().Last() != view)
    {
        // The view list or the view's own lists could not grow: a view that does not follow
        // its end would give wrong answers, so there is none.
        view->ForgetParent();
        view->DestroySelf();
        return nullptr;
    }
    view->flags_ |= kOwnedView;
    return view;
}

ConnectionEnd* ConnectionEnd::NewView()
{
    return KitNew<ConnectionEnd>(nullptr);
}

void ConnectionEnd::SetFilter(ConnectionFilter* filter, bool view)
{
    ConnectionFilter* kept = filter ? filter->Share() : nullptr;
    // Without room for the filter the end keeps none, as when its memory ran out before.
    ViewPart* part = kept ? OwnViewPart() : viewPart_;
    if (kept && !part)
    {
        kept->Release();
        kept = nullptr;
    }
    if (part)
    {
        if (part->filter)
            part->filter->Release();
        part->filter = kept;
    }
    const bool wasView = IsView();
    flags_ = view ? (flags_ | kView) : (flags_ & ~kView);
    ConnectionEnd* parent = Parent();
    if (!parent)
        return;
    if (view && !wasView)
        parent->AddView(this);
    else if (view)
        parent->FillView(this);
    else if (wasView)
        parent->RemoveView(this);
}

bool ConnectionEnd::FillView(ConnectionEnd* view) const
{
    view->recordsMatch_ = false; // its lists become copies of this end's
    view->sources_.Clear();
    view->destinations_.Clear();
    // A view of a scene's root passes every object of the scene: the accept flags and the
    // filter are looked up once, not per link.
    const ConnectionFilter* filter = view->Filter();
    auto copyTaken = [filter](const ConnectionLinkList& from, ConnectionLinkList& into)
    {
        return filter ? filter->CopyTaken(from, into)
                      : from.ForEach([&into](const ConnectionLink& link)
                                     { return into.Append(link); });
    };
    return (!(view->flags_ & kAcceptsSources) || copyTaken(sources_, view->sources_)) &&
           (!(view->flags_ & kAcceptsDestinations) ||
            copyTaken(destinations_, view->destinations_));
}

bool ConnectionEnd::AddView(ConnectionEnd* view)
{
    ViewPart* part = OwnViewPart();
    if (!part || part->views.Append(view) < 0)
        return false;
    if (FillView(view))
        return true;
    part->views.Remove(view);
    return false;
}

void ConnectionEnd::RemoveView(ConnectionEnd* view)
{
    if (viewPart_)
        viewPart_->views.Remove(view);
}

void ConnectionEnd::DestroyViews()
{
    while (viewPart_ && !viewPart_->views.IsEmpty())
    {
        ConnectionEnd* view = viewPart_->views.TakeLast();
        view->ForgetParent();
        if (view->flags_ & kOwnedView)
            view->DestroySelf();
    }
}

void ConnectionEnd::DestroySelf()
{
    flags_ |= kBeingDestroyed;
    KitDelete(this);
}

} // namespace kit
