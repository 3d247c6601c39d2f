#include "fileio/DataTypeNameCache.h"

#include "objects/DataTypeRegistry.h"
#include "objects/PropertyNamePool.h"

#include <gtest/gtest.h>

#include <string>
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
