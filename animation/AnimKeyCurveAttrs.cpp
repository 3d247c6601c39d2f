// Key storage: shared attribute records (copy-on-write, re-sharing), selection bits and the bulk
// filling that file readers use.
#include "animation/AnimKeyCurve.h"

#include "animation/KeyStorageGlobals.h"

#include <algorithm>
#include <cstring>

namespace kit
{

// Gives the slot a record with these contents in the cheapest way. If it already matches, nothing
// is done. If the slot is the only user of a non-default record, that record is written in place.
// Otherwise a fresh record is taken from the pool, and the old one is released only after the take
// succeeds, so a failed take leaves the slot as it was. Returns false only when the pool gives no
// record.
bool AnimKeyCurve::AssignAttr(KeySlot& slot, uint32_t flags, const KeyAttrData& data)
{
    KeyAttr* attr = slot.attr;
    if (attr && attr->SameContents(flags, data))
        return true;
    if (attr && attr->shareCount == 1 && attr != KeyStorageGlobals::DefaultAttr())
    {
        attr->flags = flags;
        attr->data = data;
        return true;
    }
    KeyAttr* fresh = KeyStorageGlobals::TakeAttr(flags, data);
    if (!fresh)
        return false;
    KeyStorageGlobals::ReleaseAttr(attr);
    slot.attr = fresh;
    return true;
}

// attr must be non-null, since its count is raised. Returning early when the slot already holds
// attr keeps the count from growing for a user it already has.
void AnimKeyCurve::ShareAttr(KeySlot& slot, KeyAttr* attr)
{
    if (slot.attr == attr)
        return;
    ++attr->shareCount;
    KeyStorageGlobals::ReleaseAttr(slot.attr);
    slot.attr = attr;
}

// Returns a record that this key alone uses and that may be written in place. A shared, default or
// missing record is replaced by a copy of what Attr(index) reads. On pool failure it returns
// nullptr and leaves the slot unchanged. The index is not checked here.
KeyAttr* AnimKeyCurve::PrivateAttr(int index)
{
    KeySlot& slot = Slot(index);
    KeyAttr* attr = slot.attr;
    if (attr && attr->shareCount == 1 && attr != KeyStorageGlobals::DefaultAttr())
        return attr;
    // A key without a record gets the default contents, as it reads.
    const KeyAttr& source = Attr(index);
    KeyAttr* copy = KeyStorageGlobals::TakeAttr(source.flags, source.data);
    if (!copy)
        return nullptr;
    KeyStorageGlobals::ReleaseAttr(attr);
    slot.attr = copy;
    return copy;
}

bool AnimKeyCurve::UnshareKeyAttr(int index)
{
    // The && stops an invalid index before PrivateAttr reaches Slot.
    return ValidIndex(index) && PrivateAttr(index);
}

// Negative indices are rejected. An index at or past count_ grows the curve.
bool AnimKeyCurve::SetKeyAttr(int index, uint32_t flags, const KeyAttrData& data)
{
    if (index < 0)
        return false;
    if (index < count_)
    {
        if (!AssignAttr(Slot(index), flags, data))
            return false;
        DropCache();
        RecordChange(KeyEvents::kWholeKey, index);
        return true;
    }
    // The record is taken before growing, so a failure in either step leaves count_ unchanged; the
    // taken record is released if growth fails.
    KeyAttr* attr = KeyStorageGlobals::TakeAttr(flags, data);
    if (!attr)
        return false;
    const int oldCount = count_;
    if (!ExtendWithDefaultKeys(index))
    {
        KeyStorageGlobals::ReleaseAttr(attr);
        return false;
    }
    Slot(index).attr = attr;
    count_ = index + 1;
    DropCache();
    // Two added events cover the grown span. For example, with count_ 3 and index 5, events at 3
    // and 5 make the pending range 3..5.
    RecordChange(KeyEvents::kKeyAdded, oldCount);
    RecordChange(KeyEvents::kKeyAdded, index);
    return true;
}

// Lets each key share its predecessor's record, or the default record, when the contents match, so
// equal neighbours end up on one record. Example: first 0, last 10, count_ 5 gives end = min(10,
// 3) + 1 = 4, so keys 1..4 are each compared with the one before.
void AnimKeyCurve::CoalesceKeyAttrs(int first, int last)
{
    KeyAttr* standard = KeyStorageGlobals::DefaultAttr();
    const int start = std::max(first, 0);
    const int end = std::min(last, count_ - 2) + 1; // the last key compared with the one before
    if (start >= end)
        return;
    // Block by block: each key is met once, its predecessor's record carried over.
    KeyAttr* a = Slot(start).attr;
    // The block pointer is looked up once per block. blockEnd stops at the block's last key or at
    // end, whichever comes first.
    for (int k = start + 1; k <= end;)
    {
        KeySlot* block = table_[unsigned(k) / kKeysPerBlock];
        const int blockStart = k - int(unsigned(k) % kKeysPerBlock);
        const int blockEnd = std::min(end, blockStart + kKeysPerBlock - 1);
        for (; k <= blockEnd; ++k)
        {
            KeySlot& next = block[k - blockStart];
            KeyAttr* b = next.attr;
            // Skipped when either key has no record, both already share one, or the key already
            // uses the default record.
            if (a && b && a != b && b != standard)
            {
                if (b->SameContents(*a))
                    ShareAttr(next, a);
                else if (b->SameContents(*standard))
                    ShareAttr(next, standard);
            }
            // The carried record is the one the key uses after any sharing, so a chain of equal
            // keys collapses onto the first one.
            a = next.attr;
        }
    }
}

// Splits keys first..last into runs of consecutive keys pointing at the same record, with missing
// records forming runs too. The edit is applied to a copy of each run's contents, and a write
// happens only when the copy differs. Example: a record shared by 5 keys, of which keys 2..4 form
// the run: a new record gets count 3 and the old one drops to 2. On pool failure it returns false,
// with earlier runs already changed and the cache not dropped.
template <class Edit> bool AnimKeyCurve::EditAttrRuns(int first, int last, uint32_t events, Edit edit)
{
    KeyAttr* standard = KeyStorageGlobals::DefaultAttr();
    for (int i = first; i <= last;)
    {
        KeyAttr* shared = Slot(i).attr;
        int end = i + 1;
        while (end <= last && Slot(end).attr == shared)
            ++end;
        const KeyAttr& source = Attr(i);
        uint32_t flags = source.flags;
        KeyAttrData data = source.data;
        edit(flags, data);
        if (flags != source.flags || std::memcmp(&data, &source.data, sizeof data) != 0)
        {
            const int run = end - i;
            // In-place editing is allowed only when the run holds every share of a non-default
            // record.
            if (shared && shared != standard && shared->shareCount == run)
            {
                shared->flags = flags;
                shared->data = data;
            }
            else
            {
                // One copy serves the whole run; the old record keeps its other users.
                KeyAttr* copy = KeyStorageGlobals::TakeAttr(flags, data);
                if (!copy)
                    return false;
                copy->shareCount = run;
                if (shared)
                    shared->shareCount -= run;
                for (int k = i; k < end; ++k)
                    Slot(k).attr = copy;
            }
            // An events value of 0 leaves recording to the caller.
            if (events)
                RecordChangeRange(events, i, end - 1);
        }
        i = end;
    }
    DropCache();
    return true;
}

// Counts the keys whose read contents carry kSelected; keys without a record are judged by the
// default contents.
int AnimKeyCurve::SelectedKeyCount() const
{
    int selected = 0;
    for (int i = 0; i < count_; ++i)
        selected += Attr(i).Has(KeyFlags::kSelected) ? 1 : 0;
    return selected;
}

bool AnimKeyCurve::SelectAllKeys()
{
    // The bracket makes the single kSelection record below reach listeners once, at EndChanges.
    BeginChanges();
    const bool done = EditAttrRuns(0, count_ - 1, 0, [](uint32_t& flags, KeyAttrData&) {
        // Selects the whole key and clears the side-only selection bits.
        flags = (flags | KeyFlags::kSelected) & ~(KeyFlags::kSelectLeft | KeyFlags::kSelectRight);
    });
    RecordChange(KeyEvents::kSelection, -1);
    EndChanges();
    return done;
}

bool AnimKeyCurve::UnselectKeys()
{
    BeginChanges();
    const bool done =
        EditAttrRuns(0, count_ - 1, KeyEvents::kSelection, [](uint32_t& flags, KeyAttrData&) {
            if (flags & KeyFlags::kSelected)
                flags &= ~KeyFlags::kSelectionMask;
        });
    EndChanges();
    return done;
}

bool AnimKeyCurve::HideAllTangents()
{
    // Not bracketed, so with delivery on, the one kSelection record is delivered at once. The edit
    // itself records nothing.
    const bool done = EditAttrRuns(0, count_ - 1, 0, [](uint32_t& flags, KeyAttrData&) {
        flags &= ~KeyFlags::kShowMask;
    });
    RecordChange(KeyEvents::kSelection, -1);
    return done;
}

// --- Bulk filling ---

bool AnimKeyCurve::SetKeyTimes(const int64_t* ticks, int count)
{
    // Rejects a negative count, or a null ticks pointer with a non-zero count, before any storage
    // is reserved.
    if (count < 0 || (count > 0 && !ticks) || !ReserveKeys(count, true))
        return false;
    for (int done = 0; done < count;)
    {
        // done stays a multiple of kKeysPerBlock, so table_[done / kKeysPerBlock] is the block
        // that begins at key done.
        const int chunk = std::min(count - done, kKeysPerBlock);
        KeySlot* keys = table_[done / kKeysPerBlock];
        for (int k = 0; k < chunk; ++k)
            keys[k].time = TimeValue(ticks[done + k]);
        done += chunk;
    }
    // Only times are written. count_ takes the new count once the fill is done, and the whole
    // range is recorded as added.
    count_ = count;
    if (count > 0)
        RecordChangeRange(KeyEvents::kKeyAdded, 0, count - 1);
    return true;
}

template <class Number> bool AnimKeyCurve::WriteValues(const Number* values, int count)
{
    // The count must equal count_ exactly. Each value is narrowed to float.
    if (count != count_ || (count > 0 && !values))
        return false;
    for (int done = 0; done < count;)
    {
        const int chunk = std::min(count - done, kKeysPerBlock);
        KeySlot* keys = table_[done / kKeysPerBlock];
        for (int k = 0; k < chunk; ++k)
            keys[k].value = float(values[done + k]);
        done += chunk;
    }
    DropCache();
    if (count > 0)
        RecordChangeRange(KeyEvents::kKeyValue, 0, count - 1);
    return true;
}

bool AnimKeyCurve::SetKeyValues(const float* values, int count)
{
    return WriteValues(values, count);
}

bool AnimKeyCurve::SetKeyValues(const double* values, int count)
{
    return WriteValues(values, count);
}

// Assigns records to keys from first onward. Run i covers list.keys[i] keys, or 1 key when keys is
// null, with flags list.flags[i] and four words from list.words, clipped at count_. Returns how
// many keys were given records. Example: first 2, count_ 6, runs of {1, 3, 5}: key 2 gets run 0;
// keys 3..5 share run 1 with count 3; run 2 finds no keys left. The result is 4.
int AnimKeyCurve::ShareAttrRuns(int first, const AttrRuns& runs)
{
    if (!ValidIndex(first))
        return 0;
    const AttrRuns list = runs; // a local copy stays in registers across the record allocations
    const int count = count_;
    KeySlot** const table = table_;
    int next = first;
    int given = 0;
    // Key next's place, stepped along instead of divided out for every key.
    unsigned block = unsigned(next) / kKeysPerBlock;
    unsigned place = unsigned(next) % kKeysPerBlock;
    // Gives key next its record, releasing any previous one, and advances place, block and next
    // together.
    const auto giveNextKey = [&](KeyAttr* attr)
    {
        KeySlot& slot = table[block][place];
        // Keys just given their times have no record yet: no call to release nothing.
        if (slot.attr)
            KeyStorageGlobals::ReleaseAttr(slot.attr);
        slot.attr = attr;
        if (++place == kKeysPerBlock)
        {
            place = 0;
            ++block;
        }
        ++next;
    };
    // Records come a row at a time where the pool allows: taken one by one, they cost more than
    // the rest of the work for a key of its own. No more are asked for than there are runs or
    // keys left, and a row's unused ones go back at the end.
    KeyAttr* row = nullptr;
    int rowLeft = 0;
    for (int i = 0; i < list.count && next < count; ++i)
    {
        const int32_t keys = list.keys ? list.keys[i] : 1;
        // Runs with zero or negative key counts assign nothing.
        if (keys <= 0)
            continue;
        if (rowLeft == 0)
            rowLeft = KeyStorageGlobals::TakeAttrRow(std::min(list.count - i, count - next), row);
        KeyAttr* attr = nullptr;
        if (rowLeft > 0)
        {
            // Built in the row's next slot with a count of 1.
            attr = ::new (row++) KeyAttr{list.flags[i], KeyAttrData(), 1};
            --rowLeft;
        }
        else if (!(attr = KeyStorageGlobals::TakeAttr(list.flags[i], KeyAttrData())))
            continue;
        if (list.words)
            std::memcpy(attr->data.words, list.words + size_t(i) * 4, sizeof attr->data.words);
        ++given;
        // The usual layout, a record for each key, needs no clipping.
        if (keys == 1)
        {
            giveNextKey(attr);
            continue;
        }
        // Example: next 4, count 6, keys 5 gives end = 4 + min(5, 2) = 6 and a count of 2.
        const int end = next + std::min(keys, count - next);
        attr->shareCount = end - next;
        while (next < end)
            giveNextKey(attr);
    }
    for (; rowLeft > 0; --rowLeft)
        KeyStorageGlobals::ReleaseAttr(::new (row++) KeyAttr{0, KeyAttrData{}, 1});
    if (given > 0)
    {
        DropCache();
        // given is the number of records handed out, passed on as the change count.
        RecordChangeRange(KeyEvents::kKeyAttr, first, next - 1, given);
    }
    return next - first;
}

int AnimKeyCurve::ShareAttrOverKeys(int first, int count, uint32_t flags, const KeyAttrData& data)
{
    // A single run of count keys, clipped to the keys left. A count of zero or less assigns
    // nothing and returns 0.
    return ShareAttrRuns(first, AttrRuns{&flags, data.words, &count, 1});
}

} // namespace kit
