// Key storage: blocks and table, adding, setting, copying and removing keys.
#include "animation/AnimKeyCurve.h"

#include "animation/KeyBlockAllocator.h"
#include "animation/KeyStorageGlobals.h"
#include "foundation/KitMemory.h"

#include <algorithm>
#include <cstring>

namespace kit
{

namespace
{

constexpr int kMaxTableEntries = AnimKeyCurve::kMaxKeyCount / AnimKeyCurve::kKeysPerBlock;

// Table entries for count keys: the inline one for a single block, else whole steps.
int TableEntriesFor(int count)
{
    // A count that fits one block needs the single inline table entry, and a count of zero needs
    // none. Larger counts round up to whole steps of kKeysPerTableStep keys. For example,
    // kKeysPerTableStep + 1 keys take two steps, which is 2 * kBlocksPerTableStep entries.
    if (count <= AnimKeyCurve::kKeysPerBlock)
        return count > 0 ? 1 : 0;
    const int steps =
        (count + AnimKeyCurve::kKeysPerTableStep - 1) / AnimKeyCurve::kKeysPerTableStep;
    return steps * AnimKeyCurve::kBlocksPerTableStep;
}

int BlocksFor(int count)
{
    // This is ceiling division. Zero keys need no block, kKeysPerBlock keys need one, and
    // kKeysPerBlock + 1 keys need two.
    return (count + AnimKeyCurve::kKeysPerBlock - 1) / AnimKeyCurve::kKeysPerBlock;
}

} // namespace

void AnimKeyCurve::InitGlobals()
{
    // The shared block allocator and attribute records come from here. When
    // KeyStorageGlobals::Blocks() returns null, block growth fails and freed blocks go to KitFree
    // instead.
    KeyStorageGlobals::Init();
}

void AnimKeyCurve::ReleaseGlobals()
{
    KeyStorageGlobals::Release();
}

TimeValue AnimKeyCurve::KeySeparation()
{
    // A function-local static, built on the first call and returned unchanged afterwards.
    static const TimeValue separation = TimeValue::FromSeconds(1e-5);
    return separation;
}

AnimKeyCurve::~AnimKeyCurve()
{
    // The keys are cleared, with their removal recorded, before the destroyed event. That event
    // carries -1 because it concerns no single key.
    ClearKeys();
    state_ |= kStateDeliver;
    RecordChange(KeyEvents::kDestroyed, -1);
}

AnimKeyCurve* AnimKeyCurve::Create()
{
    // Curves made here are released through Destroy, which pairs KitNew with KitDelete.
    return KitNew<AnimKeyCurve>();
}

void AnimKeyCurve::Destroy(AnimKeyCurve* curve)
{
    KitDelete(curve);
}

// --- Reading keys ---

AnimKeyData AnimKeyCurve::KeyDataAt(int index) const
{
    AnimKeyData key;
    // An invalid index yields a default-constructed AnimKeyData.
    if (!ValidIndex(index))
        return key;
    const KeySlot& slot = Slot(index);
    const KeyAttr& attr = Attr(index);
    key.time = slot.time;
    key.value = slot.value;
    key.flags = attr.flags;
    key.data = attr.data;
    return key;
}

TimeValue AnimKeyCurve::KeyTime(int index) const
{
    // Each reader falls back when the index is invalid: Infinite time here, 0 for value and flags,
    // and null for the record.
    return ValidIndex(index) ? Slot(index).time : TimeValue::Infinite();
}

float AnimKeyCurve::KeyValue(int index) const
{
    return ValidIndex(index) ? Slot(index).value : 0.0f;
}

uint32_t AnimKeyCurve::KeyFlagsAt(int index) const
{
    return ValidIndex(index) ? Attr(index).flags : 0;
}

const KeyAttr* AnimKeyCurve::KeyAttrOf(int index) const
{
    // This returns the slot's record pointer as stored, which may be null. SharedAttrOf reads such
    // a null as the default record.
    return ValidIndex(index) ? Slot(index).attr : nullptr;
}

// --- Blocks and table ---

bool AnimKeyCurve::GrowTable(int entries)
{
    // capacity_ is always entries * kKeysPerBlock, so the entry count is recovered from it. The
    // table only grows here.
    const int oldEntries = capacity_ / kKeysPerBlock;
    if (entries <= oldEntries)
        return true;
    // One entry uses the inline firstEntry_ with no allocation. This is reached only when no table
    // exists yet.
    if (entries == 1)
    {
        table_ = &firstEntry_;
        capacity_ = kKeysPerBlock;
        return true;
    }
    // The allocation is zeroed, so block pointers beyond the old entries start null. If it fails,
    // the old table stays untouched.
    auto table = static_cast<KeySlot**>(KitCalloc(size_t(entries), sizeof(KeySlot*)));
    if (!table)
        return false;
    if (table_)
    {
        // The entries are copied before FreeTable, because FreeTable clears firstEntry_, where the
        // inline table's only entry lives, and resets capacity_. capacity_ is restored below.
        std::memcpy(table, table_, size_t(oldEntries) * sizeof(KeySlot*));
        FreeTable();
    }
    table_ = table;
    capacity_ = entries * kKeysPerBlock;
    return true;
}

void AnimKeyCurve::FreeTable()
{
    // The inline table is a member and is never freed. Blocks are not touched here, so callers
    // free them first.
    if (table_ != &firstEntry_)
        KitFree(table_);
    table_ = nullptr;
    firstEntry_ = nullptr;
    capacity_ = 0;
}

size_t AnimKeyCurve::BytesForKeys(int keys)
{
    // A first block holding fewer than kKeysPerBlock keys is sized to exactly those keys. Anything
    // larger takes a full block.
    return keys < kKeysPerBlock ? size_t(keys) * sizeof(KeySlot) : KeyBlockAllocator::kBlockBytes;
}

size_t AnimKeyCurve::BlockBytes(int block) const
{
    // Only block 0 can be short. GiveBack must receive the same size the block was taken with.
    return block == 0 ? BytesForKeys(firstBlockKeys_) : KeyBlockAllocator::kBlockBytes;
}

bool AnimKeyCurve::ResizeFirstBlock(int keys)
{
    KeyBlockAllocator* blocks = KeyStorageGlobals::Blocks();
    void* block = blocks ? blocks->TakeBlock(BytesForKeys(keys)) : nullptr;
    if (!block)
        return false;
    // lastBlock_ is -1 or 0 here, because GrowBlocks resizes a short first block before adding
    // others. The old block is given back using its old size, read before firstBlockKeys_ changes
    // below.
    if (lastBlock_ == 0)
    {
        std::memcpy(block, static_cast<void*>(table_[0]), size_t(count_) * sizeof(KeySlot));
        blocks->GiveBack(table_[0], BlockBytes(0));
    }
    table_[0] = static_cast<KeySlot*>(block);
    lastBlock_ = 0;
    // A request above kKeysPerBlock still records a full block, never more.
    firstBlockKeys_ = std::min(keys, kKeysPerBlock);
    return true;
}

bool AnimKeyCurve::GrowBlocks(int count, bool exact)
{
    // KeysInBlocks is the room already held.
    if (count <= KeysInBlocks())
        return true;
    // A missing or short first block comes first: exact for a reservation, whole for key-by-key
    // growth, which so replaces a short block once.
    const bool firstBlockShort = lastBlock_ < 0 || firstBlockKeys_ < kKeysPerBlock;
    if (firstBlockShort &&
        !ResizeFirstBlock(exact ? std::min(count, kKeysPerBlock) : kKeysPerBlock))
        return false;
    // For example, count = kKeysPerBlock + 1 gives BlocksFor = 2, so blocks up to index 1 must
    // exist.
    const int lastNeeded = BlocksFor(count) - 1;
    KeyBlockAllocator* blocks = KeyStorageGlobals::Blocks();
    // The table must already have an entry for each block written here. If allocation fails
    // partway, the blocks taken so far stay in the table.
    while (lastBlock_ < lastNeeded)
    {
        void* block = blocks ? blocks->TakeBlock() : nullptr;
        if (!block)
            return false;
        table_[++lastBlock_] = static_cast<KeySlot*>(block);
    }
    return true;
}

bool AnimKeyCurve::ReserveRoom(int count, bool exact)
{
    // Counts above kMaxKeyCount or below zero are refused before anything is allocated.
    if (count < 0 || count > kMaxKeyCount)
        return false;
    // The table grows first, since GrowBlocks stores block pointers in its entries.
    return GrowTable(TableEntriesFor(count)) && GrowBlocks(count, exact);
}

bool AnimKeyCurve::GrowForMore(int added)
{
    // The bound is checked by subtraction, so count_ + added cannot overflow.
    if (added > kMaxKeyCount - count_)
        return false;
    const int keys = count_ + added;
    // Appends double the table, so that filling a curve key by key copies the table a
    // logarithmic number of times.
    const int needed = TableEntriesFor(keys);
    if (needed > capacity_ / kKeysPerBlock)
    {
        const int entries = capacity_ / kKeysPerBlock;
        // Doubling starts at kBlocksPerTableStep and stops at kMaxTableEntries.
        const int doubled = std::min(kMaxTableEntries, std::max(entries * 2, kBlocksPerTableStep));
        // The table never drops below what is needed. A need of one keeps the inline entry rather
        // than a doubled table.
        if (!GrowTable(needed > 1 ? std::max(doubled, needed) : needed))
            return false;
    }
    // Passing false makes a short first block get replaced by a full one.
    return GrowBlocks(keys, false);
}

bool AnimKeyCurve::ReserveKeys(int count, bool clear)
{
    // An exact reservation sizes a small first block to the count itself.
    const bool reserved = ReserveRoom(count, true);
    // Clearing happens even when the reservation failed. The result is reported afterwards.
    if (clear)
    {
        ReleaseAllAttrs();
        ZeroSlots(0, count_);
        count_ = 0;
    }
    DropCache();
    return reserved;
}

bool AnimKeyCurve::ReserveKeysUnlessLocked(int count, bool clear)
{
    // Any lock bit set leaves the curve untouched and reports success.
    return LockBits() != 0 || ReserveKeys(count, clear);
}

void AnimKeyCurve::ReleaseAllAttrs()
{
    // Block by block: no division per key.
    for (int done = 0, block = 0; done < count_; ++block)
    {
        KeySlot* keys = table_[block];
        const int n = std::min(count_ - done, kKeysPerBlock);
        for (int k = 0; k < n; ++k)
        {
            // This balances the share taken when the key was stored.
            KeyStorageGlobals::ReleaseAttr(keys[k].attr);
            // Nulled so that nothing releases this record a second time.
            keys[k].attr = nullptr;
        }
        done += n;
    }
}

void AnimKeyCurve::FreeBlocksFrom(int block)
{
    KeyBlockAllocator* blocks = KeyStorageGlobals::Blocks();
    // Blocks are freed from the last one down to the given block.
    for (; lastBlock_ >= block; --lastBlock_)
    {
        if (blocks)
            blocks->GiveBack(table_[lastBlock_], BlockBytes(lastBlock_));
        else
            KitFree(table_[lastBlock_]);
        table_[lastBlock_] = nullptr;
    }
    // With no block left, the next growth treats the first block as missing.
    if (lastBlock_ < 0)
        firstBlockKeys_ = 0;
}

void AnimKeyCurve::ClearKeys()
{
    const int oldCount = count_;
    if (!table_ && count_ == 0 && depth_ == 0 && listeners_.IsEmpty())
    {
        // Already empty, outside a bracket, with no one to tell (a curve about to be read):
        // what the bracket below leaves, without opening it.
        changeCounter_ += 1;
        DiscardPendingChanges();
        state_ |= kStateDeliver;
        DropCache();
        return;
    }
    // Keys and blocks live behind the table: a curve without one holds nothing to give back.
    if (table_)
    {
        ReleaseAllAttrs();
        // Blocks are freed before FreeTable, because freeing them reads the table's entries.
        FreeBlocksFrom(0);
        FreeTable();
    }
    BeginChanges();
    count_ = 0;
    // A curve that was already empty still records this removal inside the bracket.
    RecordChangeRange(KeyEvents::kKeyRemoved, 0, oldCount);
    EndChanges();
    DropCache();
}

void AnimKeyCurve::TrimStorage()
{
    const int blocksNeeded = BlocksFor(count_);
    FreeBlocksFrom(blocksNeeded);
    // A smaller block or table that cannot be had leaves the larger one in place.
    if (blocksNeeded == 1 && count_ < firstBlockKeys_)
        ResizeFirstBlock(count_);
    const int entries = TableEntriesFor(count_);
    if (entries == 0)
        FreeTable();
    else if (entries == 1 && table_ != &firstEntry_)
    {
        // The only block pointer is saved inline before the heap table is freed.
        firstEntry_ = table_[0];
        KitFree(table_);
        table_ = &firstEntry_;
        capacity_ = kKeysPerBlock;
    }
    else if (entries < capacity_ / kKeysPerBlock)
    {
        if (auto table = static_cast<KeySlot**>(KitCalloc(size_t(entries), sizeof(KeySlot*))))
        {
            // Only the first blocksNeeded entries still point at blocks, so only those are copied.
            std::memcpy(table, table_, size_t(blocksNeeded) * sizeof(KeySlot*));
            KitFree(table_);
            table_ = table;
            capacity_ = entries * kKeysPerBlock;
        }
    }
    CoalesceKeyAttrs(0, count_);
}

// --- Moving keys within the blocks ---

void AnimKeyCurve::MoveKeysUp(int from, int to, int n)
{
    // From the end backwards, so that no key is overwritten before it has moved.
    while (n > 0)
    {
        const int sourceLast = from + n - 1;
        const int targetLast = to + n - 1;
        // Each chunk stops at a block start on both the source and target side, so one memmove
        // never crosses blocks. For example, from = B-2, to = B, n = 4 (B = kKeysPerBlock) moves
        // keys B and B+1 first, then B-2 and B-1.
        const int chunk = std::min(
            {n, sourceLast % kKeysPerBlock + 1, targetLast % kKeysPerBlock + 1});
        std::memmove(static_cast<void*>(&Slot(targetLast - chunk + 1)), &Slot(sourceLast - chunk + 1),
                     size_t(chunk) * sizeof(KeySlot));
        n -= chunk;
    }
}

void AnimKeyCurve::MoveKeysDown(int to, int from, int n)
{
    while (n > 0)
    {
        // Chunks are capped by the room left in both current blocks, moving from front to back.
        // This order is safe because the target lies below the source.
        const int chunk = std::min(
            {n, kKeysPerBlock - to % kKeysPerBlock, kKeysPerBlock - from % kKeysPerBlock});
        std::memmove(static_cast<void*>(&Slot(to)), &Slot(from), size_t(chunk) * sizeof(KeySlot));
        to += chunk;
        from += chunk;
        n -= chunk;
    }
}

void AnimKeyCurve::ZeroSlots(int from, int n)
{
    while (n > 0)
    {
        const int chunk = std::min(n, kKeysPerBlock - from % kKeysPerBlock);
        // Zeroing also nulls the attr pointers. Callers release those records before zeroing.
        std::memset(static_cast<void*>(&Slot(from)), 0, size_t(chunk) * sizeof(KeySlot));
        from += chunk;
        n -= chunk;
    }
}

bool AnimKeyCurve::InsertSlot(int index, TimeValue time, float value, KeyAttr* attr)
{
    // The caller hands over one share of attr, so a failed growth releases it here.
    if (count_ >= KeysInBlocks() && !GrowForOneMore())
    {
        KeyStorageGlobals::ReleaseAttr(attr);
        return false;
    }
    // Keys from index upward shift by one before count_ grows. Slots up to count_ must already be
    // in blocks.
    MoveKeysUp(index, index + 1, count_ - index);
    ++count_;
    // No change is recorded here. Callers record the change themselves.
    Slot(index) = KeySlot{time, attr, value};
    DropCache();
    return true;
}

bool AnimKeyCurve::ExtendWithDefaultKeys(int index)
{
    // Room is reserved for the keys up to and including index.
    if (index >= kMaxKeyCount || !ReserveRoom(index + 1, false))
        return false;
    KeyAttr* standard = KeyStorageGlobals::DefaultAttr();
    // Each gap slot count_..index-1 gets the default record with one share each.
    for (int i = count_; i < index; ++i)
    {
        ++standard->shareCount;
        Slot(i).attr = standard;
    }
    // The caller fills slot index and raises count_ past it.
    count_ = index;
    return true;
}

// --- Adding keys ---

AnimKeyCurve::KeyPosition AnimKeyCurve::Locate(int64_t ticks, int* hint)
{
    // Callers guarantee count_ > 0, since the clamp below needs n - 1 >= 0.
    int& found = hint ? *hint : searchHint_;
    const int n = count_;
    const int start = std::clamp(found, 0, n - 1);
    // The search walks from the hint. It returns {last key at or before ticks, first key at or
    // after ticks}, and the two are equal only on an exact match. For keys at 10, 20 and 30 ticks,
    // 25 gives {1,2}, 5 gives {-1,0}, and 40 gives {2,3}.
    const int64_t startTicks = Ticks(start);
    if (ticks == startTicks)
    {
        found = start;
        return {start, start};
    }
    if (ticks < startTicks)
    {
        for (int k = start - 1; k >= 0; --k)
        {
            const int64_t keyTicks = Ticks(k);
            if (ticks >= keyTicks)
            {
                found = k;
                return {k, ticks == keyTicks ? k : k + 1};
            }
        }
        found = 0;
        return {-1, 0};
    }
    for (int k = start + 1; k < n; ++k)
    {
        const int64_t keyTicks = Ticks(k);
        if (ticks <= keyTicks)
        {
            found = k;
            return {ticks == keyTicks ? k : k - 1, k};
        }
    }
    found = n;
    return {n - 1, n};
}

int AnimKeyCurve::AddKey(TimeValue time, const AnimKeyData& key, int* hint)
{
    DropCache();
    KeyPosition position{-1, 0};
    if (count_ > 0)
    {
        position = Locate(time.Ticks(), hint);
        // A key already at this tick is replaced in place rather than duplicated.
        if (position.IsKey())
        {
            AnimKeyData replacement = key;
            replacement.time = time;
            return SetKeyAt(position.lower, replacement) ? position.lower : -1;
        }
    }
    // A fresh record with one share. If insertion fails, InsertSlot releases it.
    KeyAttr* attr = KeyStorageGlobals::TakeAttr(key.flags, key.data);
    if (!attr || !InsertSlot(position.upper, time, key.value, attr))
        return -1;
    (hint ? *hint : searchHint_) = position.upper;
    // A new key records both a whole-key change and an addition.
    RecordChange(KeyEvents::kWholeKey, position.upper);
    RecordChange(KeyEvents::kKeyAdded, position.upper);
    return position.upper;
}

KeyAttr* AnimKeyCurve::SharedAttrOf(const AnimKeyCurve& other, int otherIndex)
{
    KeyAttr* attr = other.Slot(otherIndex).attr;
    // A null record in the source curve stands for the default record.
    return attr ? attr : KeyStorageGlobals::DefaultAttr();
}

int AnimKeyCurve::AddKeyFromCurve(TimeValue time, const AnimKeyCurve& other, int otherIndex,
                                  int* hint)
{
    if (!other.ValidIndex(otherIndex))
        return -1;
    KeyAttr* attr = SharedAttrOf(other, otherIndex);
    const float value = other.Value(otherIndex);
    DropCache();
    KeyPosition position{-1, 0};
    if (count_ > 0)
    {
        position = Locate(time.Ticks(), hint);
        if (position.IsKey())
        {
            KeySlot& slot = Slot(position.lower);
            // The time has the same ticks as the existing key, so its neighbours need no check.
            slot.time = time;
            slot.value = value;
            ShareAttr(slot, attr);
            RecordChange(KeyEvents::kWholeKey, position.lower);
            return position.lower;
        }
    }
    // The share is taken before insertion, since InsertSlot releases it on failure.
    ++attr->shareCount;
    if (!InsertSlot(position.upper, time, value, attr))
        return -1;
    (hint ? *hint : searchHint_) = position.upper;
    RecordChange(KeyEvents::kKeyAdded, position.upper);
    return position.upper;
}

int AnimKeyCurve::AddKeyEvaluated(TimeValue time, int* hint)
{
    AnimKeyData key;
    key.time = time;
    // The new key carries the value the curve evaluates to at that time, with default flags and
    // data.
    key.value = Evaluate(time, hint);
    return AddKey(time, key, hint);
}

bool AnimKeyCurve::AcceptsAppendAt(TimeValue time) const
{
    // A time equal to the last key's time is accepted.
    return count_ == 0 || time >= Slot(count_ - 1).time;
}

int AnimKeyCurve::AppendKey(TimeValue time, float value)
{
    if (!AcceptsAppendAt(time) || (count_ >= KeysInBlocks() && !GrowForOneMore()))
        return -1;
    KeyAttr* standard = KeyStorageGlobals::DefaultAttr();
    ++standard->shareCount;
    Slot(count_) = KeySlot{time, standard, value};
    // Only the change counter moves here. No change is recorded for listeners.
    ++changeCounter_;
    DropCache();
    // The new key's index is returned, then count_ is raised.
    return count_++;
}

int AnimKeyCurve::AppendWithAttr(TimeValue time, float value, KeyAttr* attr)
{
    // Time order is left to the callers. One share of attr is owned here and released on failure.
    if (count_ >= KeysInBlocks() && !GrowForOneMore())
    {
        KeyStorageGlobals::ReleaseAttr(attr);
        return -1;
    }
    const int index = count_++;
    Slot(index) = KeySlot{time, attr, value};
    DropCache();
    RecordChange(KeyEvents::kKeyAdded, index);
    return index;
}

int AnimKeyCurve::AppendKeyFromCurve(TimeValue time, const AnimKeyCurve& other, int otherIndex)
{
    if (!other.ValidIndex(otherIndex) || !AcceptsAppendAt(time))
        return -1;
    KeyAttr* attr = SharedAttrOf(other, otherIndex);
    // The share is taken first. AppendWithAttr releases it if growth fails.
    ++attr->shareCount;
    return AppendWithAttr(time, other.Value(otherIndex), attr);
}

int AnimKeyCurve::AppendKeysFromCurve(const AnimKeyCurve& other, int first, int count)
{
    // Only the first source key is checked against this curve's end, and the rest follow the
    // source's own order. The 64-bit sum keeps the room check from overflowing.
    if (first < 0 || count <= 0 || count > other.count_ - first ||
        !AcceptsAppendAt(other.Slot(first).time) ||
        (count_ + int64_t(count) > KeysInBlocks() && !GrowForMore(count)))
        return -1;
    const int start = count_;
    // Neighbouring keys mostly share a record: its count is raised once per run.
    KeyAttr* runAttr = nullptr;
    int run = 0;
    for (int k = 0; k < count; ++k)
    {
        const KeySlot& source = other.Slot(first + k);
        KeyAttr* attr = SharedAttrOf(other, first + k);
        if (attr != runAttr)
        {
            if (runAttr)
                runAttr->shareCount += run;
            runAttr = attr;
            run = 0;
        }
        ++run;
        Slot(start + k) = KeySlot{source.time, attr, source.value};
    }
    // For example, source records A, A, B, B, B raise A's count by 2 and B's by 3.
    runAttr->shareCount += run;
    count_ += count;
    DropCache();
    // The whole appended range is recorded as a single addition.
    RecordChangeRange(KeyEvents::kKeyAdded, start, count_ - 1);
    return start;
}

int AnimKeyCurve::AppendKeyData(const AnimKeyData& key)
{
    if (!AcceptsAppendAt(key.time))
        return -1;
    // Reuse is tried first with the last key's record, then with the default record. Only when
    // neither has matching contents is a new record taken.
    KeyAttr* attr = count_ > 0 ? Slot(count_ - 1).attr : nullptr;
    if (!attr || !attr->SameContents(key.flags, key.data))
    {
        attr = KeyStorageGlobals::DefaultAttr();
        if (!attr->SameContents(key.flags, key.data))
            attr = nullptr;
    }
    if (attr)
        ++attr->shareCount;
    else if (!(attr = KeyStorageGlobals::TakeAttr(key.flags, key.data)))
        return -1;
    return AppendWithAttr(key.time, key.value, attr);
}

// --- Setting keys ---

bool AnimKeyCurve::FitsBetweenNeighbours(int index, TimeValue time) const
{
    // The time must be strictly after the previous key and strictly before the next. For keys at
    // 10, 20 and 30, index 1 accepts only times between 10 and 30 exclusive.
    if (index > 0 && !(Slot(index - 1).time < time))
        return false;
    return index >= count_ - 1 || time < Slot(index + 1).time;
}

bool AnimKeyCurve::SetKeyAt(int index, const AnimKeyData& key)
{
    if (!ValidIndex(index) || !FitsBetweenNeighbours(index, key.time))
        return false;
    KeySlot& slot = Slot(index);
    // If the record cannot be assigned, time and value are left unwritten.
    if (!AssignAttr(slot, key.flags, key.data))
        return false;
    slot.time = key.time;
    slot.value = key.value;
    DropCache();
    RecordChange(KeyEvents::kWholeKey, index);
    return true;
}

bool AnimKeyCurve::CopyKeyAt(int index, const AnimKeyCurve& other, int otherIndex)
{
    if (index < 0 || !other.ValidIndex(otherIndex))
        return false;
    const TimeValue time = other.Slot(otherIndex).time;
    const float value = other.Value(otherIndex);
    KeyAttr* attr = SharedAttrOf(other, otherIndex);
    // An index inside the curve overwrites that key. An index past the end appends.
    if (index < count_)
    {
        if (!FitsBetweenNeighbours(index, time))
            return false;
        KeySlot& slot = Slot(index);
        slot.time = time;
        slot.value = value;
        ShareAttr(slot, attr);
        DropCache();
        RecordChange(KeyEvents::kWholeKey, index);
        return true;
    }
    // An appended key must come strictly after the current last key.
    if (count_ > 0 && !(Slot(count_ - 1).time < time))
        return false;
    const int oldCount = count_;
    // For example, with two keys and index 5, slots 2 to 4 get default keys, slot 5 gets the copy,
    // and count_ becomes 6.
    if (!ExtendWithDefaultKeys(index))
        return false;
    // The share is taken only after extension succeeded, so a failure leaks nothing.
    ++attr->shareCount;
    Slot(index) = KeySlot{time, attr, value};
    count_ = index + 1;
    DropCache();
    // The two records mark the first and last of the added slots.
    RecordChange(KeyEvents::kKeyAdded, oldCount);
    RecordChange(KeyEvents::kKeyAdded, index);
    return true;
}

// --- Removing keys ---

bool AnimKeyCurve::DropKey(int index)
{
    if (!ValidIndex(index))
        return false;
    BeginChanges();
    if (count_ == 1)
    {
        // Dropping the only key leaves its value as the curve's default value.
        defaultValue_ = Value(0);
        RecordChange(KeyEvents::kDefaultValue, -1);
    }
    const bool keepsFollower = index < count_ - 1;
    // The follower's left tangent is read while the dropped key is still in place. It is written
    // back to the follower at its new index.
    const KeyTangentInfo followerLeft = keepsFollower ? LeftTangentOfKey(index + 1) : KeyTangentInfo{};
    KeyStorageGlobals::ReleaseAttr(Slot(index).attr);
    MoveKeysDown(index, index + 1, count_ - index - 1);
    --count_;
    // The vacated last slot is zeroed so that no stale record pointer remains.
    ZeroSlots(count_, 1);
    if (keepsFollower)
        SetLeftTangent(index, followerLeft, false);
    DropCache();
    RecordChange(KeyEvents::kKeyRemoved, index);
    EndChanges();
    return true;
}

bool AnimKeyCurve::DropKeyRange(int first, int last)
{
    if (count_ == 0)
        return false;
    // An empty range succeeds without changes. An out-of-range bound or an empty curve fails.
    if (first > last)
        return true;
    if (first < 0 || last >= count_)
        return false;
    if (first == last)
        return DropKey(first);
    if (first == 0 && last == count_ - 1)
    {
        // The first value is read before ClearKeys discards it.
        const float firstValue = Value(0);
        ClearKeys();
        defaultValue_ = firstValue;
        RecordChange(KeyEvents::kDefaultValue, -1);
        return true;
    }
    BeginChanges();
    const bool keepsFollower = last < count_ - 1;
    const KeyTangentInfo followerLeft = keepsFollower ? LeftTangentOfKey(last + 1) : KeyTangentInfo{};
    for (int i = first; i <= last; ++i)
        KeyStorageGlobals::ReleaseAttr(Slot(i).attr);
    const int removed = last - first + 1;
    MoveKeysDown(first, last + 1, count_ - last - 1);
    count_ -= removed;
    ZeroSlots(count_, removed);
    // The blocks a long range emptied go back; the others stay reserved.
    const int emptied = std::max(0, (last + 1) / kKeysPerBlock - first / kKeysPerBlock - 1);
    // Blocks still needed by the remaining keys are never freed.
    FreeBlocksFrom(std::max(BlocksFor(count_), lastBlock_ + 1 - emptied));
    if (keepsFollower)
        SetLeftTangent(first, followerLeft, false);
    DropCache();
    RecordChange(KeyEvents::kKeyRemoved, first);
    RecordChange(KeyEvents::kKeyRemoved, last);
    EndChanges();
    return true;
}

bool AnimKeyCurve::DropKeys(const KitArray<int>& indices)
{
    const int dropCount = indices.Count();
    // Indices must be valid and strictly ascending. Otherwise nothing changes.
    for (int i = 0; i < dropCount; ++i)
        if (!ValidIndex(indices[i]) || (i > 0 && indices[i] <= indices[i - 1]))
            return false;
    if (dropCount == 0)
        return true;
    if (dropCount == count_)
        return DropKeyRange(0, count_ - 1);
    // The keys go from the last, as DropKey would take them (a follower's tangent is read from
    // the key just dropped before it), but each kept key moves once: the kept keys above the one
    // being dropped wait at the end of the storage, and the few a drop reads (the follower and
    // the keys after it) are lent back next to it for the drop.
    constexpr int kLent = 3;
    BeginChanges();
    const int total = count_;
    int waiting = total; // first slot of the kept keys above
    int top = total - 1; // the highest key not yet dropped or waiting
    for (int i = dropCount - 1; i >= 0; --i)
    {
        const int index = indices[i];
        // The kept keys between this drop and the one dropped before it join the waiting run.
        const int kept = top - index;
        MoveKeysUp(index + 1, waiting - kept, kept);
        waiting -= kept;
        top = index - 1;
        const int above = total - waiting;
        const int lent = std::min(kLent, above);
        MoveKeysDown(index + 1, waiting, lent);
        // count_ counts every waiting key as if it followed index, though only the lent ones sit
        // next to it.
        count_ = index + 1 + above;
        const KeyTangentInfo followerLeft = above > 0 ? LeftTangentOfKey(index + 1) : KeyTangentInfo{};
        KeyStorageGlobals::ReleaseAttr(Slot(index).attr);
        MoveKeysDown(index, index + 1, lent);
        --count_;
        if (above > 0)
            SetLeftTangent(index, followerLeft, false);
        RecordChange(KeyEvents::kKeyRemoved, index);
        // The lent keys return to the front of the waiting run, carrying any tangent the drop set.
        // For keys 0 to 5 with drops {1, 4}, the end result is 0, 2, 3, 5.
        MoveKeysUp(index, waiting, lent);
    }
    // The waiting run closes up behind the lowest key left. No block is freed here.
    MoveKeysDown(top + 1, waiting, total - waiting);
    ZeroSlots(count_, total - count_);
    DropCache();
    EndChanges();
    return true;
}

bool AnimKeyCurve::DropKeysInTimeRange(TimeValue t0, TimeValue t1, bool inclusive)
{
    if (count_ == 0)
        return false;
    const KeyPosition from = Locate(t0.Ticks(), nullptr);
    const KeyPosition to = Locate(t1.Ticks(), nullptr);
    // Exclusive bounds skip a key lying exactly on t0 or t1. For keys at 10, 20 and 30, dropping
    // exclusively from 10 to 30 removes only the key at 20. If t0 > t1, nothing is dropped and the
    // call returns true.
    const int first = from.IsKey() && !inclusive ? from.upper + 1 : from.upper;
    const int last = to.IsKey() && !inclusive ? to.lower - 1 : to.lower;
    return DropKeyRange(first, last);
}

// --- Curve settings and copies ---

void AnimKeyCurve::SetDefaultValue(float value)
{
    defaultValue_ = value;
    RecordChange(KeyEvents::kDefaultValue, -1);
}

void AnimKeyCurve::SetColour(float red, float green, float blue)
{
    // Colour changes record nothing and leave the cache alone.
    colour_[0] = red;
    colour_[1] = green;
    colour_[2] = blue;
}

void AnimKeyCurve::SettingsChanged()
{
    DropCache();
    // Every extrapolation setter ends here, recording a key-attribute change for the whole curve.
    RecordChange(KeyEvents::kKeyAttr, -1);
}

void AnimKeyCurve::SetPreExtrapolationType(int32_t type)
{
    preType_ = type;
    SettingsChanged();
}

void AnimKeyCurve::SetPreExtrapolationCount(uint32_t count)
{
    preCount_ = count;
    SettingsChanged();
}

void AnimKeyCurve::SetPostExtrapolationType(int32_t type)
{
    postType_ = type;
    SettingsChanged();
}

void AnimKeyCurve::SetPostExtrapolationCount(uint32_t count)
{
    postCount_ = count;
    SettingsChanged();
}

void AnimKeyCurve::SetExtrapolation(int32_t preType, uint32_t preCount, int32_t postType,
                                    uint32_t postCount)
{
    // With listeners present, each setting records its own change.
    if (!listeners_.IsEmpty())
    {
        // Listeners see each setting arrive.
        SetPreExtrapolationType(preType);
        SetPreExtrapolationCount(preCount);
        SetPostExtrapolationType(postType);
        SetPostExtrapolationCount(postCount);
        return;
    }
    preType_ = preType;
    preCount_ = preCount;
    postType_ = postType;
    postCount_ = postCount;
    DropCache();
    // Without listeners, one grouped record replaces the four.
    RecordChangeRange(KeyEvents::kKeyAttr, -1, -1, 4);
}

void AnimKeyCurve::CopySettingsFrom(const AnimKeyCurve& other)
{
    std::copy(other.colour_, other.colour_ + 3, colour_);
    userValue_ = other.userValue_;
    // The cached evaluation is copied too. defaultValue_ is left to the callers.
    cachedTime_ = other.cachedTime_;
    cachedValue_ = other.cachedValue_;
    preType_ = other.preType_;
    preCount_ = other.preCount_;
    postType_ = other.postType_;
    postCount_ = other.postCount_;
}

bool AnimKeyCurve::CopyKeysFrom(const AnimKeyCurve& other, bool withKeys)
{
    const bool self = &other == this;
    BeginChanges();
    // Copying from itself clears nothing and copies no keys.
    if (!self)
        ClearKeys();
    const bool copiesKeys = withKeys && !self && other.count_ > 0;
    defaultValue_ = other.defaultValue_;
    bool copied = true;
    if (!copiesKeys)
        RecordChange(KeyEvents::kDefaultValue, -1);
    else if (!ReserveRoom(other.count_, true))
        copied = false;
    else
    {
        for (int i = 0; i < other.count_; ++i)
        {
            const KeySlot& source = other.Slot(i);
            // Slots are copied whole, and each non-null record gains one share. A null record
            // stays null.
            if (source.attr)
                ++source.attr->shareCount;
            Slot(i) = source;
        }
        count_ = other.count_;
        RecordChangeRange(KeyEvents::kKeyAdded, 0, count_ - 1);
    }
    CopySettingsFrom(other);
    RecordChange(KeyEvents::kKeyAttr, -1);
    EndChanges();
    return copied;
}

void AnimKeyCurve::TakeKeysFrom(AnimKeyCurve& other)
{
    if (&other == this)
    {
        // Taking from itself goes through CopyKeysFrom, which leaves the keys in place.
        CopyKeysFrom(other, true);
        return;
    }
    BeginChanges();
    ClearKeys();
    defaultValue_ = other.defaultValue_;
    if (other.count_ == 0)
        RecordChange(KeyEvents::kDefaultValue, -1);
    else
    {
        // The records change hands with their share counts as they are.
        firstEntry_ = other.firstEntry_;
        // An inline source table is redirected to this curve's own firstEntry_, copied above. It
        // must not point into the other curve, whose entry is reset below.
        table_ = other.table_ == &other.firstEntry_ ? &firstEntry_ : other.table_;
        capacity_ = other.capacity_;
        lastBlock_ = other.lastBlock_;
        firstBlockKeys_ = other.firstBlockKeys_;
        count_ = other.count_;
        other.table_ = nullptr;
        other.firstEntry_ = nullptr;
        other.capacity_ = 0;
        // The other curve is left empty, with no first block, so its next growth starts fresh.
        other.lastBlock_ = -1;
        other.firstBlockKeys_ = 0;
        other.count_ = 0;
        RecordChangeRange(KeyEvents::kKeyAdded, 0, count_ - 1);
    }
    CopySettingsFrom(other);
    // The other curve records nothing. Only its cache is dropped.
    other.DropCache();
    RecordChange(KeyEvents::kKeyAttr, -1);
    EndChanges();
}

AnimKeyCurve* AnimKeyCurve::CloneSpan(TimeValue start, TimeValue end) const
{
    AnimKeyCurve* clone = Create();
    if (!clone)
        return nullptr;
    if (start == TimeValue::MinusInfinite() && end == TimeValue::Infinite())
    {
        // A full span copies the keys and settings. If the copy fails, the clone is destroyed.
        if (!clone->CopyKeysFrom(*this, true))
        {
            Destroy(clone);
            return nullptr;
        }
        return clone;
    }
    // For any other span, the clone takes only these fields from this curve.
    clone->defaultValue_ = defaultValue_;
    clone->userValue_ = userValue_;
    clone->cachedTime_ = cachedTime_;
    clone->cachedValue_ = cachedValue_;
    clone->changeCounter_ = changeCounter_;
    return clone;
}

} // namespace kit
