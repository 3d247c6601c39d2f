#include "objects/PropertyNamePool.h"

#include "foundation/BlockArena.h"
#include "foundation/FlatHashTable.h"
#include "foundation/KitMemory.h"
#include "foundation/ProcessHashKey.h"

#include <cstring>

namespace kit
{

namespace
{

// Set of texts (key bytes may contain NUL: the pair table stores two texts), each numbered in
// the order it was first inserted.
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

    const Slot* Find(const char* bytes, size_t length, uint32_t hash) const
    {
        return table_.Find(hash,
                           [bytes, length, hash](const Slot& slot) {
                               return slot.hash == hash && slot.length == length &&
                                      memcmp(slot.text, bytes, length) == 0;
                           });
    }

    // Room for count texts before the table grows; false when memory runs out.
    bool Reserve(int32_t count) { return table_.Reserve(count); }

    // The slot of the text, inserted with the next number when new; null when memory runs out.
    // Valid until the next insertion.
    const Slot* Insert(const char* bytes, size_t length, uint32_t hash)
    {
        if (const Slot* found = Find(bytes, length, hash))
            return found;
        if (length > UINT32_MAX)
            return nullptr;
        char* text = arena_.Copy(bytes, length);
        if (!text)
            return nullptr;
        const Slot* slot =
            table_.Insert(hash, Slot{text, static_cast<uint32_t>(length), hash, nextNumber_});
        if (slot)
            ++nextNumber_;
        return slot;
    }

private:
    struct Traits
    {
        static bool IsEmpty(const Slot& slot) { return !slot.text; }
        static Slot Empty() { return Slot{nullptr, 0, 0, 0}; }
        static uint64_t HashOf(const Slot& slot) { return slot.hash; }
    };

    FlatHashTable<Slot, Traits> table_;
    int32_t nextNumber_ = 0;
    // Texts are only released all together: a pooled pointer never moves.
    BlockArena arena_;
};

TextSet* gNamePool = nullptr;
// The names every manager holds: its 112 standard types, which the pool takes without rehashing.
// No more: a larger table's fresh pages cost a process that pools few names more than the
// rehashes they would save.
constexpr int32_t kManagerNames = 128;
// Numbers the pools made, from 1, so that what was found in one pool is never taken for another.
uint64_t gPoolGeneration = 0;

// Recent look-ups by the address of the asked text: class property tables ask for the same
// literal names for every object they make, and a text still equal to what was found at its
// address costs one comparison instead of a hash. Per thread, since several threads may read
// the pool at once; only texts found in the pool are kept.
struct RecentText
{
    const char* asked;
    PooledName pooled;
    uint64_t generation;
};
constexpr size_t kRecentTexts = 256;
thread_local RecentText tRecentTexts[kRecentTexts];

RecentText& RecentSlot(const char* text)
{
    const auto address = reinterpret_cast<uintptr_t>(text);
    return tRecentTexts[(address ^ (address >> 8)) & (kRecentTexts - 1)];
}

PooledName RecentlyFound(const char* text)
{
    const RecentText& recent = RecentSlot(text);
    return recent.asked == text && recent.generation == gPoolGeneration &&
                   strcmp(recent.pooled, text) == 0
               ? recent.pooled
               : nullptr;
}

// Recent look-ups by the bytes of the text: a reader asks for the few names its objects' property
// records use, each from a new place in the file. The slot comes from the length and the first
// and last eight bytes, unkeyed: texts crowded onto one slot only miss it and take the keyed
// look-up, and a hit is the pooled text compared byte for byte.
struct RecentBytes
{
    PooledName pooled;
    size_t length;
    uint64_t generation;
};
thread_local RecentBytes tRecentBytes[kRecentTexts];

// The first and last eight bytes of a text, as loaded words (shorter texts: their bytes).
void EdgeWords(const char* text, size_t length, uint64_t* head, uint64_t* tail)
{
    if (length >= 8)
    {
        memcpy(head, text, 8);
        memcpy(tail, text + length - 8, 8);
        return;
    }
    uint64_t bytes = 0;
    for (size_t i = 0; i < length; ++i)
        bytes = bytes << 8 | uint8_t(text[i]);
    *head = bytes;
    *tail = bytes;
}

size_t RecentBytesIndex(uint64_t head, uint64_t tail, size_t length)
{
    const uint64_t mixed = (head ^ (tail * 0x9e3779b97f4a7c15ull) ^ length) * 0xff51afd7ed558ccdull;
    return (mixed >> 56) & (kRecentTexts - 1);
}

RecentBytes& RecentBytesSlot(const char* text, size_t length)
{
    uint64_t head;
    uint64_t tail;
    EdgeWords(text, length, &head, &tail);
    return tRecentBytes[RecentBytesIndex(head, tail, length)];
}

PooledName RecentlyFoundBytes(const char* text, size_t length)
{
    uint64_t head;
    uint64_t tail;
    EdgeWords(text, length, &head, &tail);
    const RecentBytes& recent = tRecentBytes[RecentBytesIndex(head, tail, length)];
    if (recent.length != length || recent.generation != gPoolGeneration || !recent.pooled)
        return nullptr;
    // The edge words hold every byte of a text up to 16 bytes long; a longer one compares the
    // bytes between them too.
    uint64_t pooledHead;
    uint64_t pooledTail;
    EdgeWords(recent.pooled, length, &pooledHead, &pooledTail);
    if (pooledHead != head || pooledTail != tail)
        return nullptr;
    return length <= 16 || memcmp(recent.pooled + 8, text + 8, length - 16) == 0 ? recent.pooled
                                                                                 : nullptr;
}

void NoteFound(const char* text, size_t length, PooledName pooled)
{
    RecentSlot(text) = RecentText{text, pooled, gPoolGeneration};
    RecentBytesSlot(text, length) = RecentBytes{pooled, length, gPoolGeneration};
}

// The last text a look-up did not find, with its hash: a creation looks a name up before it
// pools it, and hashing the name again would cost as much as the look-up did. The bytes are kept
// (short texts only), so a caller's buffer that changed since is hashed anew.
struct MissedText
{
    uint64_t generation; // 0: nothing kept
    uint32_t length;
    uint32_t hash;
    char bytes[48];
};
thread_local MissedText tMissed;

void NoteMissed(const char* bytes, size_t length, uint32_t hash)
{
    if (length > sizeof(tMissed.bytes))
        return;
    tMissed.generation = gPoolGeneration;
    tMissed.length = uint32_t(length);
    tMissed.hash = hash;
    memcpy(tMissed.bytes, bytes, length);
}

uint32_t HashOfMaybeMissed(const char* bytes, size_t length)
{
    if (tMissed.generation == gPoolGeneration && tMissed.length == length &&
        memcmp(tMissed.bytes, bytes, length) == 0)
        return tMissed.hash;
    return PropertyNamePool::HashOf(bytes, length);
}

// A pool that outlives every manager (one made by a name pooled outside them) goes at exit.
struct PoolAtExit
{
    ~PoolAtExit() { PropertyNamePool::Destroy(); }
} gPoolAtExit;

} // namespace

