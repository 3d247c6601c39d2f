#include "objects/ClassInfo.h"

#include "foundation/KitMemory.h"

#include <new>

namespace kit
{

namespace
{
const KitString& EmptyText()
{
    static const KitString empty;
    return empty;
}
} // namespace

bool ClassRef::IsA(ClassRef target) const
{
    if (!target.mInfo)
        return false;
    for (ClassInfo* info = mInfo; info; info = ClassInfo::Parent(ClassRef(info)).Info())
        if (info == target.mInfo)
            return true;
    return false;
}

ClassInfo::ClassInfo(const char* className, ClassRef parent, ClassAllocator allocator,
                     const char* fileTypeName, const char* subTypeName)
    : mClassName(className), mParent(parent.Info()), mAllocator(allocator),
      mFileTypeName(fileTypeName), mSubTypeName(subTypeName)
{
}

ClassRef ClassInfo::Create(const char* className, ClassRef parent, ClassAllocator allocator,
                           const char* fileTypeName, const char* subTypeName)
{
    void* block = KitMalloc(sizeof(ClassInfo));
    if (!block)
        return ClassRef();
    return ClassRef(::new (block)
                        ClassInfo(className, parent, allocator, fileTypeName, subTypeName));
}

void ClassInfo::Destroy(ClassRef& classRef)
{
    KitDelete(classRef.Info());
    classRef.Clear();
}

const KitString& ClassInfo::ClassName(ClassRef classRef)
{
    return classRef.Info() ? classRef.Info()->mClassName : EmptyText();
}

ClassRef ClassInfo::Parent(ClassRef classRef)
{
    return ClassRef(classRef.Info() ? classRef.Info()->mParent : nullptr);
}

const KitString& ClassInfo::FileTypeName(ClassRef classRef, bool inherit)
{
    ClassInfo* info = classRef.Info();
    if (!info)
        return EmptyText();
    if (inherit)
        while (info->mFileTypeName.IsEmptyText() && info->mParent)
            info = info->mParent;
    return info->mFileTypeName;
}

const KitString& ClassInfo::SubTypeName(ClassRef classRef)
{
    return classRef.Info() ? classRef.Info()->mSubTypeName : EmptyText();
}

const KitString& ClassInfo::NamePrefix(ClassRef classRef)
{
    for (ClassInfo* info = classRef.Info(); info; info = info->mParent)
        if (!info->mNamePrefix.IsEmptyText())
            return info->mNamePrefix;
    return EmptyText();
}

void ClassInfo::SetNamePrefix(ClassRef classRef, const char* prefix)
{
    if (classRef.Info())
        classRef.Info()->mNamePrefix = prefix;
}

bool ClassInfo::SetFileTypeName(ClassRef classRef, const char* name)
{
    if (!classRef.Info())
        return false;
    classRef.Info()->mFileTypeName = name;
    return true;
}

bool ClassInfo::SetSubTypeName(ClassRef classRef, const char* name)
{
    if (!classRef.Info())
        return false;
    classRef.Info()->mSubTypeName = name;
    return true;
}

PropertyHandle* ClassInfo::ClassPage(ClassRef classRef)
{
    return classRef.Info() ? &classRef.Info()->mClassPage : nullptr;
}

int32_t ClassInfo::AddInstance(ClassRef classRef)
{
    return classRef.Info() ? ++classRef.Info()->mInstanceCount : 0;
}

int32_t ClassInfo::DropInstance(ClassRef classRef)
{
    return classRef.Info() ? --classRef.Info()->mInstanceCount : 0;
}

int32_t ClassInfo::InstanceCount(ClassRef classRef)
{
    return classRef.Info() ? classRef.Info()->mInstanceCount : 0;
}

ClassAllocator ClassInfo::Allocator(ClassRef classRef)
{
    return classRef.Info() ? classRef.Info()->mAllocator : nullptr;
}

bool ClassInfo::SetAllocator(ClassRef classRef, ClassAllocator allocator)
{
    if (!classRef.Info())
        return false;
    classRef.Info()->mAllocator = allocator;
    return true;
}

FbxObject* ClassInfo::Allocate(ClassRef classRef, FbxObjectManager* manager, const char* name,
                               FbxObject* source)
{
    ClassAllocator allocator = Allocator(classRef);
    return allocator ? allocator(manager, name, source) : nullptr;
}

} // namespace kit
