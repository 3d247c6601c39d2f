/*
 * Begin binds the output list and box and resets the look-ups; Merge tries the point's last
 * vertex, then Find's hash table, which appends an unseen candidate, records it and widens the
 * box. The table holds one slot per kept vertex, so its count is the next index.
 */
#include "converter/VertexMerger.h"

#include "converter/ScratchRoom.h"
#include "foundation/ProcessHashKey.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

using namespace Urho3D;

namespace
{

// A float's bits with -0 made +0, so that values equal as floats hash alike.
inline uint64_t CanonicalBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    // Only the bit pattern of -0 (sign bit alone) is mapped, to the pattern of +0; every other
    // float, NaN included, keeps its bits.
    return bits == 0x80000000u ? 0 : bits;
}

} // namespace

void VertexMerger::Begin(unsigned floatsPerVertex, int32_t pointCount, std::size_t expectedVertices,
                         PODVector<float>& vertices, BoundingBox& box)
{
    floats_ = floatsPerVertex;
    vertices_ = &vertices;
    // The box is not reset here: positions only widen what the caller set.
    box_ = &box;
    vertices.clear();
    vertices.reserve(expectedVertices * floats_);
    // The table's sizing hint is capped at INT32_MAX / 4 whatever the expected count; a failed
    // clear becomes std::bad_alloc, like a failed insert.
    if (!table_.ClearFor(int32_t(std::min<std::size_t>(expectedVertices, INT32_MAX / 4))))
        throw std::bad_alloc();
    FitScratchRoom(lastVertexAt_, std::size_t(pointCount));
    lastVertexAt_.assign(std::size_t(pointCount), -1);
}

int32_t VertexMerger::Merge(const float* candidate, int32_t point)
{
    if (point >= 0)
    {
        const int32_t last = lastVertexAt_[std::size_t(point)];
        // Example: the second corner of point 5 with the same floats as the first returns that
        // vertex without hashing; a different one falls through and replaces the remembered
        // vertex.
        if (last >= 0 && Equal(last, candidate))
            return last;
    }
    const int32_t vertex = Find(candidate);
    if (point >= 0)
        lastVertexAt_[std::size_t(point)] = vertex;
    return vertex;
}

bool VertexMerger::Equal(int32_t vertex, const float* candidate) const
{
    const float* kept = vertices_->data() + std::size_t(vertex) * floats_;
    for (unsigned i = 0; i < floats_; ++i)
        if (!(kept[i] == candidate[i]))
            return false;
    return true;
}

int32_t VertexMerger::Find(const float* candidate)
{
    const uint64_t hash = HashOf(candidate);
    const auto equal = [&](const Slot& slot)
    { return uint32_t(slot.hash) == uint32_t(hash) && Equal(int32_t(slot.vertex), candidate); };
    if (const Slot* found = table_.Find(hash, equal))
        return int32_t(found->vertex);

    const uint32_t vertex = uint32_t(table_.Count());
    if (!table_.Insert(hash, Slot{uint32_t(hash), vertex}))
        throw std::bad_alloc();
    vertices_->insert(vertices_->end(), candidate, candidate + floats_);
    Enclose(candidate);
    return int32_t(vertex);
}

uint64_t VertexMerger::HashOf(const float* values) const
{
    // Floats are hashed two per 64-bit word, the lower index in the low half; an odd last float
    // fills a 4-byte word alone.
    return kit::SipHashWords<1, 3>(kit::ProcessSipKey(), floats_ * sizeof(float),
                                   [values](std::size_t word, std::size_t bytes)
                                   {
                                       const uint64_t low = CanonicalBits(values[2 * word]);
                                       return bytes == 8
                                                  ? low | CanonicalBits(values[2 * word + 1]) << 32
                                                  : low;
                                   });
}

void VertexMerger::Enclose(const float* position)
{
    Vector3& min = box_->min_;
    Vector3& max = box_->max_;
    const float values[3] = {position[0], position[1], position[2]};
    float* mins[3] = {&min.x_, &min.y_, &min.z_};
    float* maxs[3] = {&max.x_, &max.y_, &max.z_};
    for (int axis = 0; axis < 3; ++axis)
    {
        if (values[axis] < *mins[axis])
            *mins[axis] = values[axis];
        if (values[axis] > *maxs[axis])
            *maxs[axis] = values[axis];
    }
}