uint32_t PropertyNamePool::HashOf(const char* bytes, size_t length)
{
    return uint32_t(SipHash13(ProcessSipKey(), bytes, length));
}

bool PropertyNamePool::Create()
{
    if (!gNamePool)
    {
        gNamePool = KitNew<TextSet>();
        // Without the room the pool still works: its table grows as names come.
        if (gNamePool)
            gNamePool->Reserve(kManagerNames);
        ++gPoolGeneration;
    }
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
    if (PooledName recent = RecentlyFound(text))
        return recent;
    size_t length = strlen(text);
    if (PooledName recent = RecentlyFoundBytes(text, length))
    {
        RecentSlot(text) = RecentText{text, recent, gPoolGeneration};
        return recent;
    }
    const TextSet::Slot* slot = gNamePool->Insert(text, length, HashOfMaybeMissed(text, length));
    if (!slot)
        return nullptr;
    NoteFound(text, length, slot->text);
    return slot->text;
}

PooledName PropertyNamePool::Intern(const char* bytes, size_t length)
{
    if ((!bytes && length) || !Create())
        return nullptr;
    if (!length)
        bytes = "";
    if (PooledName recent = RecentlyFoundBytes(bytes, length))
        return recent;
    const TextSet::Slot* slot = gNamePool->Insert(bytes, length, HashOfMaybeMissed(bytes, length));
    if (!slot)
        return nullptr;
    // Only the bytes are remembered: the address holds no NUL-ended text to compare with later.
    RecentBytesSlot(bytes, length) = RecentBytes{slot->text, length, gPoolGeneration};
    return slot->text;
}

PooledName PropertyNamePool::Find(const char* text)
{
    if (!gNamePool || !text)
        return nullptr;
    if (PooledName recent = RecentlyFound(text))
        return recent;
    size_t length = strlen(text);
    if (PooledName recent = RecentlyFoundBytes(text, length))
    {
        RecentSlot(text) = RecentText{text, recent, gPoolGeneration};
        return recent;
    }
    const uint32_t hash = HashOf(text, length);
    const TextSet::Slot* slot = gNamePool->Find(text, length, hash);
    if (!slot)
    {
        NoteMissed(text, length, hash);
        return nullptr;
    }
    NoteFound(text, length, slot->text);
    return slot->text;
}

PooledName PropertyNamePool::Find(const char* bytes, size_t length)
{
    if (!gNamePool || (!bytes && length))
        return nullptr;
    if (!length)
        bytes = "";
    if (PooledName recent = RecentlyFoundBytes(bytes, length))
        return recent;
    const uint32_t hash = HashOf(bytes, length);
    const TextSet::Slot* slot = gNamePool->Find(bytes, length, hash);
    if (!slot)
    {
        NoteMissed(bytes, length, hash);
        return nullptr;
    }
    // Only the bytes are remembered: the address holds no NUL-ended text to compare with later.
    RecentBytesSlot(bytes, length) = RecentBytes{slot->text, length, gPoolGeneration};
    return slot->text;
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
    const TextSet::Slot* slot =
        pairs.Insert(key, keyLength, PropertyNamePool::HashOf(key, keyLength));
    if (key != stackKey)
        KitFree(key);
    return slot ? slot->number : -1;
}

} // namespace kit
