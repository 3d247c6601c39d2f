// The run-time description of a scene class (name, parent, allocator, FBX type and subtype
// names, object-name prefix, class root property, live-object count) and ClassRef, the handle
// through which code names a class. Records are made with ClassInfo::Create and owned by the
// class registry; every ClassInfo operation accepts a null ClassRef and gives a neutral result.
// Texts are returned as NUL-terminated texts, never null (the empty text for none), valid while
// the record lives and its text is not set again.
#pragma once

#include "objects/ClassBuildRecord.h"
#include "objects/PropertyHandle.h"

#include <cstdint>

namespace kit
{

class ClassInfo;
class FbxObject;
class FbxObjectManager;

// Builds an object of a class: given the manager, the name (may be null) and an optional source
// object whose page the new object instances; null when memory runs out.
using ClassAllocator = FbxObject* (*)(FbxObjectManager* manager, const char* name,
                                      FbxObject* source);

class ClassRef
{
public:
    constexpr ClassRef() = default;
    constexpr explicit ClassRef(ClassInfo* info) : info_(info) {}

    ClassInfo* Info() const { return info_; }
    bool IsNull() const { return info_ == nullptr; }
    void Clear() { info_ = nullptr; }

    // True for the class itself and for each of its ancestors; false when either handle is null.
    inline bool IsA(ClassRef target) const;
    bool SameAs(ClassRef other) const { return info_ == other.info_; }
    bool Differs(ClassRef other) const { return info_ != other.info_; }
    bool operator==(const ClassRef& other) const = default;

private:
    ClassInfo* info_ = nullptr;
};

class ClassInfo
{
public:
    // Null texts are empty texts; a null ClassRef when memory runs out.
    static ClassRef Create(const char* className, ClassRef parent, ClassAllocator allocator,
                           const char* fileTypeName, const char* subTypeName);
    // The same with a prefix, built in storage of sizeof(ClassInfo) bytes that the caller owns (a
    // registration table's records share one block) and frees only after Destroy. The texts are
    // kept where they stand, not copied: they must outlive the record (a table's literals).
    static ClassRef CreateAt(void* storage, const char* className, ClassRef parent,
                             ClassAllocator allocator, const char* fileTypeName,
                             const char* subTypeName, const char* namePrefix);
    // Ends the record (freeing it unless it lives in a caller's storage) and clears the handle.
    static void Destroy(ClassRef& classRef);
    ~ClassInfo();

    static const char* ClassName(ClassRef classRef);
    static ClassRef Parent(ClassRef classRef);
    // With inherit, an empty own type name gives way to the nearest ancestor's non-empty one.
    static const char* FileTypeName(ClassRef classRef, bool inherit);
    static const char* SubTypeName(ClassRef classRef);
    // The own prefix, else the nearest ancestor's, else the empty text.
    static const char* NamePrefix(ClassRef classRef);
    static void SetNamePrefix(ClassRef classRef, const char* prefix);
    static bool SetFileTypeName(ClassRef classRef, const char* name);
    static bool SetSubTypeName(ClassRef classRef, const char* name);

    // The class root property: invalid until the first object of the class builds it.
    static PropertyHandle* ClassPage(ClassRef classRef);
    // What the class's property building found by name; null for a null class.
    static ClassBuildRecord* BuildRecord(ClassRef classRef);
    // Both return the new count.
    static int32_t AddInstance(ClassRef classRef);
    static int32_t DropInstance(ClassRef classRef);
    static int32_t InstanceCount(ClassRef classRef);

    static ClassAllocator Allocator(ClassRef classRef);
    static bool SetAllocator(ClassRef classRef, ClassAllocator allocator);
    // Null for a null class or a class without allocator.
    static FbxObject* Allocate(ClassRef classRef, FbxObjectManager* manager, const char* name,
                               FbxObject* source);

private:
    friend class ClassRef;

    // Filtered walks ask is-a of every object they pass: a class knows its first ancestors by
    // depth, so most answers take one comparison instead of a walk up the parents.
    static constexpr int32_t kAncestorsByDepth = 8;

    enum Text : uint8_t
    {
        kClassName,
        kFileTypeName,
        kSubTypeName,
        kNamePrefix,
        kTextCount
    };

    ClassInfo(ClassRef parent, ClassAllocator allocator);
    // Whether the target is this class or an ancestor, for a target deeper than the table.
    bool DescendsFromDeep(const ClassInfo* target) const;
    // A null text is the empty text. A kept text stays where it stands; otherwise the record
    // copies it (the empty text when memory runs out).
    void SetText(Text which, const char* text, bool keep);

    // A registration table's literals are kept where they stand: a process that makes a manager
    // per file registers every class each time, and one heap block per text cost more than the
    // rest of the record. Texts set later, and those of run-time classes, are the record's own.
    const char* texts_[kTextCount];
    uint8_t ownedTexts_ = 0; // bit (1 << Text): a copy freed with the record
    bool ownsBlock_ = true;
    ClassInfo* parent_;
    int32_t depth_;                                // 0 for a class without parent
    ClassInfo* ancestors_[kAncestorsByDepth] = {}; // by depth, up to the class itself
    ClassAllocator allocator_;
    PropertyHandle classPage_;
    ClassBuildRecord buildRecord_;
    int32_t instanceCount_ = 0;
};

bool ClassRef::IsA(ClassRef target) const
{
    const ClassInfo* wanted = target.info_;
    if (!info_ || !wanted || wanted->depth_ > info_->depth_)
        return false;
    if (wanted->depth_ < ClassInfo::kAncestorsByDepth)
        return info_->ancestors_[wanted->depth_] == wanted;
    return info_->DescendsFromDeep(wanted);
}

// Keeps a class's root property alive while the objects of the class are dropped and made
// again: the page goes with the last object of its class, and the next object would build it
// anew. A hold ending with no object of the class left removes the page, as the last object
// would have.
class ClassPageHold
{
public:
    explicit ClassPageHold(ClassRef classRef);
    ~ClassPageHold();
    ClassPageHold(const ClassPageHold&) = delete;
    ClassPageHold& operator=(const ClassPageHold&) = delete;

private:
    ClassRef class_;
};

} // namespace kit
