#include "objects/ClassRegistry.h"

#include "foundation/KitArray.h"
#include "foundation/KitStringMap.h"
#include "foundation/LogKindRegistry.h"

namespace kit
{

namespace
{
struct ClassTree
{
    KitStringMap<ClassInfo*> byName;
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
} // namespace

bool ClassRegistry::Insert(ClassRef classRef)
{
    if (classRef.IsNull())
        return false;
    ClassTree& tree = Tree();
    ++tree.generation;
    if (tree.byName.Put(ClassInfo::ClassName(classRef), classRef.Info()).second)
        return true;
    tree.shadowed.Append(classRef.Info());
    return false;
}

ClassRef ClassRegistry::FindClassByName(const char* className)
{
    return ClassRef(KitStringMap<ClassInfo*>::ValueOf(Tree().byName.Find(className)));
}

ClassRef ClassRegistry::NextClass(ClassRef classRef)
{
    KitStringMap<ClassInfo*>& byName = Tree().byName;
    if (classRef.IsNull())
        return ClassRef(KitStringMap<ClassInfo*>::ValueOf(byName.First()));
    auto* entry = byName.Find(ClassInfo::ClassName(classRef));
    if (!entry || entry->second != classRef.Info())
        return ClassRef();
    return ClassRef(KitStringMap<ClassInfo*>::ValueOf(byName.Next(entry)));
}

int ClassRegistry::ClassCount()
{
    return Tree().byName.Count();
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
    for (const ClassTableRow& row : rows)
    {
        ClassRef parent = row.parentId ? *row.parentId : ClassRef();
        ClassRef classRef = RegisterRuntimeClass(types, row.className, parent, row.allocator,
                                                 row.fileTypeName, row.subTypeName);
        *row.classId = classRef;
        Tree().filledStatics.Append(row.classId);
        if (row.namePrefix && *row.namePrefix)
            ClassInfo::SetNamePrefix(classRef, row.namePrefix);
    }
}

ClassRef ClassRegistry::RegisterRuntimeClass(ClassTypeRegistry* types, const char* className,
                                             ClassRef parent, ClassAllocator allocator,
                                             const char* fileTypeName, const char* subTypeName)
{
    ClassRef classRef = ClassInfo::Create(className, parent, allocator, fileTypeName, subTypeName);
    if (classRef.IsNull())
        return classRef;
    Insert(classRef);
    if (fileTypeName && types)
        types->Insert(classRef);
    return classRef;
}

void ClassRegistry::ReleaseClasses()
{
    ClassTree& tree = Tree();
    ++tree.generation;
    while (auto* entry = tree.byName.First())
    {
        ClassRef classRef(entry->second);
        tree.byName.Erase(entry->first);
        ClassInfo::Destroy(classRef);
    }
    for (int i = 0; i < tree.shadowed.Count(); ++i)
    {
        ClassRef classRef(tree.shadowed[i]);
        ClassInfo::Destroy(classRef);
    }
    tree.shadowed.Clear();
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
