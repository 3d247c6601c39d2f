/*
 * Keeps one saturating count per page over a range whose start is rounded down to a page boundary.
 * AddRecord raises the counts a record touches, and ReleaseRecord lowers them and grows a pending
 * run from the pages that reach zero. NextUnread finds pages no record was added to. Start must
 * come first: until then PagesOf rejects every range, so adding and releasing do nothing.
 */
#include "fileio/PageReadCounts.h"

#include <algorithm>

namespace kit
{

bool PageReadCounts::Start(uint64_t begin, uint64_t end, uint64_t pageSize, uint64_t minRunBytes)
{
    Stop();
    // The power-of-two test lets the base be found with a mask. A failed Start leaves the object
    // stopped, since Stop already ran.
    if (end <= begin || pageSize == 0 || (pageSize & (pageSize - 1)) != 0)
        return false;
    const uint64_t base = begin & ~(pageSize - 1);
    // Example: begin 5000, end 13000 and page 4096 give base 4096 and (13000 - 4096 + 4095) / 4096
    // = 3 pages, the last of which reaches past end.
    const uint64_t pages = (end - base + pageSize - 1) / pageSize;
    if (pages > uint64_t(INT32_MAX) || !counts_.ReserveCapacity(int(pages)) ||
        !counts_.SetSize(int(pages)))
        return false;
    std::fill(counts_.begin(), counts_.end(), 0u);
    base_ = base;
    end_ = end;
    pageSize_ = pageSize;
    minRunBytes_ = minRunBytes;
    return true;
}

void PageReadCounts::Stop()
{
    counts_.Clear();
    base_ = end_ = pageSize_ = 0;
    pending_ = Run();
}

bool PageReadCounts::PagesOf(uint64_t begin, uint64_t end, uint64_t& first, uint64_t& last) const
{
    // Clipping lets records start before the range or run past it. end is exclusive, so last is
    // the page that holds end - 1.
    begin = std::max(begin, base_);
    end = std::min(end, end_);
    if (!Active() || end <= begin)
        return false;
    first = (begin - base_) / pageSize_;
    last = (end - 1 - base_) / pageSize_;
    return true;
}

void PageReadCounts::AddRecord(uint64_t begin, uint64_t end)
{
    uint64_t first, last;
    if (!PagesOf(begin, end, first, last))
        return;
    // Counts stop at UINT32_MAX instead of wrapping to zero, which would free a page that is still
    // to be read.
    for (uint64_t page = first; page <= last; ++page)
        if (counts_[int(page)] < UINT32_MAX)
            ++counts_[int(page)];
}

PageReadCounts::Run PageReadCounts::NextUnread(uint64_t from) const
{
    const uint64_t pages = uint64_t(counts_.Count());
    // from is rounded up to a page, so a run never starts on a page that from lies inside. Offsets
    // before base_ start at page 0.
    uint64_t page = from > base_ ? (from - base_ + pageSize_ - 1) / pageSize_ : 0;
    while (page < pages && counts_[int(page)] != 0)
        ++page;
    uint64_t after = page;
    while (after < pages && counts_[int(after)] == 0)
        ++after;
    if (after == page)
        return Run();
    return {OffsetOf(page), OffsetOf(after)};
}

PageReadCounts::Run PageReadCounts::ReleaseRecord(uint64_t begin, uint64_t end)
{
    uint64_t first, last;
    if (!PagesOf(begin, end, first, last))
        return Run();
    // Only the first and the last page can be shared with other records, so the pages that
    // reach zero here are one run.
    uint64_t freedFirst = UINT64_MAX, freedAfter = 0;
    for (uint64_t page = first; page <= last; ++page)
    {
        uint32_t& count = counts_[int(page)];
        // A page already at zero, from a record released twice, stays there instead of wrapping.
        if (count == 0)
            continue;
        if (--count == 0)
        {
            freedFirst = std::min(freedFirst, page);
            freedAfter = page + 1;
        }
    }
    if (freedAfter == 0)
        return Run();
    const Run freed{OffsetOf(freedFirst), OffsetOf(freedAfter)};
    // The freed pages join the pending run only when they lie after it and every page between is
    // already at zero.
    if (!pending_.Empty() && freed.begin >= pending_.end && AllRead(pending_.end, freed.begin))
    {
        pending_.end = freed.end;
        return pending_.end - pending_.begin >= kRunBytes ? TakePending() : Run();
    }
    // Otherwise the old run goes out if it is large enough, and the freed pages start a new
    // pending run.
    const Run ready = TakePending();
    pending_ = freed;
    return ready;
}

PageReadCounts::Run PageReadCounts::TakePending()
{
    const Run ready = pending_;
    pending_ = Run();
    // Either way nothing pends afterwards, and a run under minRunBytes is discarded rather than
    // kept.
    return ready.end - ready.begin >= minRunBytes_ ? ready : Run();
}

bool PageReadCounts::AllRead(uint64_t begin, uint64_t end) const
{
    // begin and end are page offsets, so both divisions are exact.
    for (uint64_t page = (begin - base_) / pageSize_; page < (end - base_) / pageSize_; ++page)
        if (counts_[int(page)] != 0)
            return false;
    return true;
}

} // namespace kit
