// The process-wide registry of classes by class name (exact case, byte order), which owns every
// ClassInfo record, and the registration that fills it, the class-id statics and a manager's
// type look-up from the class table. The first manager of a process registers the table and
// the last one releases every record; nothing here is locked.
#pragma once

#include "objects/ClassInfo.h"
#include "objects/ClassTypeRegistry.h"

#include <span>

namespace kit
{

// One row of a registration table. A null type name keeps the class out of the type look-up;
// a null allocator makes a class that cannot be instantiated; a null or empty prefix inherits.
struct ClassTableRow
{
    const char* className;
    ClassRef* classId;        // the class's class-id static, filled by the registration
    const ClassRef* parentId; // null for the root class
    ClassAllocator allocator;
    const char* fileTypeName;
    const char* subTypeName;
    const char* namePrefix;
};

// The row of a class declared with ObjectClass (ObjectClass.h): its class-id static, its
// parent's and its allocator come from the class itself.
template <class T>
constexpr ClassTableRow ClassRow(const char* className, const char* fileTypeName,
                                 const char* subTypeName, const char* namePrefix)
{
    return {className,   &T::ClassId, &T::ParentClass::ClassId, &T::Allocate, fileTypeName,
            subTypeName, namePrefix};
}

// The same for a class that cannot be instantiated (no allocator).
template <class T>
constexpr ClassTableRow AbstractClassRow(const char* className, const char* fileTypeName,
                                         const char* subTypeName, const char* namePrefix)
{
    return {className,   &T::ClassId, &T::ParentClass::ClassId, nullptr, fileTypeName,
            subTypeName, namePrefix};
}

class ClassRegistry
{
public:
    // Enters a record under its class name; false when the name is taken (the earlier record
    // stays found) or the class is null. The registry owns the record either way.
    static bool Insert(ClassRef classRef);
    static ClassRef FindClassByName(const char* className);
    // From null, the class with the smallest name; then the next in name order. Null at the
    // end and for a class that is not the one registered under its name.
    static ClassRef NextClass(ClassRef classRef);
    static int ClassCount();

    // Registers the kit's class table and the kit's log message kinds, then starts the kit's
    // services (the first manager of a process does this once).
    static void RegisterClasses(ClassTypeRegistry* types);
    // Registers a class table, in table order, entering classes with a type name into the given
    // look-up (which may be null). The records keep the rows' texts without copying them: they
    // must live until the classes are released (literals do).
    static void RegisterTable(std::span<const ClassTableRow> rows, ClassTypeRegistry* types);
    // A class that a file names and no registered class handles; it shares the allocator of an
    // existing class. A null type name keeps it out of the look-up.
    static ClassRef RegisterRuntimeClass(ClassTypeRegistry* types, const char* className,
                                         ClassRef parent, ClassAllocator allocator,
                                         const char* fileTypeName, const char* subTypeName);
    // Destroys every record, smallest name first, and clears the class-id statics that the
    // registration filled. Managers empty their own look-ups.
    static void ReleaseClasses();
    // What the last manager does: the kit's services are stopped, the log message kinds are
    // unregistered, then ReleaseClasses.
    static void ReleaseLogChannels();

    // Changes whenever records are added or released, so callers may cache look-ups by name.
    static uint32_t Generation();
};

// The kit's registration table, parents before children. Defined above every kit layer (in
// classes/, target kit_classes), since it names classes of them all.
std::span<const ClassTableRow> ClassTableRows();

// A process-wide step of a kit layer above objects/: it installs the layer's hooks into the
// layers below and makes its pools. Listed beside the class table; RegisterClasses starts each
// one after the classes, ReleaseLogChannels stops them, last first, before releasing the classes.
struct KitServiceRow
{
    void (*start)();
    void (*stop)(); // may be null
};
std::span<const KitServiceRow> KitServiceRows();

// A class found by name and kept until the registry changes; for code that tests against
// classes of layers it cannot name (a document, a scene) on frequent paths.
class ClassByName
{
public:
    explicit constexpr ClassByName(const char* className) : className_(className) {}
    ClassRef Get() const;

private:
    const char* className_;
    mutable ClassRef class_;
    mutable uint32_t generation_ = 0;
    mutable bool resolved_ = false;
};

} // namespace kit
