#include "geomproc/DescribedMap.h"

#include "foundation/KitMemory.h"

#include <cstddef>
#include <cstring>

namespace kit
{

namespace
{

constexpr int32_t kBlack = 0;
constexpr int32_t kRed = 1;

// A node block of a map with a hash index: the link to the previous block, then the nodes.
constexpr size_t kBlockHeader = alignof(std::max_align_t);

// The hash index of a map that has none yet: two free slots (the fewest a home slot can be
// spread over), which nothing writes, so that a look-up needs no test for a missing index.
MapNode* const kNoIndex[2] = {nullptr, nullptr};

bool IsRed(const MapNode* node)
{
    return node && node->colour == kRed;
}

// A child link of a node: &MapNode::left or &MapNode::right.
using Side = MapNode* MapNode::*;

// Turns the node down to the given side: its child on the other side takes its place and
// takes it as that side's child.
void Rotate(MapNode& header, MapNode* node, Side down, Side other)
{
    MapNode* pivot = node->*other;
    node->*other = pivot->*down;
    if (pivot->*down)
        (pivot->*down)->parent = node;
    pivot->parent = node->parent;
    if (node == header.parent)
        header.parent = pivot;
    else if (node == node->parent->left)
        node->parent->left = pivot;
    else
        node->parent->right = pivot;
    pivot->*down = node;
    node->parent = pivot;
}

// The next node toward the side in key order (right: the successor), or the header.
MapNode* Step(MapNode* node, Side toward, Side other)
{
    if (node->*toward)
    {
        node = node->*toward;
        while (node->*other)
            node = node->*other;
        return node;
    }
    MapNode* parent = node->parent;
    while (node == parent->*toward)
    {
        node = parent;
        parent = parent->parent;
    }
    // From the end node on that side the climb stops at the root, below the header; or, where
    // the root is that end node, it passes the header, whose link on that side is the root.
    // Either way the result is the header.
    return node->*toward != parent ? parent : node;
}

void Rebalance(MapNode& header, MapNode* node)
{
    while (node != header.parent && IsRed(node->parent))
    {
        MapNode* parent = node->parent;
        MapNode* grandparent = parent->parent;
        // The side the parent hangs on, and the other one, where the uncle is.
        const Side side = parent == grandparent->left ? &MapNode::left : &MapNode::right;
        const Side other = side == &MapNode::left ? &MapNode::right : &MapNode::left;
        MapNode* uncle = grandparent->*other;
        if (IsRed(uncle))
        {
            parent->colour = kBlack;
            uncle->colour = kBlack;
            grandparent->colour = kRed;
            node = grandparent;
            continue;
        }
        if (node == parent->*other)
        {
            node = parent;
            Rotate(header, node, side, other);
        }
        node->parent->colour = kBlack;
        grandparent->colour = kRed;
        Rotate(header, grandparent, other, side);
    }
    header.parent->colour = kBlack;
}

// Links the node red under the parent (the header for an empty tree) and rebalances.
void Attach(MapNode& header, MapNode* node, MapNode* parent, bool left)
{
    node->left = node->right = nullptr;
    node->parent = parent;
    node->colour = kRed;
    if (parent == &header)
    {
        header.parent = header.left = header.right = node;
    }
    else if (left)
    {
        parent->left = node;
        if (parent == header.left)
            header.left = node;
    }
    else
    {
        parent->right = node;
        if (parent == header.right)
            header.right = node;
    }
    Rebalance(header, node);
}

} // namespace

DescribedMap::DescribedMap(const MapDescriptor& descriptor)
    : descriptor_(&descriptor), index_(const_cast<MapNode**>(kNoIndex)), ordered_(!descriptor.hash)
{
    header_ = {&header_, &header_, nullptr, kRed, 0};
}

DescribedMap::~DescribedMap()
{
    Clear();
    if (indexRoom_ > 0)
        KitFree(index_);
    if (descriptor_->hash)
    {
        while (nodeBlocks_)
        {
            void* previous = *static_cast<void**>(nodeBlocks_);
            KitFree(nodeBlocks_);
            nodeBlocks_ = previous;
        }
        return;
    }
    while (recycled_)
    {
        MapNode* next = recycled_->left;
        KitFree(recycled_);
        recycled_ = next;
    }
}

void DescribedMap::Clear()
{
    // Waiting nodes go back as their chain, without a walk of the tree. Their slots are
    // emptied one by one, or, where they fill an eighth of the index or more, by one sweep
    // over it.
    if (waiting_)
    {
        if (descriptor_->destroyValue)
            for (MapNode* node = waiting_; node; node = node->left)
                descriptor_->destroyValue(node);
        const size_t slots = indexMask_ + 1;
        if (size_t(count_) >= slots / 8)
            std::memset(index_, 0, slots * sizeof(MapNode*));
        else
            for (MapNode* node = waiting_; node; node = node->left)
                index_[node->slot] = nullptr;
        oldestWaiting_->left = recycled_;
        recycled_ = waiting_;
        waiting_ = nullptr;
    }
    if (header_.parent)
        descriptor_->clearSubtree(*this, header_.parent);
    header_ = {&header_, &header_, nullptr, kRed, 0};
    count_ = 0;
    ordered_ = !descriptor_->hash;
}

void DescribedMap::Recycle(MapNode* node)
{
    if (descriptor_->destroyValue)
        descriptor_->destroyValue(node);
    if (descriptor_->hash)
        index_[node->slot] = nullptr;
    node->left = recycled_;
    recycled_ = node;
}

const MapNode* DescribedMap::Find(const void* key) const
{
    const MapNode* end = HandOut();
    if (descriptor_->hash)
    {
        size_t slot;
        const MapNode* node = Indexed(key, descriptor_->hash(key), slot);
        return node ? node : end;
    }
    const MapNode* bound = descriptor_->lowerBound(*this, key);
    return bound == end || descriptor_->less(key, KeyOf(bound)) ? end : bound;
}

void* DescribedMap::FindOrInsert(const void* key)
{
    MapNode* node;
    if (descriptor_->hash)
    {
        const size_t hash = descriptor_->hash(key);
        size_t slot;
        node = Indexed(key, hash, slot);
        if (!node)
            node = InsertIndexed(key, nullptr, hash, slot);
        return node ? ValueOf(node) : nullptr;
    }
    MapNode* const end = &header_;
    // A key after the last one (as rising keys come) has no lower bound to descend to.
    MapNode* bound = count_ > 0 && descriptor_->less(KeyOf(header_.right), key)
                         ? end
                         : descriptor_->lowerBound(*this, key);
    if (bound != end && !descriptor_->less(key, KeyOf(bound)))
        return ValueOf(bound);
    // Every key before the bound is less than the key: it goes right of the last of them, or
    // left of the bound where the bound has no left subtree.
    MapNode* parent;
    bool left;
    if (bound == end)
    {
        parent = count_ == 0 ? end : header_.right;
        left = count_ == 0;
    }
    else if (!bound->left)
    {
        parent = bound;
        left = true;
    }
    else
    {
        parent = bound->left;
        while (parent->right)
            parent = parent->right;
        left = false;
    }
    node = Insert(parent, left, key, nullptr);
    return node ? ValueOf(node) : nullptr;
}

MapNode* DescribedMap::InsertUnique(const void* key, const void* value)
{
    HandOut();
    if (descriptor_->hash)
    {
        const size_t hash = descriptor_->hash(key);
        size_t slot;
        MapNode* node = Indexed(key, hash, slot);
        return node ? node : InsertIndexed(key, value, hash, slot);
    }
    bool left;
    MapNode* parent = descriptor_->insertPosition(*this, key, left);
    if (left)
    {
        if (parent == header_.left)
            return Insert(parent, true, key, value);
        MapNode* before = Predecessor(parent);
        if (descriptor_->less(KeyOf(before), key))
            return Insert(parent, true, key, value);
        return before;
    }
    if (descriptor_->less(KeyOf(parent), key))
        return Insert(parent, false, key, value);
    return parent;
}

MapNode* DescribedMap::Successor(MapNode* node)
{
    return Step(node, &MapNode::right, &MapNode::left);
}

MapNode* DescribedMap::Predecessor(MapNode* node)
{
    // The header (red, its root's parent, or without a root) steps back to the last node, or
    // to itself in an empty map.
    if (node->colour == kRed && (!node->parent || node->parent->parent == node))
        return node->right;
    return Step(node, &MapNode::left, &MapNode::right);
}

void DescribedMap::LinkWaiting() const
{
    ordered_ = true;
    // Linked oldest first, the waiting nodes make the very tree that linking each at its
    // insertion would have made.
    MapNode* oldest = nullptr;
    while (waiting_)
    {
        MapNode* next = waiting_->left;
        waiting_->left = oldest;
        oldest = waiting_;
        waiting_ = next;
    }
    while (oldest)
    {
        MapNode* next = oldest->left;
        Link(oldest);
        oldest = next;
    }
}

void DescribedMap::Link(MapNode* node) const
{
    bool left;
    MapNode* parent = descriptor_->insertPosition(*this, KeyOf(node), left);
    Attach(header_, node, parent, left);
}

MapNode* DescribedMap::Insert(MapNode* parent, bool left, const void* key, const void* value)
{
    MapNode* node = recycled_;
    if (node)
        recycled_ = node->left;
    else if (!(node = static_cast<MapNode*>(KitMalloc(size_t(descriptor_->nodeSize)))))
        return nullptr;
    Fill(node, key, value);
    node->slot = 0;
    Attach(header_, node, parent, left);
    ++count_;
    return node;
}

MapNode* DescribedMap::InsertIndexed(const void* key, const void* value, size_t hash, size_t slot)
{
    MapNode* node = TakeIndexedNode(hash, slot);
    if (!node)
        return nullptr;
    Fill(node, key, value);
    AddIndexed(node, slot);
    return node;
}

void DescribedMap::Fill(MapNode* node, const void* key, const void* value) const
{
    descriptor_->copyKey(node, key);
    if (value)
        descriptor_->copyValue(node, value);
    else
        descriptor_->defaultValue(node);
}

bool DescribedMap::Reserve(int32_t count)
{
    if (!descriptor_->hash || count <= indexRoom_)
        return true;
    size_t slots = 16;
    while (slots / 2 < size_t(count))
        slots *= 2;
    return GrowIndex(slots);
}

MapNode* DescribedMap::GrowAndTake(size_t hash, size_t& slot)
{
    if (!GrowIndex(indexRoom_ > 0 ? 2 * (indexMask_ + 1) : 16))
        return nullptr;
    slot = FreeSlot(hash);
    return TakeMadeNode();
}

MapNode* DescribedMap::Indexed(const void* key, size_t hash, size_t& slot) const
{
    for (slot = HomeSlot(hash);; slot = (slot + 1) & indexMask_)
    {
        MapNode* node = index_[slot];
        if (!node)
            return nullptr;
        const void* nodeKey = KeyOf(node);
        if (!descriptor_->less(key, nodeKey) && !descriptor_->less(nodeKey, key))
            return node;
    }
}

bool DescribedMap::GrowIndex(size_t grown)
{
    const size_t slots = indexRoom_ > 0 ? indexMask_ + 1 : 0;
    // Half the slots must fit a count.
    if (grown > (size_t(1) << 31))
        return false;
    const int32_t room = int32_t(grown / 2);
    if (room > nodesMade_)
    {
        const size_t nodeSize = size_t(descriptor_->nodeSize);
        const size_t made = size_t(room - nodesMade_);
        size_t bytes;
        if (!KitSizeMul(made, nodeSize, &bytes) || !KitSizeAdd(bytes, kBlockHeader, &bytes))
            return false;
        char* block = static_cast<char*>(KitMalloc(bytes));
        if (!block)
            return false;
        *reinterpret_cast<void**>(block) = nodeBlocks_;
        nodeBlocks_ = block;
        // What the older block has left is handed out before the new one.
        for (MapNode* node = unused_; node != unusedEnd_;
             node = reinterpret_cast<MapNode*>(reinterpret_cast<char*>(node) + nodeSize))
        {
            node->left = recycled_;
            recycled_ = node;
        }
        unused_ = reinterpret_cast<MapNode*>(block + kBlockHeader);
        unusedEnd_ = reinterpret_cast<MapNode*>(block + kBlockHeader + made * nodeSize);
        nodesMade_ = room;
    }
    auto** index = static_cast<MapNode**>(KitCalloc(grown, sizeof(MapNode*)));
    if (!index)
        return false;
    MapNode** old = index_;
    index_ = index;
    indexMask_ = grown - 1;
    indexShift_ = 64 - __builtin_ctzll(grown);
    indexRoom_ = room;
    for (size_t k = 0; k < slots; ++k)
        if (old[k])
        {
            const size_t slot = FreeSlot(descriptor_->hash(KeyOf(old[k])));
            index_[slot] = old[k];
            old[k]->slot = uint32_t(slot);
        }
    if (slots > 0)
        KitFree(old);
    return true;
}

size_t DescribedMap::FreeSlot(size_t hash) const
{
    size_t slot = HomeSlot(hash);
    while (index_[slot])
        slot = (slot + 1) & indexMask_;
    return slot;
}

} // namespace kit
