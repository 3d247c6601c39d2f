#include "objects/PropertyNamePool.h"

#include "foundation/KitMemory.h"

#include <cstring>

namespace kit
{

namespace
{

uint32_t HashBytes(const char* bytes, size_t length, uint32_t seed = 2166136261u)
{
    uint32_t hash = seed;
    for (size_t i = 0; i < length; ++i)
    {
        hash ^= static_cast<unsigned char>(bytes[i]);
        hash *= 16777619u;
    }
    return hash;
}

// Texts live in large blocks that are only released all together: a pooled pointer never moves.
class TextArena
{
public:
    ~TextArena() { Clear(); }

    char* Store(const char* bytes, size_t length)
    {
        size_t need = length + 1;
        if (!head_ || head_->capacity - head_->used < need)
        {
            size_t capacity = need > kBlockBytes ? need : kBlockBytes;
            size_t total;
            if (!KitSizeAdd(sizeof(Block), capacity, &total))
                return nullptr;
            Block* block = static_cast<Block*>(KitMalloc(total));
            if (!block)
                return nullptr;
            block->next = head_;
            block->used = 0;
            block->capacity = capacity;
            head_ = block;
        }
        char* text = reinterpret_cast<char*>(head_ + 1) + head_->used;
        memcpy(text, bytes, length);
        text[length] = 0;
        head_->used += need;
        return text;
    }

    void Clear()
    {
        while (head_)
        {
            Block* next = head_->next;
            KitFree(head_);
            head_ = next;
        }
    }

private:
    struct Block
    {
        Block* next;
        size_t used;
        size_t capacity;
    };
    static constexpr size_t kBlockBytes = 16384;
    Block* head_ = nullptr;
};

// Open-addressing set of texts (key bytes may contain NUL: the pair table stores two texts).
class TextSet
{
public:
    struct Slot
    {
        const char* text; // null: free
        uint32_t length;
        uint32_t hash;
        int32_t number;
    };

    ~TextSet() { Clear(); }

    const Slot* Find(const char* bytes, size_t length, uint32_t hash) const
    {
        if (!slots_)
            return nullptr;
        for (size_t i = hash & mask_;; i = (i + 1) & mask_)
        {
            const Slot& slot = slots_[i];
            if (!slot.text)
                return nullptr;
            if (slot.hash == hash && slot.length == length && memcmp(slot.text, bytes, length) == 0)
                return &slot;
        }
    }

    // The slot of the text, inserted with the next number when new; null when memory runs out.
    const Slot* Insert(const char* bytes, size_t length, uint32_t hash)
    {
        if (const Slot* found = Find(bytes, length, hash))
            return found;
        if (length > UINT32_MAX || !GrowIfNeeded())
            return nullptr;
        char* text = arena_.Store(bytes, length);
        if (!text)
            return nullptr;
        size_t i = hash & mask_;
        while (slots_[i].text)
            i = (i + 1) & mask_;
        slots_[i] = Slot{text, static_cast<uint32_t>(length), hash, nextNumber_++};
        ++count_;
        return &slots_[i];
    }

    void Clear()
    {
        KitFree(slots_);
        slots_ = nullptr;
        mask_ = 0;
        count_ = 0;
        arena_.Clear();
    }

private:
    bool GrowIfNeeded()
    {
        size_t capacity = slots_ ? mask_ + 1 : 0;
        if (slots_ && (count_ + 1) * 2 <= capacity)
            return true;
        size_t newCapacity = capacity ? capacity * 2 : 256;
        Slot* fresh = static_cast<Slot*>(KitCalloc(newCapacity, sizeof(Slot)));
        if (!fresh)
            return false;
        size_t newMask = newCapacity - 1;
        for (size_t j = 0; j < capacity; ++j)
        {
            if (!slots_[j].text)
                continue;
            size_t i = slots_[j].hash & newMask;
            while (fresh[i].text)
                i = (i + 1) & newMask;
            fresh[i] = slots_[j];
        }
        KitFree(slots_);
        slots_ = fresh;
        mask_ = newMask;
        return true;
    }

    Slot* slots_ = nullptr;
    size_t mask_ = 0;
    size_t count_ = 0;
    int32_t nextNumber_ = 0;
    TextArena arena_;
};

TextSet* gNamePool = nullptr;

// A pool that outlives every manager (one made by a name pooled outside them) goes at exit.
struct PoolAtExit
{
    ~PoolAtExit() { PropertyNamePool::Destroy(); }
} gPoolAtExit;

} // namespace

bool PropertyNamePool::Create()
{
    if (!gNamePool)
        gNamePool = KitNew<TextSet>();
    return gNamePool != nullptr;
}

void PropertyNamePool::Destroy()
{
    KitDelete(gNamePool);
    gNamePool = nullptr;
}

bool PropertyNamePool::Exists()
{
    return gNamePool != nullptr;
}

PooledName PropertyNamePool::Intern(const char* text)
{
    if (!text || !Create())
        return nullptr;
    size_t length = strlen(text);
    const TextSet::Slot* slot = gNamePool->Insert(text, length, HashBytes(text, length));
    return slot ? slot->text : nullptr;
}

PooledName PropertyNamePool::Find(const char* text)
{
    if (!gNamePool || !text)
        return nullptr;
    size_t length = strlen(text);
    const TextSet::Slot* slot = gNamePool->Find(text, length, HashBytes(text, length));
    return slot ? slot->text : nullptr;
}

int32_t PooledPairIds::NumberOf(const char* text, const char* name)
{
    // Emptied at process exit by the static's destructor.
    static TextSet pairs;
    if (!text)
        text = "";
    if (!name)
        name = "";
    // Key: name, NUL, text. The NUL keeps ("ab", "c") apart from ("a", "bc").
    size_t nameLength = strlen(name);
    size_t textLength = strlen(text);
    size_t keyLength;
    if (!KitSizeAdd(nameLength + 1, textLength, &keyLength))
        return -1;
    char stackKey[256];
    char* key = keyLength <= sizeof(stackKey) ? stackKey : static_cast<char*>(KitMalloc(keyLength));
    if (!key)
        return -1;
    memcpy(key, name, nameLength + 1);
    memcpy(key + nameLength + 1, text, textLength);
    const TextSet::Slot* slot = pairs.Insert(key, keyLength, HashBytes(key, keyLength));
    if (key != stackKey)
        KitFree(key);
    return slot ? slot->number : -1;
}

} // namespace kit
