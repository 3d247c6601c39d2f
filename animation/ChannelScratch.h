// Room for the values of one channel-tree node during an evaluation: sixteen doubles on the
// stack, which every node of a transform or a matrix fits, and a heap block only for a node of
// more channels (such trees come only from odd files). Capacity is 0 when that block could not
// be had, so the caller writes nothing.
#pragma once

#include "foundation/KitMemory.h"

namespace kit
{

class ChannelScratch
{
public:
    explicit ChannelScratch(int count)
    {
        if (count > kInline)
        {
            heap_ = static_cast<double*>(KitMalloc(size_t(count) * sizeof(double)));
            capacity_ = heap_ ? count : 0;
        }
    }
    ~ChannelScratch() { KitFree(heap_); }
    ChannelScratch(const ChannelScratch&) = delete;
    ChannelScratch& operator=(const ChannelScratch&) = delete;

    double* Values() { return heap_ ? heap_ : inline_; }
    int Capacity() const { return capacity_; }

private:
    static constexpr int kInline = 16;
    double inline_[kInline];
    double* heap_ = nullptr;
    int capacity_ = kInline;
};

} // namespace kit
