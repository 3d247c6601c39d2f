/*
 * Describes a class: four texts, the parent chain with a depth and a table of ancestors by depth,
 * an allocator, an instance count, the class root page handle and the build record. Create copies
 * the texts into owned blocks; CreateAt builds in the caller's storage and keeps text pointers as
 * given. ClassPageHold counts instances, and when the last one goes it clears the build record and
 * removes the class page.
 */
#include "objects/ClassInfo.h"

#include "foundation/KitMemory.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>

namespace kit
{

namespace
{
// Null and empty texts all become this one string, so texts_ holds no null and ownedTexts_ never
// marks it.
constexpr const char* kEmptyText = "";
} // namespace

ClassInfo::ClassInfo(ClassRef parent, ClassAllocator allocator)
    : texts_{kEmptyText, kEmptyText, kEmptyText, kEmptyText}, parent_(parent.Info()),
      depth_(parent_ ? parent_->depth_ + 1 : 0), allocator_(allocator)
{
    if (parent_)
        std::copy(std::begin(parent_->ancestors_), std::end(parent_->ancestors_), ancestors_);
    if (depth_ < kAncestorsByDepth)
        ancestors_[depth_] = this;
}

ClassInfo::~ClassInfo()
{
    // Only texts this class copied are freed; kept texts and the shared empty string belong to
    // someone else.
    for (int which = 0; which < kTextCount; ++which)
        if (ownedTexts_ & (1u << which))
            KitFree(const_cast<char*>(texts_[which]));
}

void ClassInfo::SetText(Text which, const char* text, bool keep)
{
    const char* kept = text && *text ? text : kEmptyText;
    char* copy = nullptr;
    if (!keep && *kept)
    {
        const size_t size = std::strlen(kept) + 1;
        copy = static_cast<char*>(KitMalloc(size));
        if (copy)
            std::memcpy(copy, kept, size);
    }
    // The old owned text is freed only after the copy is made, so setting a text to the class's
    // current owned text still copies it before the old block is released.
    if (ownedTexts_ & (1u << which))
        KitFree(const_cast<char*>(texts_[which]));
    ownedTexts_ = uint8_t(copy ? ownedTexts_ | (1u << which) : ownedTexts_ & ~(1u << which));
    // With keep the pointer is stored as given; without keep, "Mesh" becomes an owned copy and ""
    // the shared empty string.
    texts_[which] = keep || !*kept ? kept : copy ? copy : kEmptyText;
}

bool ClassInfo::DescendsFromDeep(const ClassInfo* target) const
{
    const ClassInfo* info = this;
    // The walk climbs depth_ minus the target's depth; when the target is deeper, no step is taken
    // and only the class itself can match.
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
    ClassInfo* info = ::new (block) ClassInfo(parent, allocator);
    info->SetText(kClassName, className, false);
    info->SetText(kFileTypeName, fileTypeName, false);
    info->SetText(kSubTypeName, subTypeName, false);
    return ClassRef(info);
}

ClassRef ClassInfo::CreateAt(void* storage, const char* className, ClassRef parent,
                             ClassAllocator allocator, const char* fileTypeName,
                             const char* subTypeName, const char* namePrefix)
{
    ClassInfo* info = ::new (storage) ClassInfo(parent, allocator);
    // Destroy then runs only the destructor, and the texts are kept by address, so they must
    // outlive the class.
    info->ownsBlock_ = false;
    info->SetText(kClassName, className, true);
    info->SetText(kFileTypeName, fileTypeName, true);
    info->SetText(kSubTypeName, subTypeName, true);
    info->SetText(kNamePrefix, namePrefix, true);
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

const char* ClassInfo::ClassName(ClassRef classRef)
{
    return classRef.Info() ? classRef.Info()->texts_[kClassName] : kEmptyText;
}

ClassRef ClassInfo::Parent(ClassRef classRef)
{
    return ClassRef(classRef.Info() ? classRef.Info()->parent_ : nullptr);
}

const char* ClassInfo::FileTypeName(ClassRef classRef, bool inherit)
{
    ClassInfo* info = classRef.Info();
    if (!info)
        return kEmptyText;
    if (inherit)
        while (!*info->texts_[kFileTypeName] && info->parent_)
            info = info->parent_;
    return info->texts_[kFileTypeName];
}

const char* ClassInfo::SubTypeName(ClassRef classRef)
{
    return classRef.Info() ? classRef.Info()->texts_[kSubTypeName] : kEmptyText;
}

const char* ClassInfo::NamePrefix(ClassRef classRef)
{
    // The name prefix always comes from the nearest class that has one, with no flag to turn that
    // off.
    for (ClassInfo* info = classRef.Info(); info; info = info->parent_)
        if (*info->texts_[kNamePrefix])
            return info->texts_[kNamePrefix];
    return kEmptyText;
}

void ClassInfo::SetNamePrefix(ClassRef classRef, const char* prefix)
{
    if (classRef.Info())
        classRef.Info()->SetText(kNamePrefix, prefix, false);
}

bool ClassInfo::SetFileTypeName(ClassRef classRef, const char* name)
{
    if (!classRef.Info())
        return false;
    classRef.Info()->SetText(kFileTypeName, name, false);
    return true;
}

bool ClassInfo::SetSubTypeName(ClassRef classRef, const char* name)
{
    if (!classRef.Info())
        return false;
    classRef.Info()->SetText(kSubTypeName, name, false);
    return true;
}

PropertyHandle* ClassInfo::ClassPage(ClassRef classRef)
{
    // The handle lives inside the ClassInfo, so writing through the returned pointer changes the
    // class's own page.
    return classRef.Info() ? &classRef.Info()->classPage_ : nullptr;
}

ClassBuildRecord* ClassInfo::BuildRecord(ClassRef classRef)
{
    return classRef.Info() ? &classRef.Info()->buildRecord_ : nullptr;
}

int32_t ClassInfo::AddInstance(ClassRef classRef)
{
    // The count after the change is returned; a null class gives 0.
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
    // A null class or one without an allocator gives a null object.
    return allocator ? allocator(manager, name, source) : nullptr;
}

ClassPageHold::ClassPageHold(ClassRef classRef) : class_(classRef)
{
    ClassInfo::AddInstance(class_);
}

ClassPageHold::~ClassPageHold()
{
    // Only the drop that brings the count to zero tears the page down.
    if (ClassInfo::DropInstance(class_) != 0)
        return;
    PropertyHandle* classPage = ClassInfo::ClassPage(class_);
    if (classPage && classPage->Exists())
    {
        // The record is cleared before the page goes, since its steps point at entries of that
        // page; the handle is then reset, so a later instance builds a new page.
        ClassInfo::BuildRecord(class_)->Clear();
        classPage->Remove();
        *classPage = PropertyHandle();
    }
}

} // namespace kit
