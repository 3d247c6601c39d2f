#include "objects/ClassRegistry.h"

#include "foundation/BlockArena.h"
#include "foundation/KitArray.h"
#include "foundation/LogKindRegistry.h"

#include <cstring>
#include <map>
#include <new>

namespace kit
{

namespace
{
struct TextLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

using NameEntry = std::pair<const char* const, ClassInfo*>;

struct ClassTree
{
    // The map's nodes and each registered table's records, freed when the classes are released.
    BlockArena arena;
    // Keyed by the record's own class name, which never changes while the record lives: the
    // registration copies no text.
    std::map<const char*, ClassInfo*, TextLess, BlockArenaAllocator<NameEntry>> byName{
        BlockArenaAllocator<NameEntry>(&arena)};
    // Records whose name was already taken: owned all the same, released with the others.
    KitArray<ClassInfo*> shadowed;
    KitArray<ClassRef*> filledStatics;
    uint32_t generation = 0;
};

ClassTree& Tree()
{
    static ClassTree tree;
    return tree;
}

// Enters a made record under its name and, when it has a type name, in the look-up.
ClassRef Enter(ClassRef classRef, ClassTypeRegistry* types, const char* fileTypeName)
{
    if (classRef.IsNull())
        return classRef;
    ClassRegistry::Insert(classRef);
    if (fileTypeName && types)
        types->Insert(classRef);
    return classRef;
}
} // namespace

bool ClassRegistry::Insert(ClassRef classRef)
{
    if (classRef.IsNull())
        return false;
    ClassTree& tree = Tree();
    ++tree.generation;
    if (tree.byName.emplace(ClassInfo::ClassName(classRef), classRef.Info()).second)
        return true;
    tree.shadowed.Append(classRef.Info());
    return false;
}

ClassRef ClassRegistry::FindClassByName(const char* className)
{
    auto& byName = Tree().byName;
    auto found = byName.find(className ? className : "");
    return ClassRef(found == byName.end() ? nullptr : found->second);
}

ClassRef ClassRegistry::NextClass(ClassRef classRef)
{
    auto& byName = Tree().byName;
    if (classRef.IsNull())
        return ClassRef(byName.empty() ? nullptr : byName.begin()->second);
    auto entry = byName.find(ClassInfo::ClassName(classRef));
    if (entry == byName.end() || entry->second != classRef.Info() || ++entry == byName.end())
        return ClassRef();
    return ClassRef(entry->second);
}

int ClassRegistry::ClassCount()
{
    return int(Tree().byName.size());
}

void ClassRegistry::RegisterClasses(ClassTypeRegistry* types)
{
    RegisterTable(ClassTableRows(), types);
    RegisterKitLogKinds();
    for (const KitServiceRow& service : KitServiceRows())
        service.start();
}

void ClassRegistry::RegisterTable(std::span<const ClassTableRow> rows, ClassTypeRegistry* types)
{
    // One block for the table's records rather than one each: a process that makes a manager
    // per file registers the whole table every time.
    ClassInfo* slots = rows.empty() || rows.size() > SIZE_MAX / sizeof(ClassInfo)
                           ? nullptr
                           : static_cast<ClassInfo*>(
                                 Tree().arena.TakeAligned(rows.size() * sizeof(ClassInfo)));
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const ClassTableRow& row = rows[i];
        ClassRef parent = row.parentId ? *row.parentId : ClassRef();
        ClassRef classRef =
            slots ? Enter(ClassInfo::CreateAt(slots + i, row.className, parent, row.allocator,
                                              row.fileTypeName, row.subTypeName, row.namePrefix),
                          types, row.fileTypeName)
                  : RegisterRuntimeClass(types, row.className, parent, row.allocator,
                                         row.fileTypeName, row.subTypeName);
        *row.classId = classRef;
        Tree().filledStatics.Append(row.classId);
        if (!slots && row.namePrefix && *row.namePrefix)
            ClassInfo::SetNamePrefix(classRef, row.namePrefix);
    }
}

ClassRef ClassRegistry::RegisterRuntimeClass(ClassTypeRegistry* types, const char* className,
                                             ClassRef parent, ClassAllocator allocator,
                                             const char* fileTypeName, const char* subTypeName)
{
    return Enter(ClassInfo::Create(className, parent, allocator, fileTypeName, subTypeName), types,
                 fileTypeName);
}

void ClassRegistry::ReleaseClasses()
{
    ClassTree& tree = Tree();
    ++tree.generation;
    // Smallest name first; each key lives in its record, so the entry goes before the record.
    while (!tree.byName.empty())
    {
        ClassRef classRef(tree.byName.begin()->second);
        tree.byName.erase(tree.byName.begin());
        ClassInfo::Destroy(classRef);
    }
    for (int i = 0; i < tree.shadowed.Count(); ++i)
    {
        ClassRef classRef(tree.shadowed[i]);
        ClassInfo::Destroy(classRef);
    }
    tree.shadowed.Clear();
    tree.arena.Release();
    // No static keeps pointing at a freed record until the next registration fills it again.
    for (int i = 0; i < tree.filledStatics.Count(); ++i)
        tree.filledStatics[i]->Clear();
    tree.filledStatics.Clear();
}

void ClassRegistry::ReleaseLogChannels()
{
    const std::span<const KitServiceRow> services = KitServiceRows();
    for (auto service = services.rbegin(); service != services.rend(); ++service)
        if (service->stop)
            service->stop();
    UnregisterKitLogKinds();
    ReleaseClasses();
}

uint32_t ClassRegistry::Generation()
{
    return Tree().generation;
}

ClassRef ClassByName::Get() const
{
    const uint32_t generation = ClassRegistry::Generation();
    if (!resolved_ || generation_ != generation)
    {
        class_ = ClassRegistry::FindClassByName(className_);
        generation_ = generation;
        resolved_ = true;
    }
    return class_;
}

} // namespace kit
