// Per page of a byte range, how many records still to be read lie on it: a walk that reads each
// record of a level once, in any order, learns which pages no record will read any more, so
// that they can leave resident memory while the walk goes on. Pages are file offsets rounded
// down to the page size. Pages that reach zero join the pending run when only pages at zero lie
// between, and runs are handed out from the smallest size the caller asks for: where each call
// that drops pages costs far more than the pages it drops (see PageDrops.h), kMinRunBytes, and
// a run left smaller is not dropped (its pages go with the level's bytes once the walk ends).
#pragma once

#include "foundation/KitArray.h"

#include <cstdint>

namespace kit
{

class PageReadCounts
{
public:
    // A pending run this large is handed out, so that memory goes down steadily during a walk.
    static constexpr uint64_t kRunBytes = uint64_t(4) << 20;
    // The smallest run worth a call of its own.
    static constexpr uint64_t kMinRunBytes = uint64_t(64) << 10;

    // A range of pages to drop, [begin, end) in file offsets; empty when begin == end.
    struct Run
    {
        uint64_t begin = 0;
        uint64_t end = 0;
        bool Empty() const { return begin == end; }
    };

    // Counts the pages of [begin, end), every count zero; pageSize is a power of two. Runs
    // smaller than minRunBytes are not handed out. False (and inactive) when the counts cannot
    // be allocated.
    bool Start(uint64_t begin, uint64_t end, uint64_t pageSize, uint64_t minRunBytes = kMinRunBytes);
    // Forgets the counts and the pending run.
    void Stop();
    bool Active() const { return pageSize_ != 0; }

    // A record to be read lies on [begin, end) (clipped to the range).
    void AddRecord(uint64_t begin, uint64_t end);
    // Once every record is added: the run of pages from `from` on that no record lies on, to
    // be dropped at once (call again with the returned end until it is empty).
    Run NextUnread(uint64_t from) const;
    // The record on [begin, end) has been read (as added; a record read twice may let a page
    // go early, which only costs reading it again). The pages it was the last reader of join
    // the pending run; the run returned, when not empty, must be dropped now.
    Run ReleaseRecord(uint64_t begin, uint64_t end);
    // The pending run when it is worth dropping; none pends after.
    Run TakePending();

private:
    // The indices of the pages [first, last] that [begin, end) touches; false when it touches
    // none of the range.
    bool PagesOf(uint64_t begin, uint64_t end, uint64_t& first, uint64_t& last) const;
    uint64_t OffsetOf(uint64_t page) const { return base_ + page * pageSize_; }
    // Whether every page of [begin, end) (offsets of pages) is at zero.
    bool AllRead(uint64_t begin, uint64_t end) const;

    KitArray<uint32_t> counts_;
    uint64_t base_ = 0;
    uint64_t end_ = 0;
    uint64_t pageSize_ = 0;
    uint64_t minRunBytes_ = kMinRunBytes;
    Run pending_;
};

} // namespace kit
