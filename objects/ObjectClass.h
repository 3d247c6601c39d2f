// The one creation path of every scene class. A class derives from ObjectClass<Self, Parent>
// and gets, without writing them: its class-id static (ClassId, filled by the registration),
// ClassOf, its allocator (Allocate: KitMalloc, construct, InitProperties, set kConstructed),
// and MakeInManager / MakeInContainer, which create it through its manager like every object.
//
//     class FbxNode : public ObjectClass<FbxNode, FbxObject>
//     {
//     public:
//         // Only for allocators.
//         FbxNode(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}
//     protected:
//         void BuildClassProperties(bool firstObject) override;
//     };
//
// and one row in the class table: ClassRow<FbxNode>("FbxNode", "Model", "", "Model::") (or
// AbstractClassRow<T> for a class that cannot be instantiated; see ClassRegistry.h). A class
// derived from FbxNode names FbxNode as its Parent in the same way.
#pragma once

#include "objects/FbxObject.h"
#include "objects/FbxObjectManager.h"

namespace kit
{

// A new object of the class T::ClassId in the manager; null without a manager or when the
// creation fails. The result is the class's own type: only T's allocator makes T::ClassId.
template <class T> T* MakeObjectInManager(FbxObjectManager* manager, const char* name)
{
    return manager ? static_cast<T*>(manager->CreateObject(T::ClassId, name)) : nullptr;
}

// The same, linked below the container in the container's manager; null when the container is
// null or has no manager.
template <class T> T* MakeObjectInContainer(FbxObject* container, const char* name)
{
    if (!container || !container->OwnerManager())
        return nullptr;
    return static_cast<T*>(container->OwnerManager()->CreateObject(T::ClassId, name, container));
}

template <class Self, class Parent> class ObjectClass : public Parent
{
public:
    using ParentClass = Parent;

    static inline ClassRef ClassId;

    static Self* MakeInManager(FbxObjectManager* manager, const char* name)
    {
        return MakeObjectInManager<Self>(manager, name);
    }
    static Self* MakeInContainer(FbxObject* container, const char* name)
    {
        return MakeObjectInContainer<Self>(container, name);
    }
    static FbxObject* Allocate(FbxObjectManager* manager, const char* name, FbxObject* source)
    {
        return FbxObject::Instantiate<Self>(manager, name, source);
    }

    ClassRef ClassOf() const override { return ClassId; }

protected:
    using Parent::Parent;
};

} // namespace kit
