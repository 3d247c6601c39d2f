// Scratch arrays a thread keeps from one model to the next give their room back when it is far
// more than the next model needs: a builder that once made a very large model would otherwise
// hold that memory to the end of the save, beside the large models other builders make.
#pragma once

#include <cstddef>
#include <vector>

// Room for so many elements is always kept: giving back less would cost more than it saves.
constexpr std::size_t kScratchRoomKept = 4096;

template <class T> void FitScratchRoom(std::vector<T>& values, std::size_t needed)
{
    if (values.capacity() > 4 * needed + kScratchRoomKept)
        std::vector<T>().swap(values);
}
