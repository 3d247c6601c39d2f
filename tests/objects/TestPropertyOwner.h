// A stand-in for the objects that own property pages, for the PropertyRef and connection tests:
// each owner has a page instancing one class page, a name, a constructed flag, a shared log of
// the events it receives, and answers that a test can script. The owner reaches the kit
// through the owner hooks, posing as the object type the pages hold.
#pragma once

#include "objects/ConnectionEvent.h"
#include "objects/PropertyNamePool.h"
#include "objects/PropertyRef.h"
#include "objects/PropertyStore.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kit::testing
{

struct TestOwner
{
    std::string name;
    bool constructed = true;
    PropertyStore* page = nullptr;
    std::vector<std::string>* log = nullptr;
    // Answers; null answers true.
    std::function<bool(int kind, const PropertyRef& property)> propertyAnswer;
    std::function<bool(const ConnectionEvent& event)> connectionAnswer;

    FbxObject* AsObject() { return reinterpret_cast<FbxObject*>(this); }
    static TestOwner* Of(const FbxObject* object)
    {
        return reinterpret_cast<TestOwner*>(const_cast<FbxObject*>(object));
    }
    PropertyRef Root() const { return PropertyRef(page, 0); }
};

class PropertyOwnerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(PropertyNamePool::Create());
        objectHooks = CurrentPropertyOwnerHooks();
        InstallPropertyOwnerHooks({&IsConstructed, &ReadName, &RootProperty, &OnPropertyEvent,
                                   &OnConnectionEvent, nullptr, nullptr});
        doubleType = NewType("Number", TypeCode::Double);
        integerType = NewType("Integer", TypeCode::Integer);
        enumType = NewType("enum", TypeCode::Enum);
        stringListType = NewType("stringlist", TypeCode::StringList);
        stringType = NewType("KString", TypeCode::String);
        referenceType = NewType("object", TypeCode::Reference);
        classPage = PropertyStore::MakeTyped("TestClass", TypeCode::None);
        ASSERT_NE(classPage, nullptr);
    }

    void TearDown() override
    {
        // Objects first, then their class, then the data types, as a manager does.
        for (auto& owner : owners)
            if (owner->page)
                PropertyStore::Remove(owner->page, 0);
        PropertyStore::Remove(classPage, 0);
        for (PropertyStore* type : types)
            PropertyStore::Remove(type, 0);
        PropertyNamePool::Destroy();
        // The object layer's hooks come back for the tests that make real objects.
        InstallPropertyOwnerHooks(objectHooks);
    }

    DataTypeRef NewType(const char* name, PropertyTypeCode code)
    {
        PropertyStore* page = PropertyStore::MakeTyped(name, code);
        types.push_back(page);
        return DataTypeRef(page, 0);
    }

    TestOwner& NewOwner(const char* name)
    {
        owners.push_back(std::make_unique<TestOwner>());
        TestOwner& owner = *owners.back();
        owner.name = name;
        owner.log = &log;
        owner.page = PropertyStore::MakeInstanceOf(classPage);
        owner.page->SetOwner(owner.AsObject());
        return owner;
    }

    // Destroys the owner's page as destroying the object would.
    void DropOwner(TestOwner& owner)
    {
        PropertyStore::Remove(owner.page, 0);
        owner.page = nullptr;
    }

    static bool IsConstructed(const FbxObject* object)
    {
        return TestOwner::Of(object)->constructed;
    }
    static const char* ReadName(const FbxObject* object)
    {
        return TestOwner::Of(object)->name.c_str();
    }
    static PropertyRef RootProperty(const FbxObject* object)
    {
        return TestOwner::Of(object)->Root();
    }
    static bool OnPropertyEvent(FbxObject* object, int kind, const PropertyRef& property)
    {
        TestOwner* owner = TestOwner::Of(object);
        owner->log->push_back(owner->name + " P" + std::to_string(kind) + " " +
                              property.NameChars());
        return !owner->propertyAnswer || owner->propertyAnswer(kind, property);
    }
    static bool OnConnectionEvent(FbxObject* object, const ConnectionEvent& event)
    {
        TestOwner* owner = TestOwner::Of(object);
        owner->log->push_back(owner->name + " C" + std::to_string(event.kind) +
                              (event.side ? " on source" : " on destination"));
        return !owner->connectionAnswer || owner->connectionAnswer(event);
    }

    PropertyOwnerHooks objectHooks{};
    DataTypeRef doubleType, integerType, enumType, stringListType, stringType, referenceType;
    PropertyStore* classPage = nullptr;
    std::vector<PropertyStore*> types;
    std::vector<std::unique_ptr<TestOwner>> owners;
    std::vector<std::string> log;
};

} // namespace kit::testing
