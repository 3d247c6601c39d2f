// A manager's look-up of classes by the (FBX type name, FBX subtype name) pair that files use,
// exact case, byte order. The first class entered under a pair keeps it. The records belong to
// the process-wide class registry; this map only points at them, and keeps its own copies of the
// names. Entries and names share a few blocks, freed together by Clear.
#pragma once

#include "objects/ClassInfo.h"
#include "foundation/BlockArena.h"

#include <cstring>
#include <map>
#include <utility>

namespace kit
{

class ClassTypeRegistry
{
public:
    ClassTypeRegistry() = default;
    ClassTypeRegistry(const ClassTypeRegistry&) = delete;
    ClassTypeRegistry& operator=(const ClassTypeRegistry&) = delete;
    ~ClassTypeRegistry() { Clear(); }

    // Enters the class under its own type and subtype names; false (nothing entered) for a null
    // class or a pair already taken.
    bool Insert(ClassRef classRef);
    // Null texts count as empty; a null ClassRef when no class has the pair.
    ClassRef Find(const char* fileTypeName, const char* subTypeName) const;
    void Clear();
    int Count() const { return int(classes_.size()); }

private:
    using Key = std::pair<const char*, const char*>;
    using Probe = Key;
    struct Less
    {
        using is_transparent = void;
        static int Compare(const char* a1, const char* b1, const char* a2, const char* b2)
        {
            const int first = std::strcmp(a1, a2);
            return first != 0 ? first : std::strcmp(b1, b2);
        }
        bool operator()(const Key& a, const Key& b) const
        {
            return Compare(a.first, a.second, b.first, b.second) < 0;
        }
    };

    using Entry = std::pair<const Key, ClassInfo*>;

    BlockArena arena_;
    std::map<Key, ClassInfo*, Less, BlockArenaAllocator<Entry>> classes_{
        BlockArenaAllocator<Entry>(&arena_)};
};

} // namespace kit
