// A red-black ordered map whose key and value types are described at run time by a shared,
// static MapDescriptor: the container code links, rebalances and recycles nodes, the descriptor
// knows the key order, how keys and values are copied, defaulted and destroyed, and how to
// search a tree of its nodes. DescribedMapOf<Key, Value, Less> is the typed face the
// triangulator uses for plain keys and values.
//
// A node is a MapNode header followed by the key and the value at the descriptor's offsets. The
// map's own header is the end sentinel: it links the leftmost node, the rightmost node and the
// root, and an empty map's leftmost and rightmost are the header itself. Nodes of cleared trees
// are kept for reuse until the map is destroyed. A new node that cannot be had gives null.
//
// A descriptor that can hash its keys gets a hash index of the nodes beside the tree: finding a
// key then takes one probe or a few instead of a descent, which the triangulator's look-ups of
// every corner of every triangle need. Such a map takes its nodes in blocks as its index grows,
// and a new node waits in the index until something asks for order (a node handed out, the
// end sentinel, the root or the first node): the waiting nodes are then linked in the order
// they came, which makes the very tree, colours included, that linking each at once makes. A
// map used only by find and find-or-insert never pays for balancing. Every result stays the
// same.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace kit
{

struct MapNode
{
    MapNode* left;
    MapNode* right;
    MapNode* parent;
    int32_t colour; // 1 red, 0 black
    uint32_t slot;  // in the hash index, when the map has one
};

class DescribedMap;

struct MapDescriptor
{
    int32_t nodeSize;
    int32_t keyOffset;
    int32_t valueOffset;
    bool (*less)(const void* a, const void* b);
    void (*copyKey)(MapNode* node, const void* key);
    void (*copyValue)(MapNode* node, const void* value);
    void (*defaultValue)(MapNode* node);
    // Run on the value of a node that leaves the tree; null when values need nothing.
    void (*destroyValue)(MapNode* node);
    // Hands every node of the subtree to the map for reuse (right subtree first, then the
    // node, then the left subtree).
    void (*clearSubtree)(DescribedMap& map, MapNode* node);
    // The key's hash; null for a map without a hash index.
    size_t (*hash)(const void* key);
    // The first node whose key is not less than the key (lower), greater than it (upper); the
    // end sentinel when there is none.
    MapNode* (*lowerBound)(const DescribedMap& map, const void* key);
    MapNode* (*upperBound)(const DescribedMap& map, const void* key);
    // The leaf under which the key belongs, and whether it goes to its left.
    MapNode* (*insertPosition)(const DescribedMap& map, const void* key, bool& left);
};

class DescribedMap
{
public:
    explicit DescribedMap(const MapDescriptor& descriptor);
    DescribedMap(const DescribedMap&) = delete;
    DescribedMap& operator=(const DescribedMap&) = delete;
    ~DescribedMap();

    int32_t Count() const { return count_; }
    bool IsEmpty() const { return count_ == 0; }
    // The end sentinel, the root (null when empty) and the first node. These, Find and
    // InsertUnique hand out nodes of the tree: nodes waiting in the hash index are linked into
    // it first, and every later insertion links its node at once, until the map is cleared.
    MapNode* End() { return HandOut(); }
    const MapNode* End() const { return HandOut(); }
    MapNode* Root() const
    {
        HandOut();
        return header_.parent;
    }
    MapNode* Leftmost() const
    {
        HandOut();
        return header_.left;
    }
    const MapDescriptor& Descriptor() const { return *descriptor_; }
    void* KeyOf(MapNode* node) const
    {
        return reinterpret_cast<char*>(node) + descriptor_->keyOffset;
    }
    const void* KeyOf(const MapNode* node) const
    {
        return reinterpret_cast<const char*>(node) + descriptor_->keyOffset;
    }
    void* ValueOf(MapNode* node) const
    {
        return reinterpret_cast<char*>(node) + descriptor_->valueOffset;
    }

    // Recycles every node; the map is empty.
    void Clear();
    // Makes room for the count of keys: a map with a hash index makes its index and nodes for
    // them at once, so that inserting them grows and rehashes nothing. False when memory runs
    // out.
    bool Reserve(int32_t count);
    // The node with the key, or End().
    const MapNode* Find(const void* key) const;
    // The value slot of the key's node, a new node with the default value when there is none;
    // null when no node can be had.
    void* FindOrInsert(const void* key);
    // The node with the key: a new one with the value copied in (the default value for a null
    // value), or the one already there. Null when no node can be had.
    MapNode* InsertUnique(const void* key, const void* value = nullptr);
    // In key order, End() after the last node and before the first.
    static MapNode* Successor(MapNode* node);
    static MapNode* Predecessor(MapNode* node);

    // For the descriptor's clearSubtree: takes one node out of the tree for reuse.
    void Recycle(MapNode* node);

protected:
    // The hash index, for the typed face's inline look-ups: mask + 1 slots of nodes (null for
    // none), two free slots before the first insertion.
    MapNode* const* IndexSlots() const { return index_; }
    size_t IndexMask() const { return indexMask_; }
    // The slot where the probe for a hash starts: the hash spread over the slots by Fibonacci
    // hashing (the top bits of its product with 2^64 over the golden ratio), so that hashes
    // that follow one another, as the handles of one pool do, land far apart instead of
    // meeting in runs.
    size_t HomeSlot(size_t hash) const
    {
        return size_t((uint64_t(hash) * 0x9E3779B97F4A7C15ull) >> indexShift_);
    }
    // A node to fill with a key that the hash index lacks, whose probe ended at the free slot
    // (which moves when the index grows); null when no node can be had.
    MapNode* TakeIndexedNode(size_t hash, size_t& slot)
    {
        if (count_ >= indexRoom_)
            return GrowAndTake(hash, slot);
        return TakeMadeNode();
    }
    // Enters a filled node from TakeIndexedNode at its slot: it waits there for the tree until
    // order is asked for, or is linked at once when it has been.
    void AddIndexed(MapNode* node, size_t slot)
    {
        index_[slot] = node;
        node->slot = uint32_t(slot);
        ++count_;
        if (ordered_)
            Link(node);
        else
        {
            if (!waiting_)
                oldestWaiting_ = node;
            node->left = waiting_;
            waiting_ = node;
        }
    }

private:
    // The end sentinel, every node in the tree and later insertions linked at once.
    MapNode* HandOut() const
    {
        if (!ordered_)
            LinkWaiting();
        return &header_;
    }
    void LinkWaiting() const;
    // Links a node that holds its key (and is not in the tree yet) where its key belongs.
    void Link(MapNode* node) const;
    // A node holding the key and the value (or the default), linked red under the parent and
    // the tree rebalanced; null when no node can be had.
    MapNode* Insert(MapNode* parent, bool left, const void* key, const void* value);
    // A new node with the key and the value (or the default) in the hash index, whose probe
    // ended at the free slot; null when no node can be had.
    MapNode* InsertIndexed(const void* key, const void* value, size_t hash, size_t slot);
    // Copies the key into the node, and the value, or the default for a null value.
    void Fill(MapNode* node, const void* key, const void* value) const;
    MapNode* GrowAndTake(size_t hash, size_t& slot);
    // A node of the blocks of a map with a hash index, which holds one for every key its index
    // has room for: a recycled one, else the next of the newest block never handed out.
    MapNode* TakeMadeNode()
    {
        MapNode* node = recycled_;
        if (node)
        {
            recycled_ = node->left;
            return node;
        }
        node = unused_;
        unused_ = reinterpret_cast<MapNode*>(reinterpret_cast<char*>(node) + descriptor_->nodeSize);
        return node;
    }
    // The node with the key found through the hash index, or null with the free slot where
    // the probe ended.
    MapNode* Indexed(const void* key, size_t hash, size_t& slot) const;
    // Grows the hash index to the number of slots (a power of two) and makes nodes for all it
    // may hold, at most half its slots, in one block; false when memory runs out.
    bool GrowIndex(size_t slots);
    // The first free slot from the hash on.
    size_t FreeSlot(size_t hash) const;

    // left: leftmost, right: rightmost, parent: root; counts as red. Linking waiting nodes
    // changes no result, so a const look-up may do it.
    mutable MapNode header_;
    int32_t count_ = 0;
    const MapDescriptor* descriptor_;
    MapNode* recycled_ = nullptr; // linked through left
    MapNode** index_;             // open addressing, a power of two of slots
    size_t indexMask_ = 1;
    int32_t indexShift_ = 63;    // 64 less the power of two of the slots
    int32_t indexRoom_ = 0;      // nodes the index may hold, half its slots
    int32_t nodesMade_ = 0;      // of a map with a hash index, in its node blocks
    void* nodeBlocks_ = nullptr; // linked through their first word
    // The nodes of the newest block never handed out, from this one to the block's end.
    MapNode* unused_ = nullptr;
    MapNode* unusedEnd_ = nullptr;
    // Nodes in the hash index but not in the tree yet, newest first, linked through left, and
    // the oldest of them (the chain's end).
    mutable MapNode* waiting_ = nullptr;
    MapNode* oldestWaiting_ = nullptr;
    // Whether nodes of the tree have been handed out since the last Clear; a map without a
    // hash index always links at once.
    mutable bool ordered_;
};

// The descriptor's hash operation for Hash over Key; null for void.
template <class Key, class Hash> constexpr size_t (*HashOf())(const void*)
{
    if constexpr (std::is_void_v<Hash>)
        return nullptr;
    else
        return [](const void* key) -> size_t { return Hash{}(*static_cast<const Key*>(key)); };
}

// The descriptor of plain keys and values copied as they are, ordered by Less, hashed by Hash
// (void for no hash index).
template <class Key, class Value> struct PlainMapNode
{
    MapNode link;
    Key key;
    Value value;
};

template <class Key, class Value, class Less, class Hash> const MapDescriptor& PlainMapDescriptor()
{
    static_assert(std::is_trivially_copyable_v<Key> && std::is_trivially_copyable_v<Value>,
                  "plain keys and values only");
    using Node = PlainMapNode<Key, Value>;
    struct Operations
    {
        static const Key& KeyIn(const MapNode* node)
        {
            return reinterpret_cast<const Node*>(node)->key;
        }
        static bool KeyLess(const void* a, const void* b)
        {
            return Less{}(*static_cast<const Key*>(a), *static_cast<const Key*>(b));
        }
        static void ClearSubtree(DescribedMap& map, MapNode* node)
        {
            while (node)
            {
                ClearSubtree(map, node->right);
                MapNode* left = node->left;
                map.Recycle(node);
                node = left;
            }
        }
        static MapNode* LowerBound(const DescribedMap& map, const void* key)
        {
            const Key& k = *static_cast<const Key*>(key);
            const MapNode* bound = map.End();
            for (const MapNode* node = map.Root(); node;)
            {
                if (!Less{}(KeyIn(node), k))
                {
                    bound = node;
                    node = node->left;
                }
                else
                    node = node->right;
            }
            return const_cast<MapNode*>(bound);
        }
        static MapNode* UpperBound(const DescribedMap& map, const void* key)
        {
            const Key& k = *static_cast<const Key*>(key);
            const MapNode* bound = map.End();
            for (const MapNode* node = map.Root(); node;)
            {
                if (Less{}(k, KeyIn(node)))
                {
                    bound = node;
                    node = node->left;
                }
                else
                    node = node->right;
            }
            return const_cast<MapNode*>(bound);
        }
        static MapNode* InsertPosition(const DescribedMap& map, const void* key, bool& left)
        {
            const Key& k = *static_cast<const Key*>(key);
            const MapNode* parent = map.End();
            left = true;
            for (const MapNode* node = map.Root(); node;)
            {
                parent = node;
                left = Less{}(k, KeyIn(node));
                node = left ? node->left : node->right;
            }
            return const_cast<MapNode*>(parent);
        }
    };
    static const MapDescriptor descriptor = {
        int32_t(sizeof(Node)),
        int32_t(offsetof(Node, key)),
        int32_t(offsetof(Node, value)),
        &Operations::KeyLess,
        [](MapNode* node, const void* key)
        { reinterpret_cast<Node*>(node)->key = *static_cast<const Key*>(key); },
        [](MapNode* node, const void* value)
        { reinterpret_cast<Node*>(node)->value = *static_cast<const Value*>(value); },
        [](MapNode* node) { reinterpret_cast<Node*>(node)->value = Value(); },
        nullptr,
        &Operations::ClearSubtree,
        HashOf<Key, Hash>(),
        &Operations::LowerBound,
        &Operations::UpperBound,
        &Operations::InsertPosition,
    };
    return descriptor;
}

template <class Key, class Value, class Less, class Hash = void>
class DescribedMapOf : public DescribedMap
{
public:
    DescribedMapOf() : DescribedMap(PlainMapDescriptor<Key, Value, Less, Hash>()) {}

    // The value slot of the key, holding Value() when the key is new; null when no node can
    // be had.
    Value* FindOrInsert(const Key& key)
    {
        if constexpr (std::is_void_v<Hash>)
            return static_cast<Value*>(DescribedMap::FindOrInsert(&key));
        else
        {
            const size_t hash = Hash{}(key);
            size_t slot;
            if (MapNode* node = Probe(key, hash, slot))
                return &ValueIn(node);
            MapNode* node = TakeIndexedNode(hash, slot);
            if (!node)
                return nullptr;
            Node* typed = reinterpret_cast<Node*>(node);
            typed->key = key;
            typed->value = Value();
            AddIndexed(node, slot);
            return &typed->value;
        }
    }
    // Starts loading the index slot where the key's probe begins, for a look-up or insertion
    // of the key some work later: the slot is then found in the cache.
    void Prefetch(const Key& key) const
    {
        if constexpr (!std::is_void_v<Hash>)
            __builtin_prefetch(IndexSlots() + HomeSlot(Hash{}(key)));
    }
    // Starts loading the node in the index slot where the key's probe begins (the node the key
    // most likely has), once that slot is in the cache: the second step of a prefetch.
    void PrefetchNode(const Key& key) const
    {
        if constexpr (!std::is_void_v<Hash>)
            __builtin_prefetch(IndexSlots()[HomeSlot(Hash{}(key))]);
    }
    // The key's value, or null when the key is not in the map.
    const Value* Find(const Key& key) const
    {
        if constexpr (std::is_void_v<Hash>)
        {
            const MapNode* node = DescribedMap::Find(&key);
            return node == End() ? nullptr : &ValueIn(const_cast<MapNode*>(node));
        }
        else
        {
            size_t slot;
            MapNode* node = Probe(key, Hash{}(key), slot);
            return node ? &ValueIn(node) : nullptr;
        }
    }

private:
    using Node = PlainMapNode<Key, Value>;

    static Value& ValueIn(MapNode* node) { return reinterpret_cast<Node*>(node)->value; }
    // The key's node found through the hash index (the descriptor's own look-up, inline), or
    // null with the free slot where the probe ended.
    MapNode* Probe(const Key& key, size_t hash, size_t& slot) const
    {
        MapNode* const* slots = IndexSlots();
        const size_t mask = IndexMask();
        for (slot = HomeSlot(hash);; slot = (slot + 1) & mask)
        {
            MapNode* node = slots[slot];
            if (!node)
                return nullptr;
            const Key& nodeKey = reinterpret_cast<const Node*>(node)->key;
            if (!Less{}(key, nodeKey) && !Less{}(nodeKey, key))
                return node;
        }
    }
};

} // namespace kit
