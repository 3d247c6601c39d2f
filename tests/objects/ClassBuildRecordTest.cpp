#include "ObjectManagerFixture.h"

#include "objects/DataTypeRegistry.h"
#include "objects/ObjectClass.h"

#include <cstdio>
#include <string>
#include <vector>

using namespace kit;

namespace
{

// A class whose property building is a script of names, each created with reuse from one
// buffer (as code formatting its names would), remembering what each creation gave.
class Scripted : public ObjectClass<Scripted, FbxObject>
{
public:
    static inline std::vector<std::string> sScript;

    Scripted(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}

    std::vector<PropertyRef> made;
    std::vector<bool> existed;

protected:
    void BuildClassProperties(bool firstObject) override
    {
        FbxObject::BuildClassProperties(firstObject);
        char name[64];
        for (const std::string& step : sScript)
        {
            std::snprintf(name, sizeof name, "%s", step.c_str());
            bool found = false;
            made.push_back(PropertyRef::CreateOnObject(this, DataTypeOf(StandardDataType::Number),
                                                       name, "", true, &found));
            existed.push_back(found);
        }
    }
};

const ClassTableRow kRows[] = {ClassRow<Scripted>("Scripted", nullptr, nullptr, nullptr)};

class ClassBuildRecordTest : public ObjectManagerTest
{
protected:
    void SetUp() override
    {
        ObjectManagerTest::SetUp();
        ClassRegistry::RegisterTable(kRows, nullptr);
    }

    // Makes an object with the script and checks that every creation gave what a look-up by
    // name on the finished object gives.
    Scripted* MakeWith(std::vector<std::string> script)
    {
        Scripted::sScript = std::move(script);
        Scripted* object = Scripted::MakeInManager(manager, "scripted");
        for (size_t i = 0; i < Scripted::sScript.size(); ++i)
        {
            const char* name = Scripted::sScript[i].c_str();
            EXPECT_TRUE(object->made[i].SameAs(object->LookupProperty(name, true))) << name;
            EXPECT_STREQ(object->made[i].NameChars(), name);
        }
        return object;
    }
};

} // namespace

TEST_F(ClassBuildRecordTest, LaterObjectsTakeTheClassProperties)
{
    Scripted* first = MakeWith({"A", "B", "C"});
    EXPECT_EQ(first->existed, (std::vector<bool>{false, false, false}));
    Scripted* second = MakeWith({"A", "B", "C"});
    EXPECT_EQ(second->existed, (std::vector<bool>{true, true, true}));
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(second->made[i].Id(), first->made[i].Id());
    // Nothing of the class was copied into the object's page.
    EXPECT_EQ(second->RootProperty().Page()->OwnEntryCount(), 0);
}

TEST_F(ClassBuildRecordTest, BuildingsThatGoAnotherWayLookUpAsUsual)
{
    MakeWith({"A", "B", "C", "D"});
    // A step left out, a new name, a repeated name, a different text in the same buffer.
    Scripted* skipping = MakeWith({"A", "C", "New", "C", "D"});
    EXPECT_EQ(skipping->existed, (std::vector<bool>{true, true, false, true, true}));
    // The new property is the object's own; the next object has none.
    Scripted* again = MakeWith({"A", "B", "C", "D"});
    EXPECT_EQ(again->existed, (std::vector<bool>{true, true, true, true}));
    EXPECT_FALSE(again->LookupProperty("New", true).Exists());
    Scripted* shorter = MakeWith({"A", "B"});
    EXPECT_EQ(shorter->existed, (std::vector<bool>{true, true}));
    MakeWith({"A", "B", "C", "D"});
}

TEST_F(ClassBuildRecordTest, ChangesToTheClassPropertiesAreSeen)
{
    Scripted* first = MakeWith({"A", "B", "C"});
    MakeWith({"A", "B", "C"});
    // A class property taken away through the class root page: later objects make their own.
    PropertyRef b = first->ClassPage().FindChild("B", true);
    ASSERT_TRUE(b.DestroyProperty());
    Scripted* after = MakeWith({"A", "B", "C"});
    EXPECT_EQ(after->existed, (std::vector<bool>{true, false, true}));
    EXPECT_NE(after->made[1].Id(), first->made[1].Id());
}

TEST_F(ClassBuildRecordTest, ANewClassPageStartsANewRecord)
{
    Scripted* first = MakeWith({"A", "B"});
    first->DropObject(false);
    // The class root page went with its last object; the next object builds it again.
    Scripted* next = MakeWith({"B", "A"});
    EXPECT_EQ(next->existed, (std::vector<bool>{false, false}));
    Scripted* later = MakeWith({"B", "A"});
    EXPECT_EQ(later->existed, (std::vector<bool>{true, true}));
}
