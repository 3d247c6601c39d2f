#include "fileio/DataTypeNameCache.h"

#include "objects/DataTypeRegistry.h"
#include "objects/PropertyNamePool.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace kit
{
namespace
{

class DataTypeNameCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PropertyNamePool::Create();
        DataTypeRegistry::RegisterAll();
    }
    void TearDown() override
    {
        DataTypeRegistry::ReleaseAll();
        PropertyNamePool::Destroy();
    }
};

// Every name answers as the registry does, asked once or many times, among more names than
// the cache has slots (so names take over one another's slots).
TEST_F(DataTypeNameCacheTest, NamesAnswerAsTheRegistryDoes)
{
    std::vector<std::string> names = {"Bool", "bool", "BOOL", "Lcl Translation", "ColorRGB",
                                      "KTime", "ktime", "Vector3D", "", "NoSuchType",
                                      "A type name far longer than the cached names are"};
    for (int i = 0; i < DataTypeRegistry::Count(); ++i)
        names.push_back(DataTypeRegistry::At(i).Name());
    DataTypeNameCache cache;
    for (int round = 0; round < 3; ++round)
        for (const std::string& name : names)
            EXPECT_TRUE(cache.Find(name.c_str()).SameAs(DataTypeRegistry::FindByName(name.c_str())))
                << name;
    EXPECT_TRUE(cache.Find(nullptr).IsNull());
}

// A view answers as its own characters up to a NUL would as a C string, whatever follows it in
// memory, long names included; views and C strings share the cached answers.
TEST_F(DataTypeNameCacheTest, ViewsAnswerAsTheirTextDoes)
{
    const std::vector<std::string> names = {"Bool", "KTime", "Lcl Translation", "", "NoSuchType",
                                            "A type name far longer than the cached names are"};
    DataTypeNameCache cache;
    for (int round = 0; round < 2; ++round)
        for (const std::string& name : names)
        {
            SCOPED_TRACE(name);
            const DataTypeRef& expected = DataTypeRegistry::FindByName(name.c_str());
            const std::string followed = name + "Bool";
            const std::string_view own = std::string_view(followed).substr(0, name.size());
            EXPECT_TRUE(cache.Find(own).SameAs(expected));
            const std::string withNul = name + std::string("\0Bool", 5);
            EXPECT_TRUE(cache.Find(std::string_view(withNul)).SameAs(expected));
            EXPECT_TRUE(cache.Find(name.c_str()).SameAs(expected));
        }
    EXPECT_TRUE(cache.Find(std::string_view()).SameAs(DataTypeRegistry::FindByName("")));
}

TEST_F(DataTypeNameCacheTest, ARegistrationIsSeenByNamesAnsweredBefore)
{
    DataTypeNameCache cache;
    EXPECT_TRUE(cache.Find("FileOnlyType").IsNull());
    const DataTypeRef fresh = DataTypeRegistry::Register("FileOnlyType", 14);
    ASSERT_FALSE(fresh.IsNull());
    EXPECT_TRUE(cache.Find("FileOnlyType").SameAs(fresh));
}

} // namespace
} // namespace kit
