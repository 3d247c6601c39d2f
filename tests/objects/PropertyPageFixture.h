// A class root page with a few typed properties and object pages that instance it, for the
// property store tests. The name pool lives as long as the fixture, as it does with a manager.
#pragma once

#include "objects/PropertyNamePool.h"
#include "objects/PropertyStore.h"

#include <gtest/gtest.h>

namespace kit::testing
{

class PropertyPageFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(PropertyNamePool::Create());
        classPage = PropertyStore::MakeTyped("FbxThing", TypeCode::None);
        ASSERT_NE(classPage, nullptr);
        visibility = classPage->AddChildOfCode(0, "Visibility", TypeCode::Double);
        translation = classPage->AddChildOfCode(0, "Translation", TypeCode::Double3);
        compound = classPage->AddChildOfCode(0, "Compound", TypeCode::None);
        compoundA = classPage->AddChildOfCode(compound, "A", TypeCode::Double);
        compoundB = classPage->AddChildOfCode(compound, "B", TypeCode::Integer);
        double one = 1.0;
        ASSERT_TRUE(classPage->WriteValue(visibility, &one, TypeCode::Double, true));
        double xyz[3] = {1, 2, 3};
        ASSERT_TRUE(classPage->WriteValue(translation, xyz, TypeCode::Double3, true));
    }

    void TearDown() override
    {
        // Objects first, as the manager destroys them before their class pages.
        for (PropertyStore*& page : objects)
        {
            if (page)
                PropertyStore::Remove(page, 0);
        }
        if (classPage)
            PropertyStore::Remove(classPage, 0);
        PropertyNamePool::Destroy();
    }

    PropertyStore* NewObject(PropertyStore* instanced = nullptr)
    {
        PropertyStore* page = PropertyStore::MakeInstanceOf(instanced ? instanced : classPage);
        objects[objectCount++] = page;
        return page;
    }

    double ReadDouble(const PropertyStore* page, int32_t id) const
    {
        double value = -999;
        EXPECT_TRUE(page->ReadValue(id, &value, TypeCode::Double));
        return value;
    }

    PropertyStore* classPage = nullptr;
    PropertyStore* objects[8] = {};
    int objectCount = 0;
    int32_t visibility = -1, translation = -1, compound = -1, compoundA = -1, compoundB = -1;
};

} // namespace kit::testing
