#include "geomproc/DescribedMap.h"

#include "foundation/KitMemory.h"

namespace kit
{

namespace
{

constexpr int32_t kBlack = 0;
constexpr int32_t kRed = 1;

bool IsRed(const MapNode* node)
{
    return node && node->colour == kRed;
}

} // namespace

DescribedMap::DescribedMap(const MapDescriptor& descriptor) : descriptor_(&descriptor)
{
    header_ = {&header_, &header_, nullptr, kRed, 0};
}

DescribedMap::~DescribedMap()
{
    Clear();
    KitFree(index_);
    while (recycled_)
    {
        MapNode* next = recycled_->left;
        KitFree(recycled_);
        recycled_ = next;
    }
}

void DescribedMap::Clear()
{
    if (count_ > 0)
        descriptor_->clearSubtree(*this, header_.parent);
    header_ = {&header_, &header_, nullptr, kRed, 0};
    count_ = 0;
}

void DescribedMap::Recycle(MapNode* node)
{
    if (descriptor_->destroyValue)
        descriptor_->destroyValue(node);
    if (index_)
        index_[node->slot] = nullptr;
    node->left = recycled_;
    recycled_ = node;
}

const MapNode* DescribedMap::Find(const void* key) const
{
    if (descriptor_->hash)
    {
        const MapNode* node = index_ ? Indexed(key, descriptor_->hash(key)) : nullptr;
        return node ? node : End();
    }
    const MapNode* bound = descriptor_->lowerBound(*this, key);
    return bound == End() || descriptor_->less(key, KeyOf(bound)) ? End() : bound;
}

void* DescribedMap::FindOrInsert(const void* key)
{
    MapNode* node = descriptor_->hash ? (index_ ? Indexed(key, descriptor_->hash(key)) : nullptr)
                                      : descriptor_->lowerBound(*this, key);
    if (node && node != End() && !descriptor_->less(key, KeyOf(node)))
        return ValueOf(node);
    node = InsertMissing(key);
    return node ? ValueOf(node) : nullptr;
}

MapNode* DescribedMap::InsertMissing(const void* key)
{
    // A key after the last one (as rising keys come) has no lower bound to descend to.
    MapNode* bound = count_ > 0 && descriptor_->less(KeyOf(header_.right), key)
                         ? End()
                         : descriptor_->lowerBound(*this, key);
    // Every key before the bound is less than the key: it goes right of the last of them, or
    // left of the bound where the bound has no left subtree.
    MapNode* parent;
    bool left;
    if (bound == End())
    {
        parent = count_ == 0 ? End() : header_.right;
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
    return Insert(parent, left, key, nullptr);
}

MapNode* DescribedMap::InsertUnique(const void* key, const void* value)
{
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
    if (node->right)
    {
        node = node->right;
        while (node->left)
            node = node->left;
        return node;
    }
    MapNode* parent = node->parent;
    while (node == parent->right)
    {
        node = parent;
        parent = parent->parent;
    }
    // Climbing from the last node ends at the header, whose right is that node's root side.
    return node->right != parent ? parent : node;
}

MapNode* DescribedMap::Predecessor(MapNode* node)
{
    // The header (red, its root's parent, or without a root) steps back to the last node, or
    // to itself in an empty map.
    if (node->colour == kRed && (!node->parent || node->parent->parent == node))
        return node->right;
    if (node->left)
    {
        node = node->left;
        while (node->right)
            node = node->right;
        return node;
    }
    MapNode* parent = node->parent;
    while (node == parent->left)
    {
        node = parent;
        parent = parent->parent;
    }
    return parent;
}

MapNode* DescribedMap::Insert(MapNode* parent, bool left, const void* key, const void* value)
{
    if (descriptor_->hash && !ReserveIndex())
        return nullptr;
    MapNode* node = recycled_;
    if (node)
        recycled_ = node->left;
    else if (!(node = static_cast<MapNode*>(KitMalloc(size_t(descriptor_->nodeSize)))))
        return nullptr;
    descriptor_->copyKey(node, key);
    if (value)
        descriptor_->copyValue(node, value);
    else
        descriptor_->defaultValue(node);
    *node = {nullptr, nullptr, parent, kRed, 0};
    if (descriptor_->hash)
        Place(node, descriptor_->hash(key));
    if (parent == End())
    {
        header_.parent = header_.left = header_.right = node;
    }
    else if (left)
    {
        parent->left = node;
        if (parent == header_.left)
            header_.left = node;
    }
    else
    {
        parent->right = node;
        if (parent == header_.right)
            header_.right = node;
    }
    Rebalance(node);
    ++count_;
    return node;
}

void DescribedMap::Rebalance(MapNode* node)
{
    while (node != header_.parent && IsRed(node->parent))
    {
        MapNode* parent = node->parent;
        MapNode* grandparent = parent->parent;
        const bool parentLeft = parent == grandparent->left;
        MapNode* uncle = parentLeft ? grandparent->right : grandparent->left;
        if (IsRed(uncle))
        {
            parent->colour = kBlack;
            uncle->colour = kBlack;
            grandparent->colour = kRed;
            node = grandparent;
            continue;
        }
        if (parentLeft)
        {
            if (node == parent->right)
            {
                node = parent;
                RotateLeft(node);
            }
            node->parent->colour = kBlack;
            grandparent->colour = kRed;
            RotateRight(grandparent);
        }
        else
        {
            if (node == parent->left)
            {
                node = parent;
                RotateRight(node);
            }
            node->parent->colour = kBlack;
            grandparent->colour = kRed;
            RotateLeft(grandparent);
        }
    }
    header_.parent->colour = kBlack;
}

void DescribedMap::RotateLeft(MapNode* node)
{
    MapNode* pivot = node->right;
    node->right = pivot->left;
    if (pivot->left)
        pivot->left->parent = node;
    pivot->parent = node->parent;
    if (node == header_.parent)
        header_.parent = pivot;
    else if (node == node->parent->left)
        node->parent->left = pivot;
    else
        node->parent->right = pivot;
    pivot->left = node;
    node->parent = pivot;
}

void DescribedMap::RotateRight(MapNode* node)
{
    MapNode* pivot = node->left;
    node->left = pivot->right;
    if (pivot->right)
        pivot->right->parent = node;
    pivot->parent = node->parent;
    if (node == header_.parent)
        header_.parent = pivot;
    else if (node == node->parent->right)
        node->parent->right = pivot;
    else
        node->parent->left = pivot;
    pivot->right = node;
    node->parent = pivot;
}

MapNode* DescribedMap::Indexed(const void* key, size_t hash) const
{
    for (size_t slot = hash & indexMask_;; slot = (slot + 1) & indexMask_)
    {
        MapNode* node = index_[slot];
        if (!node)
            return nullptr;
        const void* nodeKey = KeyOf(node);
        if (!descriptor_->less(key, nodeKey) && !descriptor_->less(nodeKey, key))
            return node;
    }
}

bool DescribedMap::ReserveIndex()
{
    // At most half full after the insertion.
    const size_t slots = index_ ? indexMask_ + 1 : 0;
    if (2 * (size_t(count_) + 1) <= slots)
        return true;
    const size_t grown = slots ? 2 * slots : 16;
    auto** index = static_cast<MapNode**>(KitCalloc(grown, sizeof(MapNode*)));
    if (!index)
        return false;
    MapNode** old = index_;
    index_ = index;
    indexMask_ = grown - 1;
    for (size_t k = 0; k < slots; ++k)
        if (old[k])
            Place(old[k], descriptor_->hash(KeyOf(old[k])));
    KitFree(old);
    return true;
}

void DescribedMap::Place(MapNode* node, size_t hash)
{
    size_t slot = hash & indexMask_;
    while (index_[slot])
        slot = (slot + 1) & indexMask_;
    index_[slot] = node;
    node->slot = uint32_t(slot);
}

} // namespace kit
