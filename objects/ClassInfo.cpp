#include "objects/ClassInfo.h"

#include "foundation/KitMemory.h"

#include <algorithm>
#include <iterator>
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

ClassInfo::ClassInfo(const char* className, ClassRef parent, ClassAllocator allocator,
                     const char* fileTypeName, const char* subTypeName)
    : className_(className), parent_(parent.Info()), depth_(parent_ ? parent_->depth_ + 1 : 0),
      allocator_(allocator), fileTypeName_(fileTypeName), subTypeName_(subTypeName)
{
    if (parent_)
        std::copy(std::begin(parent_->ancestors_), std::end(parent_->ancestors_), ancestors_);
    if (depth_ < kAncestorsByDepth)
        ancestors_[depth_] = this;
}

bool ClassInfo::DescendsFromDeep(const ClassInfo* target) const
{
    const ClassInfo* info = this;
    for (int32_t steps = depth_ - target->depth_; steps > 0; --steps)
        info = info->parent_;
    return info == target;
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

ClassRef ClassInfo::CreateAt(void* storage, const char* className, ClassRef parent,
                             ClassAllocator allocator, const char* fileTypeName,
                             const char* subTypeName)
{
    ClassInfo* info =
        ::new (storage) ClassInfo(className, parent, allocator, fileTypeName, subTypeName);
    info->ownsBlock_ = false;
    return ClassRef(info);
}

void ClassInfo::Destroy(ClassRef& classRef)
{
    ClassInfo* info = classRef.Info();
    if (info && !info->ownsBlock_)
        info->~ClassInfo();
    else
        KitDelete(info);
    classRef.Clear();
}

const KitString& ClassInfo::ClassName(ClassRef classRef)
{
    return classRef.Info() ? classRef.Info()->className_ : EmptyText();
}

ClassRef ClassInfo::Parent(ClassRef classRef)
{
    return ClassRef(classRef.Info() ? classRef.Info()->parent_ : nullptr);
}

const KitString& ClassInfo::FileTypeName(ClassRef classRef, bool inherit)
{
    ClassInfo* info = classRef.Info();
    if (!info)
        return EmptyText();
    if (inherit)
        while (info->fileTypeName_.IsEmptyText() && info->parent_)
            info = info->parent_;
    return info->fileTypeName_;
}

const KitString& ClassInfo::SubTypeName(ClassRef classRef)
{
    return classRef.Info() ? classRef.Info()->subTypeName_ : EmptyText();
}

const KitString& ClassInfo::NamePrefix(ClassRef classRef)
{
    for (ClassInfo* info = classRef.Info(); info; info = info->parent_)
        if (!info->namePrefix_.IsEmptyText())
            return info->namePrefix_;
    return EmptyText();
}

void ClassInfo::SetNamePrefix(ClassRef classRef, const char* prefix)
{
    if (classRef.Info())
        classRef.Info()->namePrefix_ = prefix;
}

bool ClassInfo::SetFileTypeName(ClassRef classRef, const char* name)
{
    if (!classRef.Info())
        return false;
    classRef.Info()->fileTypeName_ = name;
    return true;
}

bool ClassInfo::SetSubTypeName(ClassRef classRef, const char* name)
{
    if (!classRef.Info())
        return false;
    classRef.Info()->subTypeName_ = name;
    return true;
}

PropertyHandle* ClassInfo::ClassPage(ClassRef classRef)
{
    return classRef.Info() ? &classRef.Info()->classPage_ : nullptr;
}

ClassBuildRecord* ClassInfo::BuildRecord(ClassRef classRef)
{
    return classRef.Info() ? &classRef.Info()->buildRecord_ : nullptr;
}

int32_t ClassInfo::AddInstance(ClassRef classRef)
{
    return classRef.Info() ? ++classRef.Info()->instanceCount_ : 0;
}

int32_t ClassInfo::DropInstance(ClassRef classRef)
{
    return classRef.Info() ? --classRef.Info()->instanceCount_ : 0;
}

int32_t ClassInfo::InstanceCount(ClassRef classRef)
{
    return classRef.Info() ? classRef.Info()->instanceCount_ : 0;
}

ClassAllocator ClassInfo::Allocator(ClassRef classRef)
{
    return classRef.Info() ? classRef.Info()->allocator_ : nullptr;
}

bool ClassInfo::SetAllocator(ClassRef classRef, ClassAllocator allocator)
{
    if (!classRef.Info())
        return false;
    classRef.Info()->allocator_ = allocator;
    return true;
}

FbxObject* ClassInfo::Allocate(ClassRef classRef, FbxObjectManager* manager, const char* name,
                               FbxObject* source)
{
    ClassAllocator allocator = Allocator(classRef);
    return allocator ? allocator(manager, name, source) : nullptr;
}

ClassPageHold::ClassPageHold(ClassRef classRef) : class_(classRef)
{
    ClassInfo::AddInstance(class_);
}

ClassPageHold::~ClassPageHold()
{
    if (ClassInfo::DropInstance(class_) != 0)
        return;
    PropertyHandle* classPage = ClassInfo::ClassPage(class_);
    if (classPage && classPage->Exists())
    {
        ClassInfo::BuildRecord(class_)->Clear();
        classPage->Remove();
        *classPage = PropertyHandle();
    }
}

} // namespace kit
